#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exchange/team_list.h"
#include "expand/abbreviation.h"
#include "fields/fill.h"
#include "forms/control.h"
#include "picker/picker.h"
#include "roles/platform.h"
#include "state/form_desc.h"
#include "store/items.h"

namespace pastrel {

// The tray icon's record as the program fills it.
struct tray_rec {
    tray_picture icon = tray_picture::normal;
    std::string tip;
};

// A window built from its description, before its members take references into it.
struct described_form : form {
    explicit described_form(const form_desc& desc);
};

// The settings screen, which is also the hidden owner of the tray icon, menu and timer.
struct frmmain_form : described_form {
    frmmain_form();
    tab_control& SSTab1;
    button& cmd_ok;
    button& cmd_cancel;
    button& cmd_apply;
    timer& tim_clip;
    image& Image1;
    image& Image2;
    common_dialog& CMDialog1;
    list_box& lst_items;
    button& cmd_add;
    button& cmd_delete;
    frame& Frame1;
    text_box& txt_caption;
    text_box& txt_abbrev;
    button& cmd_save;
    check_box& chk_fields;  // the text is a template: its fields are filled on delivery
    button& cmd_up;
    button& cmd_down;
    text_box& txt_find;  // narrows lst_items to the snippets that match what it holds
    button& cmd_txt;
    text_box& txt_text;
    check_box& chk_wav;
    text_box& txt_wavfile;
    button& cmd_wav;
    button& cmd_play;
    check_box& chk_value;
    check_box& chk_typeit;
    button& cmd_text;
    check_box& chk_hotkey;
    text_box& txt_hotkey;
    check_box& chk_whole;
    button& cmd_export;
    button& cmd_import;
    check_box& chk_expand;
    control_array<option_button> opt_trigger;  // 0: after a word, 1: at once
    text_box& txt_exclude;
    check_box& chk_paste;
    text_box& txt_paste_min;
    text_box& txt_team;
    button& cmd_team;
    control_array<option_button> opt_ldate;
    control_array<option_button> opt_sdate;
    menu_entry& mnu_current;
    menu_entry& mnu_about;
    menu_entry& mnu_settings;
    menu_entry& mnu_exit;
    menu_entry& mnu_date;
    menu_entry& mnu_sdate;
    // Entries are loaded at run time; a missing index raises error 340.
    control_array<menu_entry> mnu_items;
    menu_entry& load_menu_item(int index);
    // Runs for each entry that load_menu_item creates, so its handler can be connected.
    std::function<void(menu_entry&)> on_menu_item_loaded;
    // The team list's entries after the user's own, under their separator; entry k shows
    // snippet k of the team file.
    menu_entry& mnu_team_sep;
    control_array<menu_entry> mnu_team;
    menu_entry& load_team_item(int index);
    // After the team entries when the file holds more than the menu shows: opens the picker.
    menu_entry& mnu_team_more;
    // Runs once the team file has been left alone for a moment after a change.
    timer& tim_team;
    // The popup's entries in display order, the loaded items by index after the head.
    std::vector<menu_entry*> popup_entries() const;
};

// The snippet picker, opened by the global hotkey.
struct picker_form : described_form {
    picker_form();
    text_box& txt_search;
    list_box& lst_picker;
};

// The fill-in window of a template: one row per input or choice field.
struct fill_form : described_form {
    fill_form();
    control_array<label> lbl_field;
    control_array<text_box> txt_field;
    control_array<list_box> lst_field;  // the choices of a choice field
};

// A template waiting in the fill-in window for its values.
struct fill_request {
    std::string caption;  // the snippet's: the window's title and the key of its kept values
    parsed_template parsed;
    fill_context context;
    std::vector<fill_field> fields;  // those the window shows, in order of appearance
    window_handle target;            // brought back to the front after the window
    // Takes the filled text where it goes; runs only when the user pressed Enter.
    std::function<void(const filled_text&)> send;
};

// The About box.
struct about_form : described_form {
    about_form();
    image& picIcon;
    label& lbltxt;
    text_box& Text1;
    button& cmdOk;
};

// A copy the monitor took that the store has not taken yet.
struct kept_copy {
    std::string text;
    bool whole = false;  // "Keep the whole copied text" was on
};

// The program-wide state, alive for the whole run.
struct program_state {
    int top_index = 0;
    int menu_top = 0;
    std::string ldate;
    std::string sdate;
    // The text last read from the clipboard, and the clipboard content last looked at (its
    // generation), whether its text was read or not.
    std::string last_clip;
    unsigned long clip_generation = 0;
    window_handle last_window;
    int icon_countdown = 0;
    bool clip_primed = false;
    // Copies the store refused (another program held it locked, its disk was full), oldest
    // first: written as soon as the store takes them, and counted in the list's room.
    std::vector<kept_copy> kept_copies;
    // The next try to store them is on its way.
    bool kept_retry_due = false;
    // The timer was switched on: its next tick looks at the clipboard and the window once.
    bool look_due = false;
    std::string tip_text;

