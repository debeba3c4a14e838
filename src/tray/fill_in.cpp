#include "tray/fill_in.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "forms/error.h"
#include "forms/msgbox.h"
#include "forms/text.h"
#include "store/items.h"
#include "tray/deliver.h"
#include "tray/menu.h"

namespace pastrel {

const char* const secret_clipboard_message =
    "The clipboard holds a text that a password manager marked as secret, so Pastrel left the "
    "snippet's {{clipboard}} field empty. It does so every time the clipboard is secret; this "
    "message is shown once.";

namespace {

const char* const message_title = "Varnock Pastrel";

// A choice field shows this many of its choices at once, the others by scrolling.
constexpr int choices_shown = 4;
constexpr int choice_row_twips = 255;
constexpr int bottom_margin = 120;

// The date option's pattern; a damaged stored choice falls back to the first one, as the
// menu shows it.
std::string pattern_of(const std::string& chosen, const char* const* patterns, int count) {
    long i = 0;
    try {
        i = to_number(chosen);
    } catch (const run_error&) {
    }
    return patterns[i >= 0 && i < count ? i : 0];
}

bool takes_clipboard(const parsed_template& t) {
    return std::any_of(t.parts.begin(), t.parts.end(), [](const template_part& part) {
        return part.kind == part_kind::clipboard || part.kind == part_kind::snippet;
    });
}

// Another snippet as the store holds it now, else a team snippet of that caption: a snippet
// deleted since it was chosen is not found, and the filling says so.
std::optional<referenced_snippet> find_snippet(program& p, const std::string& caption) {
    std::string wanted = trim(caption);
    try {
        for (const item_rec& item : read_menu_items(p.store, read_top_index(p.store))) {
            if (!item.caption.empty() && item.caption == wanted)
                return referenced_snippet{item.text, item.fields};
        }
    } catch (const run_error&) {
    }
    for (const snippet& s : p.state.team.shown) {
        if (trim(s.caption) == wanted)
            return referenced_snippet{s.text, s.fields};
    }
    return std::nullopt;
}

fill_context make_context(program& p, const std::string& caption, const parsed_template& t) {
    fill_context c;
    c.now = p.sys.now();
    c.names = p.sys.names();
    c.long_pattern = pattern_of(p.state.ldate, ldate_patterns, 2);
    c.short_pattern = pattern_of(p.state.sdate, sdate_patterns, 6);
    // The clipboard is read only for a template that may hold its field.
    if (takes_clipboard(t)) {
        c.clipboard_secret = p.clip.is_secret();
        if (!c.clipboard_secret && p.clip.has_text())
            c.clipboard = p.clip.text();
    }
    c.find_snippet = [&p](const std::string& name) { return find_snippet(p, name); };
    c.caption = caption;
    return c;
}

// Delivers a filled text, or says why there is none; the secret clipboard is told after the
// delivery, so that no message takes the keys meant for the target.
void finish(program& p, const filled_text& filled, const std::function<void(const filled_text&)>& send) {
    if (!filled.ok) {
        msg_box(p.ui, filled.error + "\n\nNothing was delivered.", mb_exclamation, message_title);
        return;
    }
    send(filled);
    if (filled.clipboard_left_out && !p.state.told_secret_clipboard) {
        p.state.told_secret_clipboard = true;
        msg_box(p.ui, secret_clipboard_message, mb_information, message_title);
    }
}

// The value of row i: a choice field's chosen row, an input field's text.
std::string value_of_row(program& p, const fill_field& f, int i) {
    if (!f.choice)
        return p.frmfill.txt_field(i).text();
    int row = p.frmfill.lst_field(i).list_index();
    return row >= 0 && row < static_cast<int>(f.choices.size())
               ? f.choices[static_cast<std::size_t>(row)]
               : f.choices.front();
}

// Shows one row per field, the first fill_rows of them, with the values given last time
// (else the defaults), and fits the window's height to the rows shown.
void show_fields(program& p, const fill_request& r) {
    fill_form& w = p.frmfill;
    const std::map<std::string, std::string>* kept = nullptr;
    auto found = p.state.fill_values.find(r.caption);
    if (found != p.state.fill_values.end())
        kept = &found->second;
    int top = 120;
    for (int i = 0; i < fill_rows; ++i) {
        bool used = i < static_cast<int>(r.fields.size());
        label& name = w.lbl_field(i);
        text_box& box = w.txt_field(i);
        list_box& list = w.lst_field(i);
        name.set_visible(used);
        box.set_visible(used);
        list.set_visible(false);
        list.clear();
        if (!used)
            continue;
        const fill_field& f = r.fields[static_cast<std::size_t>(i)];
        std::optional<std::string> given;
        if (kept) {
            auto v = kept->find(f.name);
            if (v != kept->end())
                given = v->second;
        }
        name.set_caption(f.name);
        name.set_geometry({120, top + 30, 1815, 255});
        box.set_geometry({2040, top, 3240, 315});
        top += fill_row_pitch;
        if (!f.choice) {
            box.set_text(given ? *given : f.default_value);
            continue;
        }
        int shown = std::min(choices_shown, static_cast<int>(f.choices.size()));
        list.set_rows(f.choices);
        list.set_geometry({2040, top - 60, 3240, shown * choice_row_twips + 60});
        list.set_visible(true);
        top += shown * choice_row_twips + 60;
        auto at = given ? std::find(f.choices.begin(), f.choices.end(), *given) : f.choices.end();
        list.set_list_index(at == f.choices.end() ? 0 : static_cast<int>(at - f.choices.begin()));
        box.set_text(value_of_row(p, f, i));
    }
    w.client_height = top - fill_row_pitch + 315 + bottom_margin;
    w.set_geometry(w.geometry());
}

std::unique_ptr<fill_request> take_request(program& p) {
    std::unique_ptr<fill_request> r = std::move(p.state.fill);
    p.frmfill.set_visible(false);
    for (int i = 0; i < fill_rows; ++i)
        p.frmfill.lst_field(i).clear();
    return r;
}

const fill_field* field_of_row(program& p, int i) {
    const fill_request* r = p.state.fill.get();
    if (!r || i >= static_cast<int>(r->fields.size()))
        return nullptr;
    return &r->fields[static_cast<std::size_t>(i)];
}

// Up and Down in a choice field's box pick the choice above or below.
bool row_special_key(program& p, int i, special_key key) {
    switch (key) {
        case special_key::enter:
            fill_in_enter(p);
            return true;
        case special_key::escape:
            fill_in_escape(p);
            return true;
        case special_key::up:
        case special_key::down: {
            const fill_field* f = field_of_row(p, i);
            if (!f || !f->choice)
                return false;
            list_box& list = p.frmfill.lst_field(i);
            int row = list.list_index() + (key == special_key::up ? -1 : 1);
            if (row >= 0 && row < list.list_count())
                list.set_list_index(row);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

void fill_and_deliver(program& p,
                      const std::string& caption,
                      const std::string& text,
                      bool fields,
                      window_handle target,
                      std::function<void(const filled_text&)> send) {
    if (!fields) {
        filled_text as_stored;
        as_stored.ok = true;
        as_stored.text = text;
        send(as_stored);
        return;
    }
    template_read read = parse_template(text);
    if (!read.ok) {
        msg_box(p.ui,
                "The fields of the snippet \"" + caption + "\" cannot be read. " +
                    describe(read.error) + "\n\nNothing was delivered.",
                mb_exclamation, message_title);
        return;
    }
    auto r = std::make_unique<fill_request>();
    r->caption = caption;
    r->parsed = std::move(read.parsed);
    r->context = make_context(p, caption, r->parsed);
    r->fields = list_fill_fields(r->parsed, r->context);
    r->target = target;
    r->send = std::move(send);
    if (r->fields.empty()) {
        finish(p, fill_template(r->parsed, r->context), r->send);
        return;
    }
    // A window still open for another snippet delivers nothing.
    if (p.state.fill)
        take_request(p);
    if (r->fields.size() > static_cast<std::size_t>(fill_rows))
        r->fields.resize(static_cast<std::size_t>(fill_rows));
    p.frmfill.set_caption(caption);
    p.state.fill = std::move(r);
    show_fields(p, *p.state.fill);
    p.frmmain.tim_clip.set_enabled(false);
    p.frmfill.set_visible(true);
    p.frmfill.txt_field(0).set_focus();
}

void fill_in_enter(program& p) {
    if (!p.state.fill)
        return;
    fill_request& open = *p.state.fill;
    std::map<std::string, std::string>& kept = p.state.fill_values[open.caption];
    for (int i = 0; i < static_cast<int>(open.fields.size()); ++i) {
        const fill_field& f = open.fields[static_cast<std::size_t>(i)];
        std::string value = value_of_row(p, f, i);
        kept[f.name] = value;
        open.context.values[f.name] = std::move(value);
    }
    std::unique_ptr<fill_request> r = take_request(p);
    // The date and the clipboard are those of the moment the snippet was chosen.
    filled_text filled = fill_template(r->parsed, r->context);
    if (filled.ok && r->target && p.desk.window_exists(r->target))
        p.desk.bring_to_front(r->target);
    finish(p, filled, r->send);
    resume_timer(p);
}

void fill_in_escape(program& p) {
    if (!p.state.fill)
        return;
    std::unique_ptr<fill_request> r = take_request(p);
    if (r->target && p.desk.window_exists(r->target))
        p.desk.bring_to_front(r->target);
    resume_timer(p);
}

void close_fill_in(program& p) {
    if (!p.state.fill)
        return;
    take_request(p);
    resume_timer(p);
}

std::size_t fields_past_rows(program& p, const std::string& caption, const std::string& text) {
    template_read read = parse_template(text);
    if (!read.ok)
        return 0;
    fill_context c;
    c.caption = caption;
    c.find_snippet = [&p](const std::string& name) { return find_snippet(p, name); };
    std::size_t count = list_fill_fields(read.parsed, c).size();
    return count > static_cast<std::size_t>(fill_rows) ? count - fill_rows : 0;
}

void wire_fill_in(program& p) {
    fill_form& w = p.frmfill;
    for (int i = 0; i < fill_rows; ++i) {
        text_box& box = w.txt_field(i);
        box.on_special_key = [&p, i](special_key k) { return row_special_key(p, i, k); };
        // A choice field's box shows the chosen row and takes no typing.
        box.on_key_press = [&p, i](char32_t& key) {
            const fill_field* f = field_of_row(p, i);
            if (f && f->choice)
                key = 0;
        };
        list_box& list = w.lst_field(i);
        list.on_click = [&p, i] {
            const fill_field* f = field_of_row(p, i);
            if (f && f->choice)
                p.frmfill.txt_field(i).set_text(value_of_row(p, *f, i));
        };
        list.on_dbl_click = [&p] { fill_in_enter(p); };
    }
    w.on_deactivate = [&p] {
        if (p.frmfill.visible())
            close_fill_in(p);
    };
    // Closing it with its close box only hides it.
    w.on_query_unload = [&p](bool& cancel, int) {
        cancel = true;
        close_fill_in(p);
    };
}

}  // namespace pastrel
