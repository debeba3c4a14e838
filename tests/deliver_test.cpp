#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/startup.h"
#include "fixture.h"
#include "forms/msgbox.h"
#include "tray/deliver.h"
#include "tray/menu.h"
#include "tray/tray.h"
#include "typing/typing.h"

namespace pastrel {

namespace {

// Records the order in which the program used the desktop during a delivery.
class logging_platform : public headless_platform {
  public:
    using headless_platform::headless_platform;
    // Holds one entry per overridden call, oldest first. Tests compare it whole, so an extra
    // desktop call fails them just as a missing one does.
    std::vector<std::string> log;

    pastrel::clipboard& clip() override { return logged_clip_; }
    pastrel::desktop& desk() override { return logged_desk_; }
    pastrel::user_interface& ui() override { return logged_ui_; }
    system_services& sys() override { return logged_sys_; }

  private:
    struct logged_clipboard : headless_clipboard {
        logging_platform& lp;
        explicit logged_clipboard(logging_platform& p) : headless_clipboard(p), lp(p) {}
        bool set_text(const std::string& text) override {
            bool ok = headless_clipboard::set_text(text);
            lp.log.push_back((ok ? "clipboard " : "clipboard refused ") + text);
            return ok;
        }
    };
    struct logged_desktop : headless_desktop {
        logging_platform& lp;
        explicit logged_desktop(logging_platform& p) : headless_desktop(p), lp(p) {}
        bool bring_to_front(window_handle w) override {
            lp.log.push_back("front " + std::to_string(w.id));
            return headless_desktop::bring_to_front(w);
        }
        bool send_keys(const std::vector<key_action>& keys) override {
            bool ok = headless_desktop::send_keys(keys);
            lp.log.push_back(ok ? "keys" : "keys refused");
            return ok;
        }
    };
    struct logged_user_interface : headless_user_interface {
        logging_platform& lp;
        explicit logged_user_interface(logging_platform& p) : headless_user_interface(p), lp(p) {}
        box_answer message_box(const box_request& box) override {
            lp.log.push_back("message " + box.prompt);
            return headless_user_interface::message_box(box);
        }
    };
    struct logged_system_services : headless_system_services {
        logging_platform& lp;
        explicit logged_system_services(logging_platform& p) : headless_system_services(p), lp(p) {}
        void play_sound(const std::string& path) override {
            lp.log.push_back("sound " + path);
            headless_system_services::play_sound(path);
        }
    };
    logged_clipboard logged_clip_{*this};
    logged_desktop logged_desk_{*this};
    logged_user_interface logged_ui_{*this};
    logged_system_services logged_sys_{*this};
};

using options = std::map<std::string, std::string>;

// The blank line and the two trailing spaces are there to show any trimming or change of line
// breaks on the way to the target.
const std::string letter = "Dear Sir,\r\n\r\nThank you.  ";
// The id shows up in the log, as "front 42".
const window_handle editor{42};

using items = std::vector<std::pair<std::string, std::string>>;

// Stores the options (over quiet defaults) and the items, then starts the program.
void start(logging_platform& plat,
           program& prog,
           const options& changed,
           const items& list = {{"Greeting", "Hello"}, {"Letter", letter}}) {
    // The trailing space in the path is kept on purpose: the expected sound entries contain it
    // too. The caller's options go in after this default, so a test that passes its own wavfile
    // relies on the later value winning.
    seed_values all{{"wavfile", "c:\\sounds\\ding.wav "}};
    all.insert(all.end(), changed.begin(), changed.end());
    seed_store(plat.store(), list, all);
    // A failed ASSERT leaves this helper but not the calling test, which would go on with a
    // program that did not load.
    ASSERT_TRUE(frmmain_load(prog));
    // Drops whatever startup logged, so that the expected logs begin with the delivery.
    plat.log.clear();
}

// Clicks the tray icon and chooses the entry with this caption; empty dismisses.
void choose(logging_platform& plat, program& prog, const std::string& caption) {
    plat.popup_choice = [caption](const std::vector<popup_item>& shown) {
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i].text == caption)
                return static_cast<int>(i);
        return -1;
    };
    tray_notify(prog, tray_click::left_down);
}

