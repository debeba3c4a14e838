#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exchange/snippet_file.h"
#include "roles/files.h"

namespace pastrel {

// Why a file could not be read or written, as the end of a sentence for the user.
std::string describe_file_status(file_status s);

// How long the team file must be left alone after a change before it is read: a file that is
// being written is read once the writer is done, not half written.
constexpr int team_settle_ms = 1000;
// The most team snippets the menu shows; the picker lists and finds all of them.
constexpr int team_menu_max = 100;

// One reading of the team file, made away from the user-interface thread.
struct team_read {
    enum class result { fresh, unchanged, failed };
    result outcome = result::failed;
    // A fresh copy: its snippets, captions as the menu shows them, and the bytes read.
    std::vector<snippet> snippets;
    std::shared_ptr<const std::string> bytes;
    // Why the file could not be used, in words for the user; empty otherwise.
    std::string reason;
    // What a failed reading found (the reason and the bytes), to tell a file that is still
    // being written from one that stays as it is.
    std::size_t look = 0;
};

// The team list as the program holds it: the file's path, the last good copy of its
// snippets and the state of the reading.
struct team_state {
    std::string path;  // the file in use, as applied; empty: none
    // The last copy of the file that could be read, and its bytes.
    std::vector<snippet> snippets;
    std::shared_ptr<const std::string> bytes;
    // Moves with every new copy, so the menu knows when to show it.
    std::uint64_t copy = 0;
    // The copy the menu's team entries show, and those snippets, which a chosen entry
    // delivers; nothing before the first build.
    std::optional<std::uint64_t> menu_copy;
    std::vector<snippet> shown;
    // A reading is under way; another one is wanted once it is done.
    bool reading = false;
    bool read_again = false;
    // Moves with every change of the path: a reading of an earlier path is dropped.
    std::uint64_t generation = 0;
    // The last reading failed and one more is due once the file has been left alone for a
    // moment: only a problem that is still there then is told.
    bool confirming = false;
    std::size_t failed_look = 0;
    // The user was told that the file cannot be used; not again until it has been read
    // fine or the path changed.
    bool told = false;
    // Where no balloon can be shown, the message box waits while the popup or the picker is
    // open.
    std::string message_due;
};

// Reads and parses the team file at `path` with the limit and rules of an import; the same
// bytes as `last` give `unchanged` without parsing them again. Never throws.
team_read read_team_file(const std::string& path, const std::shared_ptr<const std::string>& last);

// The message that tells the user the team file cannot be used; `kept` says whether the
// snippets last read from it still show.
std::string team_problem_message(const std::string& path, const std::string& reason, bool kept);

}  // namespace pastrel
