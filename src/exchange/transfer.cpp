/*
 * Moves snippets between the settings store and a snippet file. The export collects the stored
 * items; the import first gathers what the store holds, then picks the snippets that are new and
 * appends them in one call, after all of them have been compared. Its outcome carries the counts,
 * the new rows and a message for the user.
 */
#include "exchange/transfer.h"

#include <set>
#include <utility>

#include "expand/abbreviation.h"
#include "forms/text.h"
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

}  // namespace

std::vector<snippet> export_snippets(store_backend& store) {
    std::vector<snippet> out;
    store_run run(store);
    for (const item_rec& item : read_stored_items(store, read_top_index(store))) {
        if (!is_blank(item.caption))
            out.push_back({item.caption, item.text, item.abbreviation});
    }
    return out;
}

import_outcome import_snippets(store_backend& store, const std::vector<snippet>& snippets) {
    import_outcome r;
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
    for (const snippet& s : snippets) {
        // The insert tests and records at once, so a repeat within the file is caught too. With B
        // in the store, a file of A, A, B adds one snippet and counts two as already there.
        if (!known.insert(kept_form(s.caption, s.text)).second) {
            ++r.already;
            continue;
        }
        // An abbreviation that is not usable, or that a snippet here has already, is left
        // off: the snippet comes without it.
        std::string abbreviation = trim(s.abbreviation);
        // The usability test runs first, so a refused abbreviation never enters the set. Of two
        // new snippets with the same abbreviation, the first keeps it.
        if (!check_abbreviation(abbreviation).empty() || !abbreviations.insert(abbreviation).second)
            abbreviation.clear();
        added.push_back({s.caption, s.text, abbreviation});
    }
    std::vector<long> indices;
    if (!append_items(store, added, &indices)) {
        r.already = 0;
        r.message = "Nothing was imported: the settings store did not accept the snippets.";
        return r;
    }
    r.ok = true;
    r.added = static_cast<int>(added.size());
    // Pairs each index with the snippet at the same position; `added` holds the caption uncut, so
    // it is shortened here.
    for (std::size_t i = 0; i < indices.size(); ++i)
        r.rows.emplace_back(indices[i], trim(first_chars(added[i].caption, write_cut)));
    r.message = count_of(r.added, "snippet was added", "snippets were added") + "; " +
                count_of(r.already, "was already there.", "were already there.");
    return r;
}

import_outcome import_snippet_file(store_backend& store, const std::string& bytes) {
    snippet_file_read file = read_snippet_file(bytes);
    if (!file.ok) {
        import_outcome r;
        r.message = "Nothing was imported. " + file.error;
        return r;
    }
    return import_snippets(store, file.snippets);
}

}  // namespace pastrel
