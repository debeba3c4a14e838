/*
 * Moves snippets between the store and files the user picks, and lets the user browse for a team
 * file. Each command starts with a file dialog and ends quietly when the path comes back empty.
 * Export and import then report success or failure in a message box. Import also extends the
 * visible list and the row table in the program state, which have to grow together.
 */
#include "settings/exchange.h"

#include <algorithm>

#include "exchange/team_list.h"
#include "exchange/transfer.h"
#include "forms/msgbox.h"
#include "platform/files.h"

namespace pastrel {

namespace {

const char* const title = "Varnock Pastrel";

std::vector<file_filter> snippet_files() {
    return {{"Pastrel snippets (*.json)", {"*.json"}}, {"All files (*.*)", {"*.*"}}};
}

}  // namespace

void cmd_export_click(program& p) {
    std::string path = p.plat.save_file_dialog(snippet_files(), title, "Pastrel snippets.json");
    if (path.empty())
        return;
    // Taken from the store, so text still unsaved in the editing boxes is not exported.
    std::vector<snippet> snippets = export_snippets(p.store);
    file_status s = write_file(path, write_snippet_file(snippets));
    if (s != file_status::ok) {
        msg_box(p.plat,
                "Pastrel could not write the snippet file " + path + ": " + describe_file_status(s),
                mb_critical, title);
        return;
    }
    std::string count = std::to_string(snippets.size());
    // Exactly one snippet takes the singular; an empty store gives "0 snippets were exported to"
    // and the path.
    msg_box(p.plat,
            (snippets.size() == 1 ? "1 snippet was" : count + " snippets were") +
                std::string(" exported to ") + path + ".",
            mb_information, title);
}

void cmd_import_click(program& p) {
    std::string path = p.plat.open_file_dialog(snippet_files(), title);
    if (path.empty())
        return;
    std::string data;
    file_status s = read_file(path, data, snippet_file_limit);
    if (s != file_status::ok) {
        msg_box(
            p.plat,
            "Nothing was imported: Pastrel could not read " + path + ": " + describe_file_status(s),
            mb_critical, title);
        return;
    }
    import_outcome r = import_snippet_file(p.store, data);
    // The new snippets join the list as a capture does: the selection, the editing boxes
    // and the options the user may be changing stay as they are.
    frmmain_form& f = p.frmmain;
    for (const auto& [index, caption] : r.rows) {
        f.lst_items.add_item(caption);
        // Pushed once for each row added, so that position n in this table still belongs to row n
        // of the list.
        p.state.row_index.push_back(static_cast<int>(index));
        // With top_index at 4, rows with indices 5 and 6 raise it to 6; a lower index leaves it
        // alone.
        p.state.top_index = std::max(p.state.top_index, static_cast<int>(index));
    }
    msg_box(p.plat, r.message, r.ok ? mb_information : mb_critical, title);
}

void cmd_team_click(program& p) {
    std::string path = p.plat.open_file_dialog(snippet_files(), title);
    if (!path.empty())
        p.frmmain.txt_team.set_text(path);
}

void wire_exchange(program& p) {
    p.frmmain.cmd_team.on_click = [&p] { cmd_team_click(p); };
    p.frmmain.cmd_export.on_click = [&p] { cmd_export_click(p); };
    p.frmmain.cmd_import.on_click = [&p] { cmd_import_click(p); };
}

}  // namespace pastrel
