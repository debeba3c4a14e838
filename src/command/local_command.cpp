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
    std::uint64_t failed_before = store.failed_reads();
    out = export_snippets(store);
    return store.failed_reads() == failed_before;
}

const char* const unreadable = "the snippets could not be read: the store is locked or damaged";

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

std::optional<int> answer_command_line(
    const std::vector<std::string>& args,
    const std::function<std::unique_ptr<store_backend>()>& open_store,
    const std::function<bool(const reply&)>& print) {
    parsed_command parsed = parse_command_line(args);
    reply r;
    if (!parsed.ok) {
        r = {exit_usage, "", parsed.error};
    } else if (parsed.cmd.kind == command_kind::start) {
        return std::nullopt;
    } else if (reads_store(parsed.cmd.kind)) {
        r = run_local_command(parsed.cmd, *open_store());
    } else {
        r = answer_without_store(parsed.cmd);
    }
    if (!print(r))
        return r.exit_code == exit_done ? exit_failed : r.exit_code;
    return r.exit_code;
}

}  // namespace pastrel
