#include <gtest/gtest.h>

#include "app/startup.h"
#include "exchange/transfer.h"
#include "fixture.h"
#include "sent_keys.h"
#include "forms/msgbox.h"
#include "forms/text.h"
#include "settings/settings.h"
#include "store/items.h"
#include "tray/deliver.h"
#include "tray/expander.h"
#include "tray/menu.h"

namespace pastrel {

namespace {

// The id is used again as a literal: program_names[42] names the programs behind this window, so
// the two must change together.
const window_handle editor{42};
const std::string wav = "c:\\windows\\ding.wav";

// Feeds a script through the platform's watcher report: '\b' Backspace, '\x01' a click,
// '\x02' another window in front, anything else a typed character.
void type_keys(platform& plat, const std::u32string& script) {
    for (char32_t c : script) {
        if (c == U'\x02') {
            plat.desk().on_foreground_changed();
            continue;
        }
        raw_key k{raw_key::type::character, c};
        if (c == U'\b')
            k = {raw_key::type::backspace};
        else if (c == U'\x01')
            k = {raw_key::type::click};
        plat.keyboard().on_typed(k);
    }
}

// Four snippets with abbreviations, the sound on, expansion on unless `options` say
// otherwise; the editor is in front.
void start(headless_platform& plat, program& prog, const seed_values& options = {}) {
    seed_values all{{"chk_expand", "1"}, {"chk_wav", "1"}, {"wavfile", wav}};
    all.insert(all.end(), options.begin(), options.end());
    seed_store(plat.store(),
               {{"Signature", "Best regards,\r\nAnna"},
                {"Short", "S!"},
                {"Greeting", "Grüße\tdir"},
                {"Empty", ""},
                {"Plain", "no abbreviation"}},
               all);
    const char* abbreviations[] = {";sig", ";s", "§ä", ";e"};
    for (int i = 0; i < 4; ++i)
        write_value(plat.store(), item_key(i), "Abbreviation", abbreviations[i]);
    ASSERT_TRUE(frmmain_load(prog));
    plat.foreground = editor;
    plat.set_clipboard("what the user copied");
}

// SetUp gives a test a loaded program. After restart the store is empty and nothing is loaded, so
// start has to be called again before typing.
class expander_test : public program_test {
  protected:
    void SetUp() override { start(*plat, *prog); }
    void type(const std::u32string& script) { type_keys(*plat, script); }
    std::vector<item_rec> stored_items() { return read_stored_items(store(), 10); }
};

bool same(const std::vector<item_rec>& a, const std::vector<item_rec>& b) {
    // The form of equal with both ends also compares the lengths, so a row added or lost counts as
    // a difference.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.caption == y.caption && x.text == y.text && x.abbreviation == y.abbreviation;
    });
}

TEST_F(expander_test, typed_keys_become_the_snippet_in_the_window_in_front) {
    const std::string sig = "Best regards,\nAnna";
    struct {
        const char* what;
        bool immediate;
        std::u32string script;
        std::string sent;
        std::size_t expansions;
    } cases[] = {
        {"after a word, the space kept", false, U";sig ", "\b\b\b\b\b" + sig + " ", 1},
        {"after a word, Enter and a full stop kept", false, U";sig\n;sig.",
         "\b\b\b\b\b" + sig + "\n\b\b\b\b\b" + sig + ".", 2},
        {"not before the word ends", false, U";sig", "", 0},
        {"at once", true, U"§ä", "\b\bGrüße\tdir", 1},
        {"at once, the shorter of two", true, U";sig", "\b\bS!", 1},
        {"at once, again after a snippet that ends in punctuation", true, U";s;s", "\b\bS!\b\bS!",
         2},
        {"at once, not again inside the word a snippet ended", true, U"§ä§ä", "\b\bGrüße\tdir", 1},
        {"both of two that share a start", false, U";s ;sig ", "\b\b\bS! \b\b\b\b\b" + sig + " ",
         2},
        {"Backspace in the middle", false, U";sx\big ", "\b\b\b\b\b" + sig + " ", 1},
        {"Backspace that breaks it", false, U";sig\b ", "", 0},
        {"a reset in between", false, U";s\x01ig ", "", 0},
        {"another window in between", false, U";si\x02g ", "", 0},
        {"another window before it", false, U"ab\x02;sig ", "\b\b\b\b\b" + sig + " ", 1},
        {"not inside a word", false, U"x;sig ", "", 0},
        {"case-sensitive", false, U";SIG ", "", 0},
        {"non-ASCII", false, U"§ä ", "\b\b\bGrüße\tdir ", 1},
        {"an empty snippet erases nothing", false, U";e ", "", 0},
    };
    for (const auto& c : cases) {
        restart();
        start(*plat, *prog);
        prog->frmmain.opt_trigger(c.immediate ? 1 : 0).set_value(true);
        type(c.script);
        EXPECT_EQ(render(plat->typed), c.sent) << c.what;
        // The sound after each expansion; the clipboard is left alone.
        EXPECT_EQ(plat->sounds.size(), c.expansions) << c.what;
        EXPECT_EQ(plat->clipboard(), "what the user copied") << c.what;
        EXPECT_TRUE(plat->messages.empty()) << c.what;
    }
}

