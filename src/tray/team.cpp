#include "tray/team.h"

#include <algorithm>
#include <memory>
#include <string>

#include "forms/msgbox.h"
#include "forms/text.h"
#include "tray/deliver.h"
#include "tray/picker_window.h"

namespace pastrel {

namespace {

// A message box now would open over the popup or take the focus from the picker.
bool menu_in_use(program& p) {
    return p.state.tray_busy || p.frmpicker.visible();
}

// Waits a moment of quiet before the next reading: a change noticed meanwhile starts the
// wait again.
void settle_team(program& p) {
    timer& t = p.frmmain.tim_team;
    t.set_enabled(false);
    t.set_enabled(true);
}

// A problem is told once, and only when a second reading a moment later finds the file just
// as it was: a file that is being written is not damaged. The last good copy stays meanwhile.
void read_failed(program& p, const team_read& r) {
    team_state& t = p.state.team;
    if (t.told)
        return;
    if (!t.confirming || t.failed_look != r.look) {
        t.confirming = true;
        t.failed_look = r.look;
        settle_team(p);
        return;
    }
    t.confirming = false;
    t.told = true;
    std::string message = team_problem_message(t.path, r.reason, !t.snippets.empty());
    // A balloon waits for nobody; only where none can be shown does a box come, after the
    // popup or the picker has closed.
    if (!p.ui.notify("Varnock Pastrel", message))
        t.message_due = std::move(message);
}

void read_done(program& p, team_read& r, std::uint64_t generation) {
    team_state& t = p.state.team;
    // A reading of an earlier path, which may have hung on a share for a long time, is
    // dropped; the reading of the path in use goes on.
    if (generation != t.generation)
        return;
    t.reading = false;
    switch (r.outcome) {
        case team_read::result::fresh:
            t.snippets = std::move(r.snippets);
            t.bytes = std::move(r.bytes);
            ++t.copy;
            [[fallthrough]];
        case team_read::result::unchanged:
            t.confirming = false;
            t.told = false;
            t.message_due.clear();
            break;
        case team_read::result::failed:
            read_failed(p, r);
            break;
    }
    if (t.read_again)
        read_team_again(p);
    if (!menu_in_use(p))
        tell_team_problem(p);
}

// The file was written, appeared or went: it is read once it has been left alone a moment.
void team_file_changed(program& p) {
    if (!p.state.team.path.empty())
        settle_team(p);
}

void tim_team_timer(program& p) {
    p.frmmain.tim_team.set_enabled(false);
    read_team_again(p);
}

}  // namespace

void apply_team_file(program& p) {
    team_state& t = p.state.team;
    std::string path = trim(p.frmmain.txt_team.text());
    if (path == t.path)
        return;
    t.path = path;
    // A reading of the earlier path that has not ended (a share that stopped answering)
    // holds up nothing: the new path is read at once.
    ++t.generation;
    t.reading = false;
    t.read_again = false;
    t.snippets.clear();
    t.bytes.reset();
    ++t.copy;
    t.told = false;
    t.confirming = false;
    t.message_due.clear();
    p.frmmain.tim_team.set_enabled(false);
    p.sys.watch_file(path);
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
    p.sys.run_in_background(
        [result, path = t.path, last = t.bytes] { *result = read_team_file(path, last); },
        [&p, result, generation = t.generation] { read_done(p, *result, generation); });
}

// A long team list shows its first entries, and one that opens the picker for the rest: a
// menu of many thousand entries would take seconds to build and fill more than the screen.
void fill_team_menu(program& p) {
    frmmain_form& f = p.frmmain;
    team_state& t = p.state.team;
    if (t.menu_copy != t.copy) {
        for (const auto& [index, entry] : f.mnu_team.items()) {
            entry->set_visible(false);
            entry->set_caption("");
        }
        t.shown = t.snippets;
        int count = static_cast<int>(t.shown.size());
        int in_menu = std::min(count, team_menu_max);
        for (int i = 0; i < in_menu; ++i) {
            menu_entry& entry = f.load_team_item(i);
            entry.on_click = [&p, i] { mnu_team_click(p, i); };
            entry.set_caption(t.shown[static_cast<std::size_t>(i)].caption);
            entry.set_visible(true);
        }
        f.mnu_team_more.set_caption("More team snippets (" + std::to_string(count - in_menu) +
                                    ") in the picker...");
        f.mnu_team_more.set_visible(count > in_menu);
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
    snippet chosen = shown[static_cast<std::size_t>(index)];
    deliver_snippet(p, chosen.caption, chosen.text, chosen.fields);
}

void tell_team_problem(program& p) {
    team_state& t = p.state.team;
    if (t.message_due.empty())
        return;
    std::string message = std::move(t.message_due);
    t.message_due.clear();
    msg_box(p.ui, message, mb_critical, "Varnock Pastrel");
}

void look_at_team_file(program& p) {
    // A change seen a moment ago is read once the file has been left alone.
    if (!p.frmmain.tim_team.enabled())
        read_team_again(p);
}

void wire_team(program& p) {
    p.sys.on_watched_file_changed = [&p] { team_file_changed(p); };
    p.frmmain.tim_team.on_timer = [&p] { tim_team_timer(p); };
    p.frmmain.mnu_team_more.on_click = [&p] { open_picker(p); };
}

}  // namespace pastrel
