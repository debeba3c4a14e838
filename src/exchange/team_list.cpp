#include "exchange/team_list.h"

#include <functional>
#include <new>

#include "forms/text.h"
#include "store/store.h"

namespace pastrel {

std::string describe_file_status(file_status s) {
    switch (s) {
        case file_status::ok:
            break;
        case file_status::not_found:
            return "the file does not exist.";
        case file_status::path_not_found:
            return "its folder does not exist.";
        case file_status::no_access:
            return "it cannot be opened (you may not have the rights).";
        case file_status::folder:
            return "it is a folder, not a file.";
        case file_status::not_regular:
            return "it is not an ordinary file (it may be a pipe or a device), so it is not read.";
        case file_status::io_error:
            return "reading or writing it failed (the disk may be full).";
        case file_status::too_large:
            return "it is larger than 50 MB, too large for a snippet file.";
    }
    return std::string();
}

namespace {

team_read failed(std::string reason, const std::string& bytes = std::string()) {
    team_read r;
    r.look = std::hash<std::string>{}(reason + '\0' + bytes);
    r.reason = std::move(reason);
    return r;
}

// The snippets as the menu and the picker show them: the caption cut and trimmed as a
// stored caption is, the text exactly as the file has it.
std::vector<snippet> shown_form(std::vector<snippet> snippets) {
    std::vector<snippet> out;
    out.reserve(snippets.size());
    for (snippet& s : snippets) {
        s.caption = trim(first_chars(s.caption, write_cut));
        if (!is_blank(s.caption))
            out.push_back(std::move(s));
    }
    return out;
}

}  // namespace

// Runs on a thread of its own: it touches nothing but its arguments. A file too large to
// keep in memory is refused like a damaged one.
team_read read_team_file(const std::string& path, const std::shared_ptr<const std::string>& last) {
    try {
        auto bytes = std::make_shared<std::string>();
        file_status s = read_file(path, *bytes, snippet_file_limit);
        if (s != file_status::ok) {
            std::string why = describe_file_status(s);
            if (!why.empty())
                why[0] = static_cast<char>(why[0] - 'a' + 'A');
            return failed(why);
        }
        if (last && *last == *bytes) {
            team_read r;
            r.outcome = team_read::result::unchanged;
            return r;
        }
        snippet_file_read file = read_snippet_file(*bytes);
        if (!file.ok)
            return failed(file.error, *bytes);
        team_read r;
        r.outcome = team_read::result::fresh;
        r.snippets = shown_form(std::move(file.snippets));
        r.bytes = std::move(bytes);
        return r;
    } catch (const std::bad_alloc&) {
        return failed("The file is too large to be read into memory.");
    }
}

std::string team_problem_message(const std::string& path, const std::string& reason, bool kept) {
    return "Pastrel cannot use the team file " + path + ". " + reason +
           "\n\nYour own snippets work as before. " +
           (kept ? "The team snippets last read from the file stay in the menu until it can "
                   "be read again."
                 : "The team snippets will show once the file can be read.");
}

}  // namespace pastrel
