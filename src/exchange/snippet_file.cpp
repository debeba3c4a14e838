#include "exchange/snippet_file.h"

#include <algorithm>
#include <tuple>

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

// Reads the member `name` of a snippet into `out`, without its NUL characters (`had_nul`
// tells of them). Empty when it is fine, else why the snippet is damaged.
std::string read_text_member(const json& obj,
                             const char* name,
                             bool required,
                             std::string& out,
                             bool& had_nul) {
    auto it = obj.find(name);
    if (it == obj.end())
        return required ? std::string("it has no ") + name + "." : std::string();
    if (!it->is_string())
        return std::string("its ") + name + " is not text.";
    out = it->get<std::string>();
    std::size_t length = out.size();
    out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
    had_nul = had_nul || out.size() != length;
    return std::string();
}

// Empty when the item is a usable snippet, else why it is damaged.
std::string read_item(const json& item, snippet& s, bool& had_nul) {
    if (!item.is_object())
        return "it is not a snippet (a caption and a text).";
    for (auto [name, out, required] : {std::make_tuple("caption", &s.caption, true),
                                       std::make_tuple("text", &s.text, true),
                                       std::make_tuple("abbreviation", &s.abbreviation, false)}) {
        std::string why = read_text_member(item, name, required, *out, had_nul);
        if (!why.empty())
            return why;
    }
    // A blank caption would make a hole that no list or menu shows.
    if (s.caption.find_first_not_of(' ') == std::string::npos)
        return "its caption is blank.";
    return std::string();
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
    json doc = json::parse(bytes, nullptr, false);
    if (doc.is_discarded())
        return refused("The file is not a snippet file: it is not valid JSON text in UTF-8.");
    auto format = doc.is_object() ? doc.find("format") : doc.end();
    if (!doc.is_object() || format == doc.end() || !format->is_string() ||
        format->get<std::string>() != format_name)
        return refused("The file is not a Pastrel snippet file.");
    auto version = doc.find("version");
    // A version that is not negative is kept unsigned: read it so, or one above the largest
    // signed number would turn negative and read as no version at all.
    if (version == doc.end() || !version->is_number_integer() ||
        (version->is_number_unsigned() ? version->get<unsigned long long>() < 1
                                       : version->get<long long>() < 1))
        return refused("The file is not a Pastrel snippet file: it has no format version.");
    if (version->get<unsigned long long>() > snippet_file_version)  // at least 1 here
        return refused("The file was written by a newer Pastrel (format version " +
                       version->dump() + "); this version reads format version " +
                       std::to_string(snippet_file_version) + ".");
    auto list = doc.find("snippets");
    if (list == doc.end() || !list->is_array())
        return refused("The file is not a Pastrel snippet file: it holds no list of snippets.");

    snippet_file_read r;
    r.snippets.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& item = (*list)[i];
        snippet s;
        bool had_nul = false;
        std::string why = read_item(item, s, had_nul);
        if (!why.empty())
            return refused("Snippet " + std::to_string(i + 1) + " of the file is damaged: " + why);
        if (had_nul)
            r.nul_removed.push_back(r.snippets.size());
        r.snippets.push_back(std::move(s));
    }
    r.ok = true;
    return r;
}

}  // namespace pastrel