    std::vector<item_rec> item_table;
    // The shared snippets of the team file, which are only ever read.
    team_state team;
    // The store's change stamp under the program key when the menu was last built in full;
    // nothing after a build that ended early or changed the store itself.
    std::optional<std::uint64_t> menu_stamp;
    tray_rec tray;
    // The picture the shell shows, while it has the icon.
    tray_picture tray_shown = tray_picture::normal;
    // The program has put its icon up (and takes it down when it ends).
    bool tray_added = false;
    // The shell took the icon: false when it refused the last add.
    bool tray_in_shell = false;
    bool tray_busy = false;
    // A build of the popup ahead of the next click is waiting to run.
    bool popup_prepare_due = false;

    // Store index of each row of lst_items: rows skip the holes of blank captions, so row
    // and index differ once the store has one. Rows added with Add have index -1.
    std::vector<int> row_index;
    // While the find box narrows the list: the store index of every row the last load
    // listed, shown or not, in list order, with the rows' folded captions and texts.
    std::vector<int> listed_index;
    std::unique_ptr<picker_filter> find_filter;
    // A store index that stays shown whatever the find box holds (the item just saved or
    // moved); -1 when none.
    int find_keep = -1;
    // The row whose item the editing boxes still show after a Save, which leaves no row
    // selected; -1 when none. A selection, or a new load of the list, ends it.
    int saved_row = -1;
    // The picker's rows while it is open, each row's source the store index of its snippet,
    // or -1 / -2 for the long / short date.
    std::unique_ptr<picker_list> picker;
    // The window that was in front when the hotkey was pressed: where the picker delivers.
    window_handle picker_target;
    // The user has been told that the hotkey is held by another program, for this key.
    std::string told_hotkey_taken;
    // Start-up has finished: from now on a change of the hotkey settings takes effect.
    bool hotkey_ready = false;
    // The user has been told once that the store does not keep changes.
    bool told_store_unwritable = false;
    // The store refused a change and the user has not been told yet.
    bool store_message_due = false;
    // What start-up has to tell, waiting until the tray host has docked the icon.
    std::vector<std::function<void()>> told_once_docked;
    bool ended = false;

    // Abbreviations. The matcher holds the last few characters typed and nothing else
    // typed is kept anywhere.
    abbreviation_matcher matcher;
    // What the matcher was given, and the store's change stamp when it was read (nothing:
    // read again at the next key).
    std::vector<std::pair<std::string, int>> abbreviations;
    std::optional<std::uint64_t> abbreviations_stamp;
    // The keyboard watcher runs.
    bool watching_keyboard = false;
    // The user has been told that the watcher could not start; cleared once it starts.
    bool told_watch_failed = false;
    // The program is sending keys (an expansion, Type It): what the watcher reports now is
    // its own.
    bool sending_keys = false;

    // The template the fill-in window is open for.
    std::unique_ptr<fill_request> fill;
    // What the user gave each snippet's fields during this run, by caption and field name;
    // only ever kept in memory.
    std::map<std::string, std::map<std::string, std::string>> fill_values;
    // The user has been told that a secret clipboard is left out of templates.
    bool told_secret_clipboard = false;
};

// The whole program: the roles of its platform, its state and its windows.
struct program {
    explicit program(platform& p);
    class clipboard& clip;
    class desktop& desk;
    class keyboard_watch& keyboard;
    class user_interface& ui;
    system_services& sys;
    store_backend& store;
    program_state state;
    frmmain_form frmmain;
    about_form FrmAproposA;
    picker_form frmpicker;
    fill_form frmfill;
};

}  // namespace pastrel
