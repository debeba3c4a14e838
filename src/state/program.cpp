#include "state/program.h"

#include "state/form_desc.h"

namespace pastrel {

namespace {

// The control must exist and T must be its real type: the result of find is dereferenced and cast
// without a check. An index of -1 means a control outside a control array.
template <typename T>
T& get(form& f, const char* name, int index = -1) {
    return static_cast<T&>(*f.find(name, index));
}

}  // namespace

// The controls are created in the base constructor because the reference members of a derived form
// are bound right after it and need something to refer to.
described_form::described_form(const form_desc& desc) : form(desc.name) {
    build_form(*this, desc);
}

frmmain_form::frmmain_form()
    : described_form(frmmain_desc()),
      SSTab1(get<tab_control>(*this, "SSTab1")),
      cmd_ok(get<button>(*this, "cmd_ok")),
      cmd_cancel(get<button>(*this, "cmd_cancel")),
      cmd_apply(get<button>(*this, "cmd_apply")),
      tim_clip(get<timer>(*this, "tim_clip")),
      Image1(get<image>(*this, "Image1")),
      Image2(get<image>(*this, "Image2")),
      CMDialog1(get<common_dialog>(*this, "CMDialog1")),
      lst_items(get<list_box>(*this, "lst_items")),
      cmd_add(get<button>(*this, "cmd_add")),
      cmd_delete(get<button>(*this, "cmd_delete")),
      Frame1(get<frame>(*this, "Frame1")),
      txt_caption(get<text_box>(*this, "txt_caption")),
      txt_abbrev(get<text_box>(*this, "txt_abbrev")),
      cmd_save(get<button>(*this, "cmd_save")),
      chk_fields(get<check_box>(*this, "chk_fields")),
      cmd_up(get<button>(*this, "cmd_up")),
      cmd_down(get<button>(*this, "cmd_down")),
      txt_find(get<text_box>(*this, "txt_find")),
      cmd_txt(get<button>(*this, "cmd_txt")),
      txt_text(get<text_box>(*this, "txt_text")),
      chk_wav(get<check_box>(*this, "chk_wav")),
      txt_wavfile(get<text_box>(*this, "txt_wavfile")),
      cmd_wav(get<button>(*this, "cmd_wav")),
      cmd_play(get<button>(*this, "cmd_play")),
      chk_value(get<check_box>(*this, "chk_value")),
      chk_typeit(get<check_box>(*this, "chk_typeit")),
      cmd_text(get<button>(*this, "cmd_text")),
      chk_hotkey(get<check_box>(*this, "chk_hotkey")),
      txt_hotkey(get<text_box>(*this, "txt_hotkey")),
      chk_whole(get<check_box>(*this, "chk_whole")),
      cmd_export(get<button>(*this, "cmd_export")),
      cmd_import(get<button>(*this, "cmd_import")),
      chk_expand(get<check_box>(*this, "chk_expand")),
      txt_exclude(get<text_box>(*this, "txt_exclude")),
      chk_paste(get<check_box>(*this, "chk_paste")),
      txt_paste_min(get<text_box>(*this, "txt_paste_min")),
      txt_team(get<text_box>(*this, "txt_team")),
      cmd_team(get<button>(*this, "cmd_team")),
      mnu_current(get<menu_entry>(*this, "mnu_current")),
      mnu_about(get<menu_entry>(*this, "mnu_about")),
      mnu_settings(get<menu_entry>(*this, "mnu_settings")),
      mnu_exit(get<menu_entry>(*this, "mnu_exit")),
      mnu_date(get<menu_entry>(*this, "mnu_date")),
      mnu_sdate(get<menu_entry>(*this, "mnu_sdate")),
      mnu_team_sep(create<menu_entry>("mnu_team_sep")),
      mnu_team_more(create<menu_entry>("mnu_team_more")),
      tim_team(create<timer>("tim_team")) {
    for (int i = 0; i < 2; ++i)
        opt_ldate.add(i, &get<option_button>(*this, "opt_ldate", i));
    for (int i = 0; i < 6; ++i)
        opt_sdate.add(i, &get<option_button>(*this, "opt_sdate", i));
    for (int i = 0; i < 2; ++i)
        opt_trigger.add(i, &get<option_button>(*this, "opt_trigger", i));
    mnu_items.add(0, &get<menu_entry>(*this, "mnu_items", 0));
    tim_clip.interval = 10;
    txt_caption.max_length = 200;
    txt_abbrev.max_length = 200;
    txt_text.multi_line = true;
    SSTab1.tabs = {"Items/Caption", "Items Text", "Settings", "Date", "Keyboard"};
    txt_hotkey.hotkey_field = true;
    mnu_about.is_default = true;
    mnu_team_sep.place(&mnu_current, -1, -1);
    mnu_team_sep.set_caption("-");
    mnu_team_sep.set_visible(false);
    mnu_team_more.place(&mnu_current, -1, -1);
    mnu_team_more.literal_caption = true;
    mnu_team_more.set_visible(false);
    tim_team.interval = team_settle_ms;
}

// Safe to repeat for an index: the first call creates the entry under mnu_current, later ones
// return that same entry, and the callback runs only on creation.
menu_entry& frmmain_form::load_menu_item(int index) {
    if (!mnu_items.exists(index)) {
        menu_entry& m = create<menu_entry>("mnu_items", index);
        m.place(&mnu_current, -1, -1);
        // Registered before the callback runs, so a handler that looks the index up in mnu_items
        // already finds the entry.
        mnu_items.add(index, &m);
        if (on_menu_item_loaded)
            on_menu_item_loaded(m);
    }
    return mnu_items(index);
}

// A team caption is shown as it is written: "-" there is a snippet, not a separator.
menu_entry& frmmain_form::load_team_item(int index) {
    // Team entries have their own array and numbering, so team index 0 and snippet index 0 can
    // exist side by side. No callback runs for them here.
    if (!mnu_team.exists(index)) {
        menu_entry& m = create<menu_entry>("mnu_team", index);
        m.place(&mnu_current, -1, -1);
        m.literal_caption = true;
        mnu_team.add(index, &m);
    }
    return mnu_team(index);
}

std::vector<menu_entry*> frmmain_form::popup_entries() const {
    std::vector<menu_entry*> out;
    for (const auto& c : controls()) {
        if (c->kind() == control_kind::menu_entry && c->parent() == &mnu_current &&
            c->name() != "mnu_items" && c->name() != "mnu_team" && c.get() != &mnu_team_sep &&
            c.get() != &mnu_team_more)
            out.push_back(static_cast<menu_entry*>(c.get()));
    }
    for (const auto& [index, entry] : mnu_items.items())
        out.push_back(entry);
    out.push_back(&mnu_team_sep);
    for (const auto& [index, entry] : mnu_team.items())
        out.push_back(entry);
    out.push_back(&mnu_team_more);
    return out;
}

about_form::about_form()
    : described_form(about_desc()),
      picIcon(get<image>(*this, "picIcon")),
      lbltxt(get<label>(*this, "lbltxt", 0)),
      Text1(get<text_box>(*this, "Text1")),
      cmdOk(get<button>(*this, "cmdOk")) {
    lbltxt.bold = true;
    cmdOk.is_default = true;
    Text1.read_only_look = true;
    dialog_border = true;
}

// A small window of its own at the pointer, without a taskbar button.
picker_form::picker_form()
    : described_form(picker_desc()),
      txt_search(get<text_box>(*this, "txt_search")),
      lst_picker(get<list_box>(*this, "lst_picker")) {
    txt_search.max_length = 200;
    at_pointer = true;
    dialog_border = true;
}

// A small window of its own at the pointer, like the picker.
fill_form::fill_form() : described_form(fill_desc()) {
    for (int i = 0; i < fill_rows; ++i) {
        lbl_field.add(i, &get<label>(*this, "lbl_field", i));
        txt_field.add(i, &get<text_box>(*this, "txt_field", i));
        lst_field.add(i, &get<list_box>(*this, "lst_field", i));
        txt_field(i).max_length = 1000;
        txt_field(i).select_on_focus = true;
    }
    at_pointer = true;
    dialog_border = true;
}

program::program(platform& p)
    : clip(p.clip()),
      desk(p.desk()),
      keyboard(p.keyboard()),
      ui(p.ui()),
      sys(p.sys()),
      store(p.store()) {}

}  // namespace pastrel
