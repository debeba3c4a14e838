#include <gtest/gtest.h>

#include "app/startup.h"
#include "fixture.h"
#include "picker/hotkey.h"
#include "settings/settings.h"
#include "tray/deliver.h"
#include "tray/picker_window.h"
#include "typing/typing.h"

namespace pastrel {

namespace {

const window_handle editor{42};

class picker_window_test : public program_test {
  protected:
    // Starts on the snippets with Type It as given and the editor in front.
    void start(const char* typeit, const char* mon = "0") {
        // The "-" entry is a separator and holds a place among the stored items, but the picker
        // does not list it.
        seed_store(store(),
                   {{"Signature", "Kind regards,\r\nAlex"},
                    {"-", "-"},
                    {"Invoice reminder", "Dear customer, your invoice"},
                    {"Address", "1 Main Street"}},
                   {{"chk_typeit", typeit}, {"mon", mon}});
        ASSERT_TRUE(frmmain_load(*prog));
        // Must be set before a test calls on_hotkey, because the window in front at that moment
        // becomes the target.
        plat->foreground = editor;
    }
    // Replaces the whole search text, so a second call starts a new search and does not extend the
    // last one.
    void type(const std::string& text) { prog->frmpicker.txt_search.set_text(text); }
    bool key(special_key k) { return prog->frmpicker.txt_search.on_special_key(k); }
    std::vector<std::string> shown() const { return prog->frmpicker.lst_picker.rows(); }
};

TEST_F(picker_window_test, the_hotkey_opens_every_snippet_and_the_dates_and_typing_narrows_them) {
    start("1");
    ASSERT_TRUE(plat->desk().on_hotkey);
    plat->desk().on_hotkey();
    picker_form& w = prog->frmpicker;
    EXPECT_TRUE(w.visible());
    EXPECT_FALSE(prog->frmmain.tim_clip.enabled());
    EXPECT_EQ(shown(), (std::vector<std::string>{"Signature", "Invoice reminder", "Address",
                                                 "Long Date : Friday, March 14 1997",
                                                 "Short Date : 3/14/97"}));
    EXPECT_EQ(w.lst_picker.details()[0], "Kind regards, Alex");
    EXPECT_EQ(w.lst_picker.list_index(), 0);

    type("rem");
    EXPECT_EQ(shown(), (std::vector<std::string>{"Invoice reminder"}));
    type("main");
    EXPECT_EQ(shown(), (std::vector<std::string>{"Address"}));
    type("a");
    EXPECT_EQ(shown().front(), "Address");  // the caption's start comes first
    key(special_key::down);
    EXPECT_EQ(w.lst_picker.list_index(), 1);
}

TEST_F(picker_window_test, enter_types_the_snippet_into_the_window_that_was_in_front) {
    start("1", "1");
    plat->desk().on_hotkey();
    // The picker itself is in front while it is open; the editor stays the target.
    plat->foreground = window_handle{7};
    plat->shell_windows.insert(7);
    type("invoice");
    EXPECT_TRUE(key(special_key::enter));
    EXPECT_FALSE(prog->frmpicker.visible());
    ASSERT_FALSE(plat->brought_to_front.empty());
    EXPECT_EQ(plat->brought_to_front.back(), editor);
    EXPECT_EQ(plat->typed, text_to_keys("Dear customer, your invoice"));
    EXPECT_TRUE(prog->frmmain.tim_clip.enabled());  // back on: Monitor and Type It are checked
}

// The editor is closed while the picker is open: nothing is typed into whatever window
// the system puts in front instead; the snippet waits on the clipboard, and the user is told.
TEST_F(picker_window_test, a_target_closed_while_the_picker_is_open_gets_the_clipboard) {
    start("1");
    plat->desk().on_hotkey();
    plat->closed_windows.insert(editor.id);
    plat->foreground = window_handle{43};
    type("address");
    EXPECT_TRUE(key(special_key::enter));
    EXPECT_TRUE(plat->typed.empty());
    EXPECT_TRUE(plat->brought_to_front.empty());
    EXPECT_EQ(plat->clipboard(), "1 Main Street");
    ASSERT_EQ(plat->messages.size(), 1u);
    EXPECT_EQ(plat->messages[0].prompt, window_gone_message);
}

TEST_F(picker_window_test, a_date_a_double_click_and_the_clipboard_deliver_as_the_menu_does) {
    start("0");
    plat->desk().on_hotkey();
    type("short date");
    key(special_key::enter);
    EXPECT_EQ(plat->clipboard(), "3/14/97");
    EXPECT_TRUE(plat->typed.empty());

    plat->desk().on_hotkey();
    prog->frmpicker.lst_picker.set_list_index(2);
    prog->frmpicker.lst_picker.dbl_click();
    EXPECT_EQ(plat->clipboard(), "1 Main Street");
    EXPECT_FALSE(prog->frmmain.tim_clip.enabled());  // neither Monitor nor Type It is on
}

TEST_F(picker_window_test, escape_a_click_elsewhere_or_no_match_deliver_nothing) {
    start("1", "1");
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        plat->desk().on_hotkey();
        if (way == 0) {
            key(special_key::escape);
        } else if (way == 1) {
            prog->frmpicker.deactivate();
        } else {
            type("nothing like it");
            EXPECT_TRUE(shown().empty());
            key(special_key::enter);
            EXPECT_TRUE(prog->frmpicker.visible());
            key(special_key::escape);
        }
        EXPECT_FALSE(prog->frmpicker.visible());
        EXPECT_TRUE(plat->typed.empty());
        EXPECT_TRUE(plat->brought_to_front.empty());
        EXPECT_TRUE(prog->frmmain.tim_clip.enabled());
    }
}

TEST_F(picker_window_test, the_hotkey_is_on_by_default_and_follows_the_keyboard_tab) {
    start("0");
    ASSERT_TRUE(plat->listening);
    EXPECT_EQ(hotkey_text(*plat->listening), "Ctrl+Shift+Insert");
    // Nothing new is written at start, so an earlier version's store stays as it was.
    EXPECT_EQ(stored(program_key, "chk_hotkey"), "<missing>");
    EXPECT_EQ(stored(program_key, "hotkey"), "<missing>");

    frmmain_form& f = prog->frmmain;
    // An edit on the form takes effect at once, before Apply; the store is checked only after the
    // click on Apply.
    f.txt_hotkey.set_text("Ctrl+Alt+Shift+F9");
    EXPECT_EQ(hotkey_text(*plat->listening), "Ctrl+Alt+Shift+F9");
    EXPECT_TRUE(f.cmd_apply.enabled());
    f.chk_hotkey.set_value(0);
    EXPECT_FALSE(plat->listening);
    f.cmd_apply.click();
    // Both values are written, so the combination survives while the hotkey is switched off.
    EXPECT_EQ(stored(program_key, "chk_hotkey"), "0");
    EXPECT_EQ(stored(program_key, "hotkey"), "Ctrl+Alt+Shift+F9");
}

TEST_F(picker_window_test, a_hotkey_another_program_holds_is_reported_once_and_the_program_runs) {
    plat->taken_hotkeys.push_back(*parse_hotkey(default_hotkey));
    start("0");
    // Told once the event loop runs, after the icon is in the tray.
    EXPECT_TRUE(plat->messages.empty());
    EXPECT_EQ(plat->run_posted(), 1);
    ASSERT_EQ(plat->messages.size(), 1u);
    EXPECT_NE(plat->messages[0].prompt.find("Ctrl+Shift+Insert"), std::string::npos);
    EXPECT_NE(plat->messages[0].prompt.find("Keyboard tab"), std::string::npos);
    EXPECT_GE(plat->messages[0].tray_calls_before, 1u);  // the icon is there already
    EXPECT_FALSE(plat->listening);
    // Reloading the settings does not ask again; another key works at once.
    prog->frmmain.lst_items.clear();
    check_settings(*prog, prog->frmmain.lst_items);
    EXPECT_EQ(plat->messages.size(), 1u);
    prog->frmmain.txt_hotkey.set_text("Win+F8");
    ASSERT_TRUE(plat->listening);
    EXPECT_EQ(hotkey_text(*plat->listening), "Win+F8");
}

// The other program lets the key go: the same combination entered again in the field, or
// Apply, takes it, without a word.
TEST_F(picker_window_test, a_hotkey_let_go_is_taken_when_entered_again_or_on_apply) {
    for (bool by_apply : {false, true}) {
        SCOPED_TRACE(by_apply ? "Apply" : "entered again");
        restart();
        plat->taken_hotkeys.push_back(*parse_hotkey(default_hotkey));
        start("0");
        plat->run_posted();
        ASSERT_FALSE(plat->listening);
        plat->taken_hotkeys.clear();
        frmmain_form& f = prog->frmmain;
        if (by_apply) {
            f.chk_typeit.set_value(1);  // any change, so that Apply is there to press
            f.cmd_apply.click();
        } else {
            f.txt_hotkey.enter_text("Ctrl+Shift+Insert");
            EXPECT_TRUE(f.cmd_apply.enabled());
        }
        ASSERT_TRUE(plat->listening);
        EXPECT_EQ(hotkey_text(*plat->listening), "Ctrl+Shift+Insert");
        EXPECT_EQ(plat->messages.size(), 1u);
    }
}

// An emptied field is no hotkey, as the check box off is: at once, once applied, and after
// a restart; the field, the key listened for and the store agree.
TEST_F(picker_window_test, an_emptied_hotkey_field_switches_the_hotkey_off) {
    start("0");
    frmmain_form& f = prog->frmmain;
    ASSERT_TRUE(plat->listening);
    f.txt_hotkey.enter_text("");
    EXPECT_FALSE(plat->listening);
    EXPECT_TRUE(f.cmd_apply.enabled());
    f.cmd_apply.click();
    EXPECT_EQ(stored(program_key, "hotkey"), "");
    EXPECT_EQ(f.txt_hotkey.text(), "");
    EXPECT_FALSE(plat->listening);
    // Started again on the same store.
    prog.reset();
    plat->listening.reset();
    prog = std::make_unique<program>(*plat);
    ASSERT_TRUE(frmmain_load(*prog));
    plat->run_posted();
    EXPECT_EQ(prog->frmmain.txt_hotkey.text(), "");
    EXPECT_FALSE(plat->listening);
    EXPECT_TRUE(plat->messages.empty());
}

TEST_F(picker_window_test, stored_hotkey_values_of_every_kind_load_safely) {
    // A nullptr stands for a value that is not in the store. An unreadable switch such as "x"
    // counts as on, and a combination that does not parse gives way to the default. A valid key is
    // shown in its standard spelling even when the switch is "0" and nothing is listening.
    struct {
        const char* on;
        const char* key;
        bool listening;
        const char* shown;
    } cases[] = {
        {nullptr, nullptr, true, "Ctrl+Shift+Insert"},
        {"1", "ctrl+alt+p", true, "Ctrl+Alt+P"},
        {"0", "Ctrl+Alt+P", false, "Ctrl+Alt+P"},
        {"x", "Shift+A", true, "Ctrl+Shift+Insert"},  // damaged: the defaults
        {"1", "Ctrl+Nonsense", true, "Ctrl+Shift+Insert"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.on ? c.on : "-") + " " + (c.key ? c.key : "-"));
        restart();
        seed_values values;
        // A null entry is left out altogether, because a missing value is a different case from a
        // stored empty one.
        if (c.on)
            values.emplace_back("chk_hotkey", c.on);
        if (c.key)
            values.emplace_back("hotkey", c.key);
        seed_store(store(), {{"A", "a"}}, values);
        ASSERT_TRUE(frmmain_load(*prog));
        EXPECT_EQ(static_cast<bool>(plat->listening), c.listening);
        EXPECT_EQ(prog->frmmain.txt_hotkey.text(), c.shown);
        // Loading must not count as an edit, even where a damaged value was replaced by the
        // default.
        EXPECT_FALSE(prog->frmmain.cmd_apply.enabled());
    }
}

