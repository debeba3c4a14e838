#pragma once

#include <string>
#include <vector>

#include "exchange/snippet_file.h"
#include "roles/files.h"
#include "store/store_backend.h"

namespace pastrel {

// Every stored snippet in menu order (separators included, holes left out), exactly as
// stored.
std::vector<snippet> export_snippets(store_backend& store);
// What an export tells the user: how many snippets went into the file at `path`, or why it
// could not be written.
std::string exported_message(std::size_t count, const std::string& path);
std::string export_failed_message(const std::string& path, file_status s);

struct import_outcome {
    bool ok = false;
    int added = 0;
    int already = 0;  // stored before, or twice in the file
    // Where each added snippet went, with its caption as the list shows it.
    std::vector<std::pair<long, std::string>> rows;
    // For the user: what was added and what of it was changed or left out, or why nothing
    // was added.
    std::string message;
};

// Appends the snippets whose caption and text are not stored yet, all of them or, when the
// store refuses any write, none. `nul_removed` are the positions of snippets that lost NUL
// characters on the way in, to be told with the rest of what was changed.
import_outcome import_snippets(store_backend& store,
                               const std::vector<snippet>& snippets,
                               const std::vector<std::size_t>& nul_removed = {});

// A snippet file read for an import, not imported yet.
struct import_file {
    bool ok = false;
    snippet_file_read file;
    // Why nothing can be imported, in words for the user; empty when ok.
    std::string message;
};

// Checks the bytes of a snippet file for an import.
import_file check_import_file(const std::string& bytes);
// Reads and checks the snippet file at `path`. It touches nothing but its argument, so it
// runs off the window's thread, where a file that never ends cannot hold the program.
import_file read_import_file(const std::string& path);

}  // namespace pastrel
