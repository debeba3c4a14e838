#pragma once

#include <string>
#include <vector>

#include "exchange/snippet_file.h"
#include "store/store_backend.h"

namespace pastrel {

// Every stored snippet in menu order (separators included, holes left out), exactly as
// stored.
std::vector<snippet> export_snippets(store_backend& store);

struct import_outcome {
    bool ok = false;
    int added = 0;
    int already = 0;  // stored before, or twice in the file
    // Where each added snippet went, with its caption as the list shows it.
    std::vector<std::pair<long, std::string>> rows;
    // For the user: what was added, or why nothing was.
    std::string message;
};

// Appends the snippets whose caption and text are not stored yet, all of them or, when the
// store refuses any write, none.
import_outcome import_snippets(store_backend& store, const std::vector<snippet>& snippets);

// Reads a snippet file's bytes and imports it; a file that cannot be read changes nothing.
import_outcome import_snippet_file(store_backend& store, const std::string& bytes);

}  // namespace pastrel