TEST(hotkey_test, combinations_parse_in_any_case_and_need_a_modifier) {
    // Accepted texts come back in one spelling: modifiers in a fixed order, letters in upper case,
    // and other names such as ins, Super and PgDn turned into the standard ones. Shift alone is
    // not enough of a modifier, and a missing key, an unknown modifier, F0 and F25 are refused.
    struct {
        const char* text;
        const char* parsed;  // nullptr: refused
    } cases[] = {
        {"Ctrl+Shift+Insert", "Ctrl+Shift+Insert"},
        {"shift + ctrl + ins", "Ctrl+Shift+Insert"},
        {"Alt+space", "Alt+Space"},
        {"Win+v", "Win+V"},
        {"Super+F12", "Win+F12"},
        {"Ctrl+;", "Ctrl+;"},
        {"Ctrl+PgDn", "Ctrl+PageDown"},
        {"Shift+A", nullptr},
        {"A", nullptr},
        {"Ctrl+", nullptr},
        {"Ctrl+F25", nullptr},
        {"Ctrl+F0", nullptr},
        {"Hyper+A", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        std::optional<hotkey> h = parse_hotkey(c.text);
        if (c.parsed) {
            // Must hold before the next line reads the value, since an empty optional may not be
            // dereferenced.
            ASSERT_TRUE(h) << c.text;
            EXPECT_EQ(hotkey_text(*h), c.parsed) << c.text;
        } else {
            EXPECT_FALSE(h) << c.text;
        }
    }
}

}  // namespace

}  // namespace pastrel
