#include "tray/team.h"

#include <memory>

#include "forms/msgbox.h"
#include "forms/text.h"
#include "tray/deliver.h"

namespace pastrel {

namespace {

// A message box now would open over the popup or take the focus from the picker.
bool menu_in_use(program& p) {
    return p.state.tray_busy || p.frmpicker.visible();
}

void read_done(program& p, team_read& r, std::uint64_t generation) {
    team_state& t = p.state.team;
    t.reading = false;
    if (generation == t.generation) {
        switch (r.outcome) {
            case team_read::result::fresh:
                t.snippets = std::move(r.snippets);
                t.bytes = std::move(r.bytes);
                ++t.copy;
                [[fallthrough]];
            case team_read::result::unchanged:
                t.told = false;
                t.message_due.clear();
                break;
            case team_read::result::failed:
                // Once, until the file has been read fine again or the path changed; the
                // last good copy stays.
                if (!t.told) {
                    t.told = true;
                    t.message_due = team_problem_message(t.path, r.reason, !t.snippets.empty());
                }
                break;
        }
    }
    if (t.read_again)
        read_team_again(p);
    if (!menu_in_use(p))
        tell_team_problem(p);
}

}  // namespace

void apply_team_file(program& p) {
    team_state& t = p.state.team;
    std::string path = trim(p.frmmain.txt_team.text());
    if (path == t.path)
        return;
    t.path = path;
    ++t.generation;
    t.snippets.clear();
    t.bytes.reset();
    ++t.copy;
    t.told = false;
    t.message_due.clear();
    p.plat.watch_file(path);
    read_team_again(p);
}

// One reading at a time: a change noticed meanwhile reads again once it is done. The
// reading gets copies of what it needs, so it shares nothing with this thread.
void read_team_again(program& p) {
    team_state& t = p.state.team;
    if (t.path.empty())
        return;
    if (t.reading) {
        t.read_again = true;
        return;
    }
    t.reading = true;
    t.read_again = false;
    auto result = std::make_shared<team_read>();
    p.plat.run_in_background(
        [result, path = t.path, last = t.bytes] { *result = read_team_file(path, last); },
        [&p, result, generation = t.generation] { read_done(p, *result, generation); });
}

void fill_team_menu(program& p) {
    frmmain_form& f = p.frmmain;
    team_state& t = p.state.team;
    if (t.menu_copy != t.copy) {
        for (const auto& [index, entry] : f.mnu_team.items()) {
            entry->set_visible(false);
            entry->set_caption("");
        }
        t.shown = t.snippets;
        for (int i = 0; i < static_cast<int>(t.shown.size()); ++i) {
            menu_entry& entry = f.load_team_item(i);
            entry.on_click = [&p, i] { mnu_team_click(p, i); };
            entry.set_caption(t.shown[static_cast<std::size_t>(i)].caption);
            entry.set_visible(true);
        }
        t.menu_copy = t.copy;
    }
    bool own_shown = false;
    for (const auto& [index, entry] : f.mnu_items.items())
        own_shown = own_shown || entry->visible();
    f.mnu_team_sep.set_visible(own_shown && !t.shown.empty());
}

// The snippets the menu was built with: a copy read while the popup was open shows next
// time, and never changes what an entry on the screen delivers.
void mnu_team_click(program& p, int index) {
    const std::vector<snippet>& shown = p.state.team.shown;
    if (index < 0 || index >= static_cast<int>(shown.size()))
        return;
    std::string text = shown[static_cast<std::size_t>(index)].text;
    deliver_snippet_text(p, text);
}

void tell_team_problem(program& p) {
    team_state& t = p.state.team;
    if (t.message_due.empty())
        return;
    std::string message = std::move(t.message_due);
    t.message_due.clear();
    msg_box(p.plat, message, mb_critical, "Varnock Pastrel");
}

void wire_team(program& p) {
    p.plat.on_watched_file_changed = [&p] { read_team_again(p); };
}

}  // namespace pastrel
