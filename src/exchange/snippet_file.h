#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pastrel {

// One snippet as a snippet file carries it: the export, the import and the team list.
struct snippet {
    std::string caption;
    std::string text;
    std::string abbreviation;  // empty: none
    bool fields = false;       // "Fill in fields" is on: the text is a template
    bool operator==(const snippet& o) const {
        return caption == o.caption && text == o.text && abbreviation == o.abbreviation &&
               fields == o.fields;
    }
};

// The version this program writes for a file with templates; files of this version or
// older are read. Version 1 files have no templates.
constexpr int snippet_file_version = 2;
// A larger file is refused before it is read.
constexpr std::size_t snippet_file_limit = 50u * 1024u * 1024u;

// The snippets as a UTF-8 JSON document, in the given order.
std::string write_snippet_file(const std::vector<snippet>& snippets);

struct snippet_file_read {
    bool ok = false;
    std::vector<snippet> snippets;
    // The positions in `snippets` of those whose caption, text or abbreviation held NUL
    // characters, which no store keeps: they are read without them.
    std::vector<std::size_t> nul_removed;
    // Why the file was refused, in words for the user; empty when ok.
    std::string error;
};

// Reads a snippet file whole or not at all: anything that is not valid JSON in valid UTF-8,
// not of this format, of a newer version, larger than the limit, or with a snippet whose
// caption or text is missing, not text or blank is refused with the reason.
snippet_file_read read_snippet_file(const std::string& bytes);

}  // namespace pastrel