TEST_F(expander_test, nothing_expands_where_typing_must_not_go) {
    struct {
        const char* what;
        // Runs after start, so what it sets replaces the editor in front or the list of excluded
        // programs that the load left.
        std::function<void(headless_platform&, program&)> arrange;
        bool expands;
    } cases[] = {
        {"an ordinary editor", [](headless_platform&, program&) {}, true},
        {"a password box", [](headless_platform& pl, program&) { pl.password_focus = true; },
         false},
        {"the program's own window",
         [](headless_platform& pl, program&) { pl.shell_windows.insert(editor.id); }, false},
        {"the desktop", [](headless_platform& pl, program&) { pl.foreground = pl.desktop; }, false},
        {"no window known", [](headless_platform& pl, program&) { pl.foreground = {}; }, false},
        {"a listed password manager, in other letters",
         [](headless_platform& pl, program&) {
             // A window can have several names, and one match is enough to block it: "editor" is
             // not what stops the expansion here.
             pl.program_names[42] = {"editor", "KeePassXC"};
         },
         false},
        {"a program whose name starts with a listed one and a hyphen",
         [](headless_platform& pl, program&) { pl.program_names[42] = {"pinentry-gtk-2"}; }, false},
        {"a program that only starts like a listed one",
         [](headless_platform& pl, program&) { pl.program_names[42] = {"keepassxcfoo"}; }, true},
        {"a program the user added to the list",
         [](headless_platform& pl, program& pr) {
             pl.program_names[42] = {"gedit"};
             // The extra spaces and the capitals are deliberate: the entry must still match
             // "gedit".
             pr.frmmain.txt_exclude.set_text(pr.frmmain.txt_exclude.text() + ",  GEdit ");
         },
         false},
        {"a listed program the user took off the list",
         [](headless_platform& pl, program& pr) {
             pl.program_names[42] = {"keepassxc"};
             // This replaces the whole list, so keepassxc is no longer on it and expansion is
             // allowed.
             pr.frmmain.txt_exclude.set_text("bitwarden");
         },
         true},
    };
    for (const auto& c : cases) {
        restart();
        start(*plat, *prog);
        c.arrange(*plat, *prog);
        // The closing space completes the word, so the decision about the window is reached in
        // each case.
        type(U";sig ");
        EXPECT_EQ(!plat->typed.empty(), c.expands) << c.what;
        EXPECT_EQ(plat->sounds.size(), c.expands ? 1u : 0u) << c.what;
        // What was typed is forgotten either way.
        EXPECT_TRUE(prog->state.matcher.kept().empty()) << c.what;
    }
}

TEST_F(expander_test, the_watcher_runs_only_while_expansion_is_on_and_applied) {
    EXPECT_TRUE(plat->watching);
    frmmain_form& f = prog->frmmain;
    f.chk_expand.set_value(0);
    EXPECT_TRUE(plat->watching);  // until the change is applied
    f.cmd_apply.click();
    EXPECT_FALSE(plat->watching);
    // type_keys reports keys whatever plat->watching says, so this also shows that a report
    // arriving while expansion is off has no effect.
    type(U";sig ");
    EXPECT_TRUE(plat->typed.empty());
    f.chk_expand.set_value(1);
    f.cmd_ok.click();  // No at the question: the box is in force all the same
    EXPECT_TRUE(plat->watching);
    mnu_exit_click(*prog);
    EXPECT_FALSE(plat->watching);

    restart();
    // The watcher must stay off from the load on, not just after a click on Apply.
    start(*plat, *prog, {{"chk_expand", "0"}});
    EXPECT_FALSE(plat->watching);
    type(U";sig ");
    EXPECT_TRUE(plat->typed.empty());
}

