/*
 * Turns snippets into a JSON document and such a document back into snippets. The writer wraps the
 * list in an object with a format name and a version, and the reader checks from the outside in:
 * size, JSON syntax, format, version, list, then each snippet. The first check that fails ends the
 * reading with an error and no snippets.
 */
#include "exchange/snippet_file.h"

#include <nlohmann/json.hpp>

namespace pastrel {

namespace {

using json = nlohmann::json;

const char* const format_name = "pastrel-snippets";

snippet_file_read refused(std::string why) {
    snippet_file_read r;
    r.error = std::move(why);
    return r;
}

// A member that must be text without NUL characters, which no store can keep.
bool read_text_member(const json& obj, const char* name, bool required, std::string& out) {
    auto it = obj.find(name);
    // An absent optional member succeeds and leaves `out` untouched, so the caller's fresh snippet
    // keeps its empty abbreviation. A member that is present must be a string even when it is
    // optional: null is refused.
    if (it == obj.end())
        return !required;
    if (!it->is_string())
        return false;
    out = it->get<std::string>();
    return out.find('\0') == std::string::npos;
}

}  // namespace

std::string write_snippet_file(const std::vector<snippet>& snippets) {
    json list = json::array();
    for (const snippet& s : snippets) {
        json item = {{"caption", s.caption}, {"text", s.text}};
        if (!s.abbreviation.empty())
            item["abbreviation"] = s.abbreviation;
        list.push_back(std::move(item));
    }
    json doc = {{"format", format_name}, {"version", snippet_file_version}, {"snippets", list}};
    // Characters outside ASCII are written as they are (UTF-8); invalid bytes, which the
    // program never stores, become U+FFFD rather than ending the export.
    return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

snippet_file_read read_snippet_file(const std::string& bytes) {
    if (bytes.size() > snippet_file_limit)
        return refused("The file is larger than 50 MB, too large for a snippet file.");
    // With the last argument false, a syntax error gives a discarded value instead of an
    // exception, which the next test turns into a refusal.
    json doc = json::parse(bytes, nullptr, false);
    if (doc.is_discarded())
        return refused("The file is not a snippet file: it is not valid JSON text in UTF-8.");
    auto format = doc.is_object() ? doc.find("format") : doc.end();
    if (!doc.is_object() || format == doc.end() || !format->is_string() ||
        format->get<std::string>() != format_name)
        return refused("The file is not a Pastrel snippet file.");
    auto version = doc.find("version");
    // Only whole numbers from 1 up count: 1.0, "1", 0 and -3 are refused here, before the
    // comparison with the version this program writes.
    if (version == doc.end() || !version->is_number_integer() || version->get<long long>() < 1)
        return refused("The file is not a Pastrel snippet file: it has no format version.");
    if (version->get<long long>() > snippet_file_version)
        return refused("The file was written by a newer Pastrel (format version " +
                       std::to_string(version->get<long long>()) +
                       "); this version reads format version " +
                       std::to_string(snippet_file_version) + ".");
    auto list = doc.find("snippets");
    if (list == doc.end() || !list->is_array())
        return refused("The file is not a Pastrel snippet file: it holds no list of snippets.");

    snippet_file_read r;
    r.snippets.reserve(list->size());
    // One bad snippet refuses the file, and the snippets gathered so far go with `r`. The message
    // counts from 1, so a fault at index 0 is reported as snippet 1.
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& item = (*list)[i];
        snippet s;
        // A blank caption would make a hole that no list or menu shows.
        if (!item.is_object() || !read_text_member(item, "caption", true, s.caption) ||
            s.caption.find_first_not_of(' ') == std::string::npos ||
            !read_text_member(item, "text", true, s.text) ||
            !read_text_member(item, "abbreviation", false, s.abbreviation))
            return refused("Snippet " + std::to_string(i + 1) +
                           " of the file is damaged: it needs a caption and a text.");
        r.snippets.push_back(std::move(s));
    }
    r.ok = true;
    return r;
}

}  // namespace pastrel
