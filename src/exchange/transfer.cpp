#include "exchange/transfer.h"

#include <new>
#include <set>
#include <utility>

#include "exchange/team_list.h"
#include "expand/abbreviation.h"
#include "forms/text.h"
#include "roles/files.h"
#include "store/items.h"
#include "store/store.h"

namespace pastrel {

namespace {

// What the store keeps of a snippet, which is what a later import compares with.
std::pair<std::string, std::string> kept_form(const std::string& caption, const std::string& text) {
    // The text is compared whole, but captions that differ only beyond the cut at `write_cut`
    // count as the same.
    return {trim(first_chars(caption, write_cut)), text};
}

std::string count_of(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Something the import changed or left out, told in its closing message with the
// captions of the first few snippets it touched.
struct import_note {
    const char* one;
    const char* many;
    std::vector<std::string> captions;
};

constexpr std::size_t captions_named = 3;
constexpr std::size_t caption_shown = 40;

std::string quoted_caption(const std::string& caption) {
    std::string shown = first_chars(caption, caption_shown);
    return "\"" + shown + (shown.size() < caption.size() ? "...\"" : "\"");
}

std::string describe(const import_note& note) {
    int n = static_cast<int>(note.captions.size());
    std::vector<std::string> quoted;
    for (const std::string& caption : note.captions)
        quoted.push_back(quoted_caption(caption));
    return "- " + count_of(n, note.one, note.many) + ": " + name_first(quoted, captions_named) +
           ".";
}

// The notes, in the order the closing message tells them.
enum note_kind {
    caption_cut,
    nul_left_out,
    abbreviation_line_break,
    abbreviation_too_long,
    abbreviation_taken,
    no_note,
};

// Why an abbreviation from the file (trimmed, not empty) cannot come with its snippet, or
// no_note when it can: the rule of the abbreviation box, and not one a snippet here has.
note_kind check_imported_abbreviation(const std::string& abbreviation,
                                      const std::set<std::string>& taken) {
    switch (find_abbreviation_fault(abbreviation)) {
        case abbreviation_fault::line_break:
            return abbreviation_line_break;
        case abbreviation_fault::too_long:
            return abbreviation_too_long;
        case abbreviation_fault::blank:
        case abbreviation_fault::none:
            break;
    }
    return taken.count(abbreviation) ? abbreviation_taken : no_note;
}

}  // namespace

std::vector<snippet> export_snippets(store_backend& store) {
    std::vector<snippet> out;
    store_run run(store);
    for (const item_rec& item : read_stored_items(store, read_top_index(store))) {
        if (!is_blank(item.caption))
            out.push_back({item.caption, item.text, item.abbreviation, item.fields});
    }
    return out;
}

std::string exported_message(std::size_t count, const std::string& path) {
    return (count == 1 ? std::string("1 snippet was") : std::to_string(count) + " snippets were") +
           " exported to " + path + ".";
}

std::string export_failed_message(const std::string& path, file_status s) {
    return "Pastrel could not write the snippet file " + path + ": " + describe_file_status(s);
}

import_outcome import_snippets(store_backend& store,
                               const std::vector<snippet>& snippets,
                               const std::vector<std::size_t>& nul_removed) {
    import_outcome r;
    std::vector<import_note> notes = {
        {"caption was cut to its first 100 characters",
         "captions were cut to their first 100 characters",
         {}},
        {"snippet held NUL characters, which were left out",
         "snippets held NUL characters, which were left out",
         {}},
        {"abbreviation with a line break was left off",
         "abbreviations with a line break were left off",
         {}},
        {"abbreviation longer than 32 characters was left off",
         "abbreviations longer than 32 characters were left off",
         {}},
        {"abbreviation that another snippet has already was left off",
         "abbreviations that other snippets have already were left off",
         {}},
    };
    std::set<std::size_t> nul_at(nul_removed.begin(), nul_removed.end());
    std::set<std::pair<std::string, std::string>> known;
    std::set<std::string> abbreviations;
    {
        store_run run(store);
        for (const item_rec& item : read_stored_items(store, read_top_index(store))) {
            if (is_blank(item.caption))
                continue;
            known.insert(kept_form(item.caption, item.text));
            if (!item.abbreviation.empty())
                abbreviations.insert(item.abbreviation);
        }
    }
    std::vector<item_rec> added;
    added.reserve(snippets.size());
    for (std::size_t i = 0; i < snippets.size(); ++i) {
        const snippet& s = snippets[i];
        if (!known.insert(kept_form(s.caption, s.text)).second) {
            ++r.already;
            continue;
        }
        std::string shown = trim(first_chars(s.caption, write_cut));
        if (char_count(s.caption) > write_cut)
            notes[caption_cut].captions.push_back(shown);
        if (nul_at.count(i))
            notes[nul_left_out].captions.push_back(shown);
        // An abbreviation that is not usable, or that a snippet here has already, is left
        // off: the snippet comes without it.
        std::string abbreviation = trim(s.abbreviation);
        if (!abbreviation.empty()) {
            note_kind why = check_imported_abbreviation(abbreviation, abbreviations);
            if (why != no_note) {
                notes[why].captions.push_back(shown);
                abbreviation.clear();
            } else {
                abbreviations.insert(abbreviation);
            }
        }
        added.push_back({s.caption, s.text, abbreviation, s.fields});
    }
    std::vector<long> indices;
    if (!append_items(store, added, &indices)) {
        r.already = 0;
        r.message = "Nothing was imported: the settings store did not accept the snippets.";
        return r;
    }
    r.ok = true;
    r.added = static_cast<int>(added.size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        r.rows.emplace_back(indices[i], trim(first_chars(added[i].caption, write_cut)));
    r.message = count_of(r.added, "snippet was added", "snippets were added") + "; " +
                count_of(r.already, "was already there.", "were already there.");
    std::string told;
    for (const import_note& note : notes) {
        if (!note.captions.empty())
            told += "\n" + describe(note);
    }
    if (!told.empty())
        r.message += "\n\nChanged or left out on the way in:" + told;
    return r;
}

import_file check_import_file(const std::string& bytes) {
    import_file r;
    r.file = read_snippet_file(bytes);
    if (!r.file.ok) {
        r.message = "Nothing was imported. " + r.file.error;
        return r;
    }
    r.ok = true;
    return r;
}

import_file read_import_file(const std::string& path) {
    import_file r;
    try {
        std::string bytes;
        file_status s = read_file(path, bytes, snippet_file_limit);
        if (s != file_status::ok) {
            r.message = "Nothing was imported: Pastrel could not read " + path + ": " +
                        describe_file_status(s);
            return r;
        }
        return check_import_file(bytes);
    } catch (const std::bad_alloc&) {
        r.message = "Nothing was imported: " + path + " is too large to be read into memory.";
        return r;
    }
}

}  // namespace pastrel