TEST_F(expander_test, a_watcher_that_cannot_start_is_reported_once) {
    restart();
    // Set between restart and start because the load inside start already tries to start the
    // watcher.
    plat->refuse_watch = true;
    start(*plat, *prog);
    ASSERT_EQ(plat->messages.size(), 1u);
    EXPECT_EQ(plat->messages[0].prompt, watch_failed_message);
    EXPECT_EQ(plat->messages[0].title, "Varnock Pastrel");
    EXPECT_FALSE(plat->watching);
    // The refusal still holds here, and the count must stay at one: the failure is not reported a
    // second time.
    prog->frmmain.cmd_apply.click();
    EXPECT_EQ(plat->messages.size(), 1u);
    plat->refuse_watch = false;
    // With the refusal lifted, OK is enough to start the watcher, with no new load.
    prog->frmmain.cmd_ok.click();
    EXPECT_TRUE(plat->watching);
    type(U";sig ");
    EXPECT_FALSE(plat->typed.empty());
}

TEST_F(expander_test, keys_the_window_refuses_go_to_the_clipboard_with_the_type_it_message) {
    plat->refuse_keys = true;
    type(U";s ");
    EXPECT_EQ(plat->clipboard(), "S!");
    EXPECT_TRUE(plat->clip().is_own());
    ASSERT_EQ(plat->messages.size(), 1u);
    EXPECT_EQ(plat->messages[0].prompt, refused_message);
    EXPECT_EQ(plat->sounds.size(), 1u);

    // With the clipboard busy as well, the user hears that nothing was delivered.
    plat->refuse_clipboard = true;
    type(U";s ");
    ASSERT_EQ(plat->messages.size(), 2u);
    EXPECT_EQ(plat->messages[1].prompt, clipboard_busy_message);
    EXPECT_EQ(plat->sounds.size(), 1u);
}

// A backend that reports the program's own keys back, as a careless watcher would.
class echoing_platform : public headless_platform {
  public:
    using headless_platform::headless_platform;
    pastrel::desktop& desk() override { return echoing_desk_; }

  private:
    struct echoing : headless_desktop {
        echoing_platform& ep;
        explicit echoing(echoing_platform& p) : headless_desktop(p), ep(p) {}
        bool send_keys(const std::vector<key_action>& keys) override {
            bool ok = headless_desktop::send_keys(keys);
            for (const key_action& k : keys) {
                if (k.what == key_action::type::character)
                    ep.keyboard().on_typed({raw_key::type::character, k.ch});
            }
            return ok;
        }
    } echoing_desk_{*this};
};

TEST(expander_echo_test, the_programs_own_keys_are_not_watched) {
    // Short's text holds an abbreviation of its own and a boundary after it: neither the
    // expansion nor Type It may expand it again.
    for (bool by_menu : {false, true}) {
        // Declared before the program, which is built on it, so that it is destroyed after the
        // program.
        echoing_platform plat(make_test_store());
        program prog(plat);
        start(plat, prog, {{"chk_typeit", "1"}});
        // Written after the load, so both ways of sending have to pick up the new text of item 1,
        // whose abbreviation is still ";s".
        write_value(plat.store(), item_key(1), "Text", ";sig ");
        if (by_menu) {
            fill_menu(prog);
            // Type It needs a window to send to, and no real menu was opened over the editor to
            // record one.
            prog.state.last_window = editor;
            mnu_items_click(prog, 1);
        } else {
            type_keys(plat, U";s ");
        }
        // The expansion ends in two spaces, one from the text and one typed by the user. Had the
        // echo been matched, Signature's text would follow.
        EXPECT_EQ(render(plat.typed), by_menu ? ";sig " : "\b\b\b;sig  ") << by_menu;
    }
}

