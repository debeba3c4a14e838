#include "settings/exchange.h"

#include <algorithm>
#include <memory>

#include "exchange/team_list.h"
#include "exchange/transfer.h"
#include "forms/msgbox.h"
#include "roles/files.h"

namespace pastrel {

namespace {

const char* const title = "Varnock Pastrel";

std::vector<file_filter> snippet_files() {
    return {{"Pastrel snippets (*.json)", {"*.json"}}, {"All files (*.*)", {"*.*"}}};
}

}  // namespace

void cmd_export_click(program& p) {
    std::string path = p.ui.save_file_dialog(snippet_files(), title, "Pastrel snippets.json");
    if (path.empty())
        return;
    std::vector<snippet> snippets = export_snippets(p.store);
    file_status s = write_file(path, write_snippet_file(snippets));
    if (s != file_status::ok) {
        msg_box(p.ui, export_failed_message(path, s), mb_critical, title);
        return;
    }
    msg_box(p.ui, exported_message(snippets.size(), path), mb_information, title);
}

namespace {

const char* const import_caption = "Import...";

// While an import runs, its button tells how far it is and takes no second import.
void show_import_step(program& p, const std::string& step) {
    p.frmmain.cmd_import.set_caption(step.empty() ? import_caption : step);
    p.frmmain.cmd_import.set_enabled(step.empty());
}

}  // namespace

// The new rows show at once.
import_outcome store_imported(program& p, const import_file& read) {
    import_outcome r = import_snippets(p.store, read.file.snippets, read.file.nul_removed);
    // The new snippets join the list as a capture does: the selection, the editing boxes
    // and the options the user may be changing stay as they are.
    std::vector<std::string> captions;
    captions.reserve(r.rows.size());
    for (const auto& [index, caption] : r.rows) {
        captions.push_back(caption);
        p.state.row_index.push_back(static_cast<int>(index));
        p.state.top_index = std::max(p.state.top_index, static_cast<int>(index));
    }
    p.frmmain.lst_items.add_items(captions);
    return r;
}

namespace {

void add_imported(program& p, const import_file& read) {
    import_outcome r = store_imported(p, read);
    show_import_step(p, "");
    msg_box(p.ui, r.message, r.ok ? mb_information : mb_critical, title);
}

}  // namespace

// The file is opened and read off the window's thread: a pipe, a slow share or a large file
// never holds the program. The store is written in one go back on the window's thread, the
// only one that writes it, after the button has shown that step.
void cmd_import_click(program& p) {
    std::string path = p.ui.open_file_dialog(snippet_files(), title);
    if (path.empty())
        return;
    show_import_step(p, "Reading...");
    auto read = std::make_shared<import_file>();
    p.sys.run_in_background([read, path] { *read = read_import_file(path); },
                            [&p, read] {
                                if (!read->ok) {
                                    show_import_step(p, "");
                                    msg_box(p.ui, read->message, mb_critical, title);
                                    return;
                                }
                                show_import_step(p, "Adding...");
                                p.sys.run_in_background(nullptr,
                                                        [&p, read] { add_imported(p, *read); });
                            });
}

void cmd_team_click(program& p) {
    std::string path = p.ui.open_file_dialog(snippet_files(), title);
    if (!path.empty())
        p.frmmain.txt_team.set_text(path);
}

void wire_exchange(program& p) {
    p.frmmain.cmd_team.on_click = [&p] { cmd_team_click(p); };
    p.frmmain.cmd_export.on_click = [&p] { cmd_export_click(p); };
    p.frmmain.cmd_import.on_click = [&p] { cmd_import_click(p); };
}

}  // namespace pastrel
