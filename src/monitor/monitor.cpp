#include "monitor/monitor.h"

#include <optional>

#include "forms/msgbox.h"
#include "forms/text.h"
#include "icon/tray_icon.h"
#include "store/items.h"

namespace pastrel {

namespace {

// Remembers the window in front for Type It. The tray, the taskbar and the program's own
// windows and popup are passed over, so that a click on the icon never becomes the target;
// the desktop is kept, because delivery tells the user that it cannot type there. A moment
// with no window in front keeps the last one.
void sample_window(program& p) {
    window_handle w = p.desk.foreground_window();
    if (!w || (p.desk.is_shell_or_own(w) && !p.desk.is_desktop(w)))
        return;
    p.state.last_window = w;
}

// The start of `text` that fits in `limit` bytes, never splitting a UTF-8 character.
std::string first_bytes(const std::string& text, std::size_t limit) {
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// With whole texts kept, a copy is a duplicate when a listed snippet holds the same text.
bool stored_text_dupe(program& p, const std::string& text) {
    store_run run(p.store);
    for (int index : p.state.row_index) {
        if (index >= 0 && read_item(p.store, index).text == text)
            return true;
    }
    return false;
}

// Between two tries to store the kept copies.
constexpr int kept_retry_ms = 500;

int room_taken(const program& p) {
    return p.frmmain.lst_items.list_count() + static_cast<int>(p.state.kept_copies.size());
}

bool kept_already(const program& p, const std::string& text) {
    for (const kept_copy& c : p.state.kept_copies) {
        if (c.text == text)
            return true;
    }
    return false;
}

// Turns new clipboard text into an item, unless it is already a caption in the list; the
// caller has seen that the list has room. Anything the clipboard held is safe here: invalid
// UTF-8 and NULs are cleaned, and only the first 100 characters are kept. A copy the store
// refuses now is kept and stored once the store takes it again.
void capture(program& p, const std::string& raw) {
    frmmain_form& f = p.frmmain;
    bool whole = f.chk_whole.checked();
    std::string text = clean_utf8(whole ? first_bytes(raw, whole_copy_limit) : raw);
    std::string caption = trim(first_chars(text, write_cut));
    // A blank caption would make an item with no row and no menu entry.
    if (caption.empty() || kept_already(p, text) ||
        (whole ? stored_text_dupe(p, text) : check_dupe(p, text)))
        return;
    // A store open for reading only takes nothing, as the user was told at the start.
    if (p.store.read_only())
        return;
    p.state.kept_copies.push_back({std::move(text), whole});
    store_kept_copies(p);
}

}  // namespace

namespace {

// The next try runs from the event loop, so the timer's tick can stop while the store stays
// locked. It waits while the timer is off (a menu or a window of the program shows, or
// nothing is watched): the timer coming on again tries at once.
void retry_kept_copies_later(program& p) {
    run_later_once(
        p.sys, p.state.kept_retry_due,
        [&p] {
            if (!p.state.ended && p.frmmain.tim_clip.enabled())
                store_kept_copies(p);
        },
        kept_retry_ms);
}

}  // namespace

// The copies go in the order they were made. Unless told to wait, nothing here waits for a
// lock another program holds on the store: the next try comes with the next copy, the next
// popup or after half a second.
void store_kept_copies(program& p, bool wait) {
    program_state& s = p.state;
    frmmain_form& f = p.frmmain;
    if (s.kept_copies.empty())
        return;
    std::optional<store_no_wait> quick;
    if (!wait)
        quick.emplace(p.store);
    std::size_t stored = 0;
    for (; stored < s.kept_copies.size(); ++stored) {
        const kept_copy& copy = s.kept_copies[stored];
        // Number is read only here, when a capture happens.
        long index = next_free_index(p.store);
        if (index < 0 || !append_item(p.store, index, copy.text, copy.whole))
            break;
        // Only the new row is added: the selection, the editing boxes and the options the
        // user may be changing stay as they are.
        f.lst_items.add_item(trim(first_chars(copy.text, write_cut)));
        s.row_index.push_back(static_cast<int>(index));
        s.top_index = static_cast<int>(index);
        s.icon_countdown = flash_ticks;
    }
    s.kept_copies.erase(s.kept_copies.begin(),
                        s.kept_copies.begin() + static_cast<std::ptrdiff_t>(stored));
    if (stored > 0) {
        change_icon(p);
        f.tim_clip.set_needs_ticks(true);
    }
    if (!s.kept_copies.empty())
        retry_kept_copies_later(p);
}

void pause_monitor(program& p) {
    store_kept_copies(p);
    p.frmmain.tim_clip.set_enabled(false);
}

namespace {

// One look at the clipboard while Monitor is on. `at_start` is the look after the timer was
// switched on: the first such look only remembers what is there, so that text copied before
// monitoring ran is never captured, and the clipboard is left as the user had it. A change
// the platform reports is new text by definition and is taken up at once.
//
// A content is known by the clipboard's generation, so that its text is read at most once,
// and not at all when it could not become an item: what is there at the first look, a
// password manager's secret, the program's own delivery and a copy that meets a full list
// are passed over unread, and stay passed over for as long as they stay on the clipboard.
// What the clipboard holds can never become an item: no text, a password manager's secret or
// the program's own delivery.
bool never_captured(clipboard& clip) {
    return !clip.has_text() || clip.is_secret() || clip.is_own();
}

void check_clipboard(program& p, bool at_start) {
    program_state& s = p.state;
    bool first = at_start && !s.clip_primed;
    s.clip_primed = true;
    unsigned long generation = p.clip.generation();
    if (!first && generation == s.clip_generation)
        return;
    if (first)
        s.last_clip.clear();
    if (first || never_captured(p.clip) || room_taken(p) >= capture_limit) {
        s.clip_generation = generation;
        return;
    }
    // Text that another program has to hand over first comes with a report of its own.
    if (!p.clip.text_ready())
        return;
    s.clip_generation = generation;
    std::string raw = p.clip.text();
    if (raw.empty() || raw == s.last_clip)
        return;
    s.last_clip = std::move(raw);
    capture(p, s.last_clip);
}

// The timer was switched on or off. While it is off nothing is watched. Once it is on
// again the clipboard is looked at at once, so that every change reported after this
// moment is a copy made while monitoring ran; the window is sampled at the next tick, once
// a closing popup or window is out of the way.
void tim_clip_switched(program& p) {
    if (!p.frmmain.tim_clip.enabled())
        return;
    store_kept_copies(p);
    if (p.frmmain.chk_value.checked())
        check_clipboard(p, true);
    p.state.look_due = true;
    p.frmmain.tim_clip.set_needs_ticks(true);
}

bool flash_running(const program& p) {
    return p.state.icon_countdown > 0 || p.state.tray.icon == tray_picture::alternate;
}

}  // namespace

// The clipboard and the foreground window are watched through the platform's events, so
// the tick itself has work only for the flash after a capture and for one look after the
// timer was switched on; otherwise it asks for no ticks, and an idle program never wakes.
void tim_clip_timer(program& p) {
    program_state& s = p.state;
    frmmain_form& f = p.frmmain;
    if (flash_running(p))
        change_icon(p);
    if (s.look_due) {
        s.look_due = false;
        if (f.chk_typeit.checked())
            sample_window(p);
    }
    if (!flash_running(p))
        f.tim_clip.set_needs_ticks(false);
}

void store_kept_copies_at_exit(program& p) {
    store_kept_copies(p, true);
    std::size_t lost = p.state.kept_copies.size();
    if (lost == 0)
        return;
    p.state.kept_copies.clear();
    msg_box(p.ui,
            "Pastrel could not store " +
                (lost == 1 ? std::string("a text") : std::to_string(lost) + " texts") +
                " you copied: the settings store did not take them (another program held it, "
                "or its disk is full).",
            mb_critical, "Varnock Pastrel");
}

void clipboard_changed(program& p) {
    frmmain_form& f = p.frmmain;
    if (f.tim_clip.enabled() && f.chk_value.checked())
        check_clipboard(p, false);
}

// Sampled on every change, whatever the clipboard did, so that Type It goes to the window
// that was really in front before the icon was clicked.
void foreground_changed(program& p) {
    frmmain_form& f = p.frmmain;
    if (f.tim_clip.enabled() && f.chk_typeit.checked())
        sample_window(p);
}

// The timer may run already, for Type It's window sampling; then the first look is taken
// here.
void start_monitor(program& p) {
    timer& t = p.frmmain.tim_clip;
    p.state.clip_primed = false;
    if (t.enabled())
        check_clipboard(p, true);
    else
        t.set_enabled(true);
}

// Compares against the captions shown in the list without selecting a row, so the editing
// boxes keep what the user typed in them.
bool check_dupe(program& p, const std::string& what_item) {
    const std::string wanted = trim(what_item);
    for (const std::string& row : p.frmmain.lst_items.rows()) {
        if (trim(row) == wanted)
            return true;
    }
    return false;
}

void wire_monitor(program& p) {
    timer& t = p.frmmain.tim_clip;
    t.on_timer = [&p] { tim_clip_timer(p); };
    t.on_enabled_change = [&p] { tim_clip_switched(p); };
    t.set_needs_ticks(false);
    tim_clip_switched(p);
    p.clip.on_changed = [&p] { clipboard_changed(p); };
    p.desk.on_foreground_changed = [&p] { foreground_changed(p); };
}

}  // namespace pastrel