TEST_F(expander_test, the_engine_sees_every_change_of_the_store) {
    frmmain_form& f = prog->frmmain;
    // Saved on the settings screen.
    f.lst_items.set_list_index(4);
    f.txt_abbrev.set_text(";p");
    f.cmd_save.click();
    type(U";p ");
    EXPECT_EQ(render(plat->typed), "\b\b\bno abbreviation ");

    // Deleted.
    plat->typed.clear();
    f.lst_items.set_list_index(0);
    f.cmd_delete.click();
    type(U";sig ");
    EXPECT_TRUE(plat->typed.empty());

    // Imported.
    plat->typed.clear();
    // Goes straight to the store without touching the form, so the matcher has to notice the
    // change by itself.
    ASSERT_TRUE(import_snippets(store(), {{"Imported", "from a file", ";i"}}).ok);
    type(U";i ");
    EXPECT_EQ(render(plat->typed), "\b\b\bfrom a file ");

    // Written by another program.
    std::unique_ptr<store_backend> other = open_test_store_again(store());
    write_value(*other, item_key(1), "Abbreviation", ";x");
    type(U";x ");
    // Checks just that something was sent, since the point is that ";x" became known, not which
    // text index 1 holds after the steps above.
    EXPECT_FALSE(plat->typed.empty());
}

TEST_F(expander_test, a_row_shows_its_abbreviation_and_an_edit_of_it_can_be_saved) {
    frmmain_form& f = prog->frmmain;
    f.lst_items.set_list_index(0);
    EXPECT_EQ(f.txt_abbrev.text(), ";sig");
    EXPECT_FALSE(f.cmd_save.enabled());
    f.txt_abbrev.set_text(";sg");
    EXPECT_TRUE(f.cmd_save.enabled());
    EXPECT_TRUE(f.cmd_txt.enabled());
    // An abbreviation belongs to a row and is saved with it, so editing one must not count as a
    // changed option.
    EXPECT_FALSE(f.cmd_apply.enabled());
    f.lst_items.set_list_index(4);
    EXPECT_EQ(f.txt_abbrev.text(), "");
    f.cmd_add.click();
    // The five seeded rows are 0 to 4, so the added one is 5. It must not show an abbreviation
    // left from another row.
    f.lst_items.set_list_index(5);
    EXPECT_EQ(f.txt_abbrev.text(), "");
}

TEST_F(expander_test, save_refuses_an_abbreviation_that_cannot_be_used) {
    // Spaces at the ends are cut before the checks, so " ;sig " on row 1 clashes with row 0, while
    // ";SIG" differs in case and passes. A row does not clash with itself. 32 characters pass and
    // 33 do not. An empty box removes the abbreviation, but one of spaces alone is refused.
    struct {
        int row;
        std::string typed;
        std::string message;  // a part of it; empty: saved, as `kept`
        std::string kept;
    } cases[] = {
        {1, " ;sig ", "\"Signature\" already has the abbreviation \";sig\"", ""},
        {1, std::string(33, 'x'), "at most 32 characters", ""},
        {1, "a\r\nb", "line break", ""},
        {1, "  ;ok  ", "", ";ok"},
        {1, ";SIG", "", ";SIG"},
        {0, ";sig", "", ";sig"},
        {0, "   ", "at least one character other than a space", ""},
        {0, "", "", ""},
        {4, std::string(32, 'x'), "", std::string(32, 'x')},
    };
    for (const auto& c : cases) {
        restart();
        start(*plat, *prog);
        frmmain_form& f = prog->frmmain;
        std::vector<item_rec> before = stored_items();
        f.lst_items.set_list_index(c.row);
        // Changed along with the abbreviation to show that a save is all or nothing: a refusal
        // must leave the old caption in the store too.
        f.txt_caption.set_text("Changed");
        f.txt_abbrev.set_text(c.typed);
        f.cmd_save.click();
        if (c.message.empty()) {
            EXPECT_TRUE(plat->messages.empty()) << c.typed;
            EXPECT_EQ(read_item(store(), c.row).abbreviation, c.kept) << c.typed;
            EXPECT_EQ(read_item(store(), c.row).caption, "Changed") << c.typed;
            EXPECT_EQ(f.txt_abbrev.text(), c.kept) << c.typed;
            continue;
        }
        ASSERT_EQ(plat->messages.size(), 1u) << c.typed;
        EXPECT_NE(plat->messages[0].prompt.find(c.message), std::string::npos)
            << plat->messages[0].prompt;
        EXPECT_EQ(plat->messages[0].title, "Varnock Pastrel");
        EXPECT_TRUE(same(stored_items(), before)) << c.typed;
    }
}

}  // namespace

}  // namespace pastrel
