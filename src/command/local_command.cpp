/*
 * Answers a command line, either from the store directly or by way of the running program.
 * answer_command_line parses the words and picks the route: complete_command and
 * run_on_running_program when the caller supplies the means to reach that program, otherwise
 * run_local_command or answer_without_store. Each route yields a reply, which is printed once and
 * decides the exit code. Reading commands can fall back from the running program to the store.
 */
#include "command/local_command.h"

#include <cstdint>
#include <vector>

#include "command/usage.h"
#include "exchange/snippet_file.h"
#include "exchange/transfer.h"
#include "forms/text.h"

namespace pastrel {

namespace {

reply failed(const std::string& why) {
    return {exit_failed, "", "pastrel: " + why + "\n"};
}

// One line of --list: a tab or a line break inside a caption would split the line, so each
// shows as a space there; --list --json gives them exactly.
std::string list_field(const std::string& text) {
    // Trimming comes first, so outer white space vanishes while an inner tab becomes a space:
    // "a<tab>b" is listed as "a b". The tab between caption and abbreviation thus stays the only
    // one on the line.
    std::string out = trim(text);
    for (char& c : out) {
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    }
    return out;
}

// The stored snippets, or nothing when the store failed a read on the way (locked or
// damaged), which would otherwise pass for a shorter list.
bool read_snippets(store_backend& store, std::vector<snippet>& out) {
    // The count must be taken before the export, because a failure shows only as a difference
    // between the two counts. Earlier failures on the same store do not matter.
    std::uint64_t failed_before = store.failed_reads();
    out = export_snippets(store);
    return store.failed_reads() == failed_before;
}

const char* const unreadable = "the snippets could not be read: the store is locked or damaged";

// Reads find nothing and writes report failure, so code that expects a store can run without a
// special case for a missing one.
class empty_store : public store_backend {
  public:
    bool create_key(const std::string&) override { return false; }
    bool key_exists(const std::string&) override { return false; }
    std::optional<std::string> read(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    bool write(const std::string&, const std::string&, const std::string&) override {
        return false;
    }
    bool read_only() const override { return true; }
};

}  // namespace

std::unique_ptr<store_backend> make_empty_store() {
    return std::make_unique<empty_store>();
}

// Decides when open_store may be called, so it must agree with the cases run_local_command handles
// itself.
bool reads_store(command_kind kind) {
    return kind == command_kind::list || kind == command_kind::export_file;
}

reply answer_without_store(const command& cmd) {
    if (cmd.kind == command_kind::help)
        return {exit_done, usage_text(), ""};
    if (cmd.kind == command_kind::version)
        return {exit_done, version_text(), ""};
    return failed(std::string(command_option(cmd.kind)) +
                  " works on the running Pastrel, which this version cannot reach yet");
}

reply run_local_command(const command& cmd, store_backend& store) {
    switch (cmd.kind) {
        case command_kind::list: {
            std::vector<snippet> snippets;
            // On failure the partial list is discarded and nothing goes to standard output, so a
            // script cannot take it for the whole list.
            if (!read_snippets(store, snippets))
                return failed(unreadable);
            if (cmd.json)
                return {exit_done, write_snippet_file(snippets), ""};
            std::string out;
            for (const snippet& s : snippets)
                out += list_field(s.caption) + "\t" + list_field(s.abbreviation) + "\n";
            return {exit_done, out, ""};
        }
        case command_kind::export_file: {
            std::vector<snippet> snippets;
            // Checked before the file is written, so a failed read does not replace an existing
            // export with a shorter one.
            if (!read_snippets(store, snippets))
                return failed(unreadable);
            file_status s = write_file(cmd.file, write_snippet_file(snippets));
            if (s != file_status::ok)
                return {exit_failed, "", export_failed_message(cmd.file, s) + "\n"};
            return {exit_done, exported_message(snippets.size(), cmd.file) + "\n", ""};
        }
        default:
            return answer_without_store(cmd);
    }
}

std::optional<reply> complete_command(command& cmd, const running_program& running) {
    // The fixed part of the body is 14 bytes: kind, flags and three 4-byte lengths. The 64 set
    // aside cover that, and the caption is subtracted because it shares the frame. text_given
    // stays false afterwards, which check_command allows for add.
    if (cmd.kind == command_kind::add && !cmd.text_given) {
        // Room for the frame's other fields is left, so that a text that fits is sent.
        std::size_t limit = request_limit - frame_header_size - 64 - cmd.name.size();
        if (!running.read_input(cmd.text, limit))
            return failed("the text could not be read from standard input");
        // The reader may return one byte more than the limit, and that extra byte is what shows
        // that the input was too long.
        if (cmd.text.size() > limit)
            return failed("the text on standard input is longer than a snippet can be");
    }
    // The running program may have another working folder, where a relative path would name a
    // different file.
    if (cmd.kind == command_kind::import_file || cmd.kind == command_kind::export_file)
        cmd.file = running.absolute_path(cmd.file);
    // The parser checked the command before the input was read and the path changed, so both are
    // checked again before sending.
    std::string why = check_command(cmd);
    if (!why.empty())
        return failed(why);
    return std::nullopt;
}

// A program that is not running is started for the commands that open something or change
// the snippets; --quit has nothing to end, and the reads go to the store.
reply run_on_running_program(const command& cmd,
                             const running_program& running,
                             const std::function<std::unique_ptr<store_backend>()>& open_store) {
    reply r;
    // The first attempt does not wait, so a program that is absent is noticed at once. The long
    // wait is kept for the attempt after a start.
    if (running.ask(cmd, r, 0))
        return r;
    if (reads_store(cmd.kind))
        return run_local_command(cmd, *open_store());
    // Tested before start is called, so that quitting does not launch the program first.
    if (cmd.kind == command_kind::quit)
        return failed("Pastrel is not running");
    if (!running.start())
        return failed("Pastrel is not running and could not be started");
    if (running.ask(cmd, r, start_wait_ms))
        return r;
    return failed("Pastrel was started but did not take the command in time");
}

std::optional<int> answer_command_line(
    const std::vector<std::string>& args,
    const std::function<std::unique_ptr<store_backend>()>& open_store,
    const std::function<bool(const reply&)>& print,
    const running_program* running) {
    parsed_command parsed = parse_command_line(args);
    reply r;
    if (!parsed.ok) {
        r = {exit_usage, "", parsed.error};
    } else if (parsed.cmd.kind == command_kind::start) {
        // Returns before print is reached, so an ordinary start produces no output here.
        return std::nullopt;
    } else if (running && (needs_running_program(parsed.cmd.kind) || reads_store(parsed.cmd.kind))) {
        // A copy, because complete_command fills in the text and the path.
        command cmd = parsed.cmd;
        std::optional<reply> refused = complete_command(cmd, *running);
        r = refused ? *refused : run_on_running_program(cmd, *running, open_store);
    } else if (reads_store(parsed.cmd.kind)) {
        // The temporary pointer owns the store until the end of this statement, so the store
        // outlives the call that uses it.
        r = run_local_command(parsed.cmd, *open_store());
    } else {
        r = answer_without_store(parsed.cmd);
    }
    // A code that already tells of a failure is kept: a usage error stays 2 when its message
    // cannot be printed, while 0 becomes 1.
    if (!print(r))
        return r.exit_code == exit_done ? exit_failed : r.exit_code;
    return r.exit_code;
}

}  // namespace pastrel