class deliver_test : public ::testing::Test {
  protected:
    deliver_test() : plat(make_test_store()), prog(plat) {}
    // The pastrel:: prefix is needed: inside the class the member hides the free function of the
    // same name. The same holds for choose.
    void start(const options& changed) { pastrel::start(plat, prog, changed); }
    void choose(const std::string& caption) { pastrel::choose(plat, prog, caption); }

    // Must stay declared before prog, which is constructed from it; members are initialised in
    // declaration order and destroyed in reverse.
    logging_platform plat;
    program prog;
};

TEST_F(deliver_test, a_snippet_takes_the_route_its_target_allows_and_the_sound_follows) {
    struct {
        const char* name;
        const char* typeit;
        window_handle target;
        bool refuse;
        std::vector<std::string> log;
        bool refuse_clipboard = false;
        bool target_closed = false;   // the remembered window was closed after it was seen
        bool shell_in_front = false;  // the tray (or the program's own window) is in front
    } cases[] = {
        {"type it off", "0", editor, false, {"clipboard " + letter, "sound c:\\sounds\\ding.wav "}},
        {"remembered editor",
         "1",
         editor,
         false,
         {"front 42", "keys", "sound c:\\sounds\\ding.wav "}},
        {"no window remembered yet", "1", {}, false, {"keys", "sound c:\\sounds\\ding.wav "}},
        {"the desktop",
         "1",
         {1},
         false,
         {"message " + std::string(desktop_message), "clipboard " + letter,
          "sound c:\\sounds\\ding.wav "}},
        {"a window that refuses typing",
         "1",
         editor,
         true,
         {"front 42", "keys refused", "clipboard " + letter,
          "message " + std::string(refused_message), "sound c:\\sounds\\ding.wav "}},
        // A clipboard that another program keeps: the user is told and no sound plays.
        {"type it off, clipboard kept by another program",
         "0",
         editor,
         false,
         {"clipboard refused " + letter, "message " + std::string(clipboard_busy_message)},
         true},
        {"the desktop, clipboard kept by another program",
         "1",
         {1},
         false,
         {"message " + std::string(desktop_message), "clipboard refused " + letter,
          "message " + std::string(clipboard_busy_message)},
         true},
        {"refused typing, clipboard kept by another program",
         "1",
         editor,
         true,
         {"front 42", "keys refused", "clipboard refused " + letter,
          "message " + std::string(clipboard_busy_message)},
         true},
        // Whatever has the focus now is not where the user meant the text to go.
        {"the remembered window closed since",
         "1",
         editor,
         false,
         {"message " + std::string(window_gone_message), "clipboard " + letter,
          "sound c:\\sounds\\ding.wav "},
         false,
         true},
        {"the remembered window closed, clipboard kept by another program",
         "1",
         editor,
         false,
         {"message " + std::string(window_gone_message), "clipboard refused " + letter,
          "message " + std::string(clipboard_busy_message)},
         true,
         true},
        {"no window remembered, only the tray in front",
         "1",
         {},
         false,
         {"message " + std::string(window_gone_message), "clipboard " + letter,
          "sound c:\\sounds\\ding.wav "},
         false,
         false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logging_platform plat2(make_test_store());
        program prog2(plat2);
        pastrel::start(plat2, prog2, {{"chk_wav", "1"}, {"chk_typeit", c.typeit}});
        plat2.set_clipboard("what the user copied");
        plat2.refuse_keys = c.refuse;
        plat2.refuse_clipboard = c.refuse_clipboard;
        prog2.state.last_window = c.target;
        if (c.target_closed)
            plat2.closed_windows.insert(c.target.id);
        if (c.shell_in_front) {
            plat2.foreground = window_handle{77};
            plat2.shell_windows.insert(77);
        }
        mnu_items_click(prog2, 1);
        EXPECT_EQ(plat2.log, c.log);
        bool typed = std::find(c.log.begin(), c.log.end(), "keys") != c.log.end();
        EXPECT_EQ(plat2.typed, typed ? text_to_keys(letter) : std::vector<key_action>{});
        bool copied = plat2.clipboard() != "what the user copied";
        EXPECT_EQ(copied, !typed && !c.refuse_clipboard);
        if (copied) {
            EXPECT_EQ(plat2.clipboard(), letter);
            EXPECT_TRUE(plat2.clip().is_own());
        }
        for (const auto& m : plat2.messages) {
            EXPECT_EQ(m.buttons, mb_critical);
            EXPECT_EQ(m.title, "Varnock Pastrel");
        }
    }
}

TEST_F(deliver_test, with_type_it_on_the_chosen_snippet_is_typed_into_the_editor) {
    start({{"chk_typeit", "1"}});
    prog.state.last_window = editor;
    choose("Letter");
    EXPECT_EQ(plat.brought_to_front, std::vector<window_handle>{editor});
    EXPECT_EQ(plat.typed, text_to_keys(letter));
    EXPECT_EQ(plat.log, (std::vector<std::string>{"front 42", "keys"}));
    EXPECT_FALSE(plat.clipboard().has_value());
    EXPECT_TRUE(prog.frmmain.tim_clip.enabled());
}

TEST_F(deliver_test, with_type_it_off_the_text_goes_to_the_clipboard_exactly) {
    start({});
    prog.state.last_window = editor;
    choose("Letter");
    EXPECT_EQ(plat.clipboard(), letter);
    EXPECT_TRUE(plat.clip().is_own());
    EXPECT_TRUE(plat.typed.empty());
    EXPECT_TRUE(plat.brought_to_front.empty());
    EXPECT_TRUE(plat.sounds.empty());
    EXPECT_FALSE(prog.frmmain.tim_clip.enabled());
}

TEST_F(deliver_test, an_entry_loaded_after_startup_delivers_its_own_text) {
    start({});
    store_backend& st = plat.store();
    make_key(st, item_key(2));
    write_value(st, item_key(2), "Caption", "Address");
    write_value(st, item_key(2), "Text", "1 Main Street");
    write_value(st, program_key, "Number", "2");
    choose("Address");
    EXPECT_EQ(plat.clipboard(), "1 Main Street");
    choose("Greeting");
    EXPECT_EQ(plat.clipboard(), "Hello");
}

TEST_F(deliver_test, a_snippet_without_an_entry_delivers_nothing_and_plays_nothing) {
    start({{"chk_wav", "1"}, {"chk_typeit", "1"}});
    prog.state.last_window = editor;
    // The default items are 0 and 1, so 2 is the first index past the end; -1 and 99 lie further
    // out on either side.
    for (int index : {-1, 2, 99})
        mnu_items_click(prog, index);
    EXPECT_TRUE(plat.log.empty());
    EXPECT_TRUE(plat.messages.empty());
}

// The delivered text is the part of the caption after "Short Date : " or "Long Date : ". The
// expected strings all stand for 14 March 1997, so they depend on the test platform reporting that
// day.
TEST_F(deliver_test, the_date_entries_deliver_the_chosen_format) {
    struct {
        options opts;
        const char* entry;
        const char* delivered;
    } cases[] = {
        {{{"sdate", "3"}}, "Short Date : March 97", "March 97"},
        {{{"sdate", "5"}}, "Short Date : 3-14-97", "3-14-97"},
        {{{"ldate", "1"}}, "Long Date : 14-March-97", "14-March-97"},
        {{{"ldate", "0"}}, "Long Date : Friday, March 14 1997", "Friday, March 14 1997"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        for (bool typeit : {false, true}) {
            logging_platform plat2(make_test_store());
            program prog2(plat2);
            // A copy, because the case is const and runs twice, once with typing off and once with
            // it on.
            options opts = c.opts;
            opts["chk_wav"] = "1";
            opts["chk_typeit"] = typeit ? "1" : "0";
            opts["wavfile"] = "bell.wav";
            pastrel::start(plat2, prog2, opts);
            prog2.state.last_window = editor;
            pastrel::choose(plat2, prog2, c.entry);
            if (typeit) {
                EXPECT_EQ(plat2.log,
                          (std::vector<std::string>{"front 42", "keys", "sound bell.wav"}));
                EXPECT_EQ(plat2.typed, text_to_keys(c.delivered));
            } else {
                EXPECT_EQ(plat2.log,
                          (std::vector<std::string>{"clipboard " + std::string(c.delivered),
                                                    "sound bell.wav"}));
            }
        }
    }
}

TEST_F(deliver_test, a_date_for_the_desktop_shows_the_message_then_goes_to_the_clipboard) {
    start({{"chk_typeit", "1"}, {"chk_wav", "1"}, {"sdate", "3"}});
    // Uses the platform's own desktop handle, where the table test above writes the id 1.
    prog.state.last_window = plat.desktop;
    choose("Short Date : March 97");
    EXPECT_EQ(plat.log,
              (std::vector<std::string>{"message " + std::string(desktop_message),
                                        "clipboard March 97", "sound c:\\sounds\\ding.wav "}));
    ASSERT_EQ(plat.messages.size(), 1u);
    EXPECT_EQ(plat.messages[0].buttons, 16);
    EXPECT_EQ(plat.messages[0].title, "Varnock Pastrel");
    EXPECT_TRUE(plat.typed.empty());
}

// After the popup closes the timer runs again whenever Monitor or Type It asks for it.
TEST_F(deliver_test, the_timer_comes_back_after_every_popup) {
    struct {
        const char* mon;
        const char* typeit;
        const char* choice;  // empty: the popup is dismissed
        bool timer;
    } cases[] = {
        {"1", "0", "", true},
        {"1", "0", "Greeting", true},
        {"0", "1", "", true},
        {"0", "1", "Greeting", true},
        {"1", "1", "Short Date : 3/14/97", true},
        {"0", "0", "Greeting", false},
        {"0", "0", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("mon ") + c.mon + " typeit " + c.typeit + " choice '" + c.choice +
                     "'");
        logging_platform plat2(make_test_store());
        program prog2(plat2);
        pastrel::start(plat2, prog2, {{"mon", c.mon}, {"chk_typeit", c.typeit}});
        std::string choice = c.choice;
        bool timer_during_popup = true;
        plat2.popup_choice = [&](const std::vector<popup_item>& shown) {
            timer_during_popup = prog2.frmmain.tim_clip.enabled();
            for (std::size_t i = 0; i < shown.size(); ++i)
                if (shown[i].text == choice)
                    return static_cast<int>(i);
            return -1;
        };
        tray_notify(prog2, tray_click::left_down);
        EXPECT_FALSE(timer_during_popup);
        EXPECT_EQ(prog2.frmmain.tim_clip.enabled(), c.timer);
    }
}

TEST_F(deliver_test, about_and_settings_keep_the_timer_off_while_their_window_is_open) {
    start({{"mon", "1"}, {"chk_typeit", "1"}});
    frmmain_form& f = prog.frmmain;
    int loads = 0;
    prog.FrmAproposA.on_load = [&loads] { ++loads; };
    bool timer_while_open = true;
    // Runs while the modal form is open: it samples the timer, then hides the form, which ends the
    // modal wait.
    plat.modal_script = [&](form& shown) {
        timer_while_open = f.tim_clip.enabled();
        shown.set_visible(false);
    };
    choose("About");
    choose("About");
    // Two openings must give two loads, so the form is loaded afresh after it was closed.
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(plat.modal_forms, (std::vector<std::string>{"FrmAproposA", "FrmAproposA"}));
    EXPECT_FALSE(timer_while_open);
    EXPECT_TRUE(f.tim_clip.enabled());

    choose("Settings");
    // Settings stays open after choose returns, unlike the modal About, so the timer remains off
    // here.
    EXPECT_TRUE(f.visible());
    EXPECT_FALSE(f.tim_clip.enabled());
    EXPECT_TRUE(plat.log.empty());
}

}  // namespace

}  // namespace pastrel
