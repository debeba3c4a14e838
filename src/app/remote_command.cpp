/*
 * Carries out commands that reach the running program from another process and produces the reply
 * the client prints. The handler set by wire_remote_commands passes each command to
 * run_remote_command, which switches on its kind. Short work is answered on the spot, window work
 * is queued with run_later, and file work goes through run_in_background with the answer callback
 * carried along. Replies are built mostly by done and failed, which pair an exit code with text
 * for output or for errors. The functions share the program object, above all its store and the
 * item table in its state.
 */
#include "app/remote_command.h"

#include <memory>

#include "app/startup.h"
#include "command/local_command.h"
#include "exchange/snippet_file.h"
#include "exchange/transfer.h"
#include "forms/text.h"
#include "icon/tray_icon.h"
#include "monitor/monitor.h"
#include "settings/exchange.h"
#include "store/store.h"
#include "tray/deliver.h"
#include "tray/menu.h"
#include "tray/picker_window.h"
#include "tray/tray.h"

namespace pastrel {

namespace {

reply done(const std::string& out = "") {
    return {exit_done, out, ""};
}
reply failed(const std::string& why) {
    return {exit_failed, "", "pastrel: " + why + "\n"};
}

// Appended as a capture is, with the caption given: the new row joins the list, the icon
// flashes and the menu has it at the next open. The monitor's count of items does not apply;
// the store takes what it keeps.
reply add_snippet(program& p, const command& cmd) {
    if (p.store.read_only())
        return failed("the snippets cannot be changed: the store is open for reading only");
    item_rec item{clean_utf8(cmd.name), clean_utf8(cmd.text)};
    // The trimmed and shortened caption serves twice: it is the list row, and it decides whether
    // there is a caption at all, so one made only of spaces is refused before the store is
    // touched.
    std::string row = trim(first_chars(item.caption, write_cut));
    if (row.empty() || is_blank(item.text))
        return failed("a snippet needs a caption and a text");
    std::vector<long> indices;
    // Success needs both a true result and a reported index, because the code below reads
    // indices.front().
    if (!append_items(p.store, {item}, &indices) || indices.empty())
        return failed("the store did not take the snippet; nothing was added");
    p.frmmain.lst_items.add_item(row);
    // Goes in step with add_item above: the list row and its store index are appended together, so
    // a position in the list finds the right item.
    p.state.row_index.push_back(static_cast<int>(indices.front()));
    // The highest index in use never goes down here: with top_index 7, a new index 8 makes it 8,
    // while a new index 3 leaves it at 7.
    p.state.top_index = std::max(p.state.top_index, static_cast<int>(indices.front()));
    p.state.icon_countdown = flash_ticks;
    change_icon(p);
    fill_menu(p);
    return done("The snippet \"" + row + "\" was added.\n");
}

// Delivered as a choice in the menu is, into the window in front now (the program's own
// windows and the shell are passed over, and then the one the monitor last saw is).
reply deliver_named(program& p, const command& cmd) {
    // Comes before the lookup, since snippets_named searches the item table and the position it
    // returns is what mnu_items_click gets.
    fill_menu(p);
    std::vector<int> found = snippets_named(p, cmd.name);
    if (found.empty())
        return failed("no snippet has the caption or abbreviation '" + cmd.name + "'");
    // An ambiguous name delivers nothing. If one snippet has the caption "sig" and another the
    // abbreviation "sig", both are found and the client is told that the name stands for 2
    // snippets.
    if (found.size() > 1)
        return failed("'" + cmd.name + "' names " + std::to_string(found.size()) +
                      " snippets; give the caption of one");
    int index = found.front();
    // The index is captured by value because this function has returned by the time the callback
    // runs.
    p.sys.run_later(
        [&p, index] {
            // Looked up when the delivery runs, not when the command arrives. With no front
            // window, or one of the shell or the program, last_window keeps its earlier value.
            window_handle front = p.desk.foreground_window();
            if (front && !p.desk.is_shell_or_own(front))
                p.state.last_window = front;
            mnu_items_click(p, index);
        },
        0);
    // Tells the client only that exactly one snippet matched; the delivery itself is still queued.
    return done();
}

// The file is read off the window's thread, as the Import button reads it; the store is
// written back on it.
void import_named(program& p, const command& cmd, std::function<void(const reply&)> answer) {
    // Shared by both callbacks, which outlive this call: the first fills it, the second reads it.
    // The path is copied for the same reason, as cmd is only a reference.
    auto read = std::make_shared<import_file>();
    std::string path = cmd.file;
    p.sys.run_in_background([read, path] { *read = read_import_file(path); },
                            [&p, read, answer] {
                                if (!read->ok) {
                                    answer(failed(read->message));
                                    return;
                                }
                                import_outcome r = store_imported(p, *read);
                                answer(r.ok ? done(r.message + "\n")
                                            : reply{exit_failed, "", r.message + "\n"});
                            });
}

// The snippets are read here; the file is written off the window's thread.
void export_named(program& p, const command& cmd, std::function<void(const reply&)> answer) {
    // export_snippets returns just the snippets, so a failed read shows only in this counter. If
    // it goes from 3 to 4 during the call, the export stops before a file is written, rather than
    // leaving out snippets unnoticed.
    std::uint64_t failed_before = p.store.failed_reads();
    auto snippets = std::make_shared<std::vector<snippet>>(export_snippets(p.store));
    if (p.store.failed_reads() != failed_before) {
        answer(failed("the snippets could not be read: the store is locked or damaged"));
        return;
    }
    // Written by the background step and read by the one that follows it, which picks the reply
    // from it.
    auto status = std::make_shared<file_status>(file_status::ok);
    std::string path = cmd.file;
    p.sys.run_in_background(
        [snippets, status, path] { *status = write_file(path, write_snippet_file(*snippets)); },
        [snippets, status, path, answer] {
            if (*status != file_status::ok)
                answer({exit_failed, "", export_failed_message(path, *status) + "\n"});
            else
                answer(done(exported_message(snippets->size(), path) + "\n"));
        });
}

}  // namespace

std::vector<int> snippets_named(const program& p, const std::string& name) {
    std::vector<int> found;
    const std::vector<item_rec>& table = p.state.item_table;
    std::string wanted = trim(name);
    for (int i = 0; i < static_cast<int>(table.size()); ++i) {
        const item_rec& item = table[static_cast<std::size_t>(i)];
        // Entries with an empty caption or "-" are passed over before either comparison, so they
        // can't be reached by an abbreviation either.
        if (item.caption.empty() || item.caption == "-")
            continue;
        // One condition covers both names, so an item whose caption and abbreviation are the same
        // is listed once. The blank test keeps an empty name from matching items that have no
        // abbreviation.
        if (item.caption == wanted || (!is_blank(item.abbreviation) && trim(item.abbreviation) == wanted))
            found.push_back(i);
    }
    return found;
}

void run_remote_command(program& p, const command& cmd, std::function<void(const reply&)> answer) {
    // Set once the program has begun to end; from then on every command is refused, whatever its
    // kind.
    if (p.state.ended) {
        answer(failed("Pastrel is ending"));
        return;
    }
    switch (cmd.kind) {
        case command_kind::picker:
            p.sys.run_later([&p] { open_picker(p); }, 0);
            answer(done());
            return;
        case command_kind::menu:
            p.sys.run_later([&p] { tray_notify(p, tray_click::left_down); }, 0);
            answer(done());
            return;
        case command_kind::start:
        case command_kind::settings:
            p.sys.run_later([&p] { mnu_settings_click(p); }, 0);
            answer(done());
            return;
        case command_kind::deliver:
            answer(deliver_named(p, cmd));
            return;
        case command_kind::add:
            answer(add_snippet(p, cmd));
            return;
        case command_kind::import_file:
            import_named(p, cmd, std::move(answer));
            return;
        case command_kind::export_file:
            export_named(p, cmd, std::move(answer));
            return;
        case command_kind::list:
            answer(run_local_command(cmd, p.store));
            return;
        case command_kind::quit:
            // Answered before the exit is queued, since ending the program also quits the event
            // loop.
            answer(done());
            p.sys.run_later([&p] { mnu_exit_click(p); }, 0);
            return;
        case command_kind::help:
        case command_kind::version:
            answer(answer_without_store(cmd));
            return;
    }
    // Reached only by a kind without a case above, so the client still gets its one answer.
    answer(failed("the running Pastrel does not know this command"));
}

// The handler keeps a reference to the program, which must therefore outlive its use. At the start
// it is set before the command channel is opened, so the first command already finds it.
void wire_remote_commands(program& p) {
    p.sys.on_command = [&p](const command& cmd, std::function<void(const reply&)> answer) {
        run_remote_command(p, cmd, std::move(answer));
    };
}

}  // namespace pastrel
