#include <gtest/gtest.h>

#include "app/startup.h"
#include "fixture.h"
#include "monitor/monitor.h"
#include "tray/deliver.h"
#include "tray/paste.h"
#include "tray/tray.h"
#include "typing/typing.h"

namespace pastrel {

namespace {

const window_handle editor{42};
// Each CR LF pair counts as one character: 9 + 2 + 10 + 2 = 23 characters, against 9 + 4 + 10 + 2
// = 25 bytes. The trailing spaces have to arrive in the paste too.
const std::string letter = "Dear Sir,\r\n\r\nThank you.  ";  // 23 characters, 25 bytes
// Three letters of 2 bytes and a euro sign of 3, so a threshold of 5 tells a count of characters
// from a count of bytes.
const std::string umlauts = "äöü€";                          // 4 characters, 9 bytes
const std::string old_text = "what the user copied";

// Logs what a delivery did with the clipboard and the keys, and reports the program's own
// changes of the clipboard to the monitor too, which a backend must never do but the monitor
// must still bear.
class paste_platform : public headless_platform {
  public:
    using headless_platform::headless_platform;
    std::vector<std::string> log;

    pastrel::clipboard& clip() override { return logged_clip_; }
    pastrel::desktop& desk() override { return logged_desk_; }
    pastrel::user_interface& ui() override { return logged_ui_; }
    system_services& sys() override { return logged_sys_; }

    // Another program copies a text.
    void copy(const std::string& text) { set_clipboard(text); }

  private:
    void report_change() {
        if (logged_clip_.on_changed)
            logged_clip_.on_changed();
    }
    struct logged_clipboard : headless_clipboard {
        paste_platform& pp;
        explicit logged_clipboard(paste_platform& p) : headless_clipboard(p), pp(p) {}
        bool set_text(const std::string& text) override {
            bool ok = headless_clipboard::set_text(text);
            pp.log.push_back((ok ? "clipboard " : "clipboard refused ") + text);
            if (ok)
                pp.report_change();
            return ok;
        }
        bool paste_and_wait(int timeout_ms) override {
            pp.log.push_back("paste " + pp.clipboard().value_or(""));
            return headless_clipboard::paste_and_wait(timeout_ms);
        }
        bool restore(const clipboard_content& content) override {
            bool ok = headless_clipboard::restore(content);
            pp.log.push_back(ok ? "restore" : "restore refused");
            if (ok)
                pp.report_change();
            return ok;
        }
    };
    struct logged_desktop : headless_desktop {
        paste_platform& pp;
        explicit logged_desktop(paste_platform& p) : headless_desktop(p), pp(p) {}
        bool send_keys(const std::vector<key_action>& keys) override {
            pp.log.push_back("keys");
            return headless_desktop::send_keys(keys);
        }
    };
    struct logged_user_interface : headless_user_interface {
        paste_platform& pp;
        explicit logged_user_interface(paste_platform& p) : headless_user_interface(p), pp(p) {}
        box_answer message_box(const box_request& box) override {
            pp.log.push_back("message " + box.prompt);
            return headless_user_interface::message_box(box);
        }
    };
    struct logged_system_services : headless_system_services {
        paste_platform& pp;
        explicit logged_system_services(paste_platform& p) : headless_system_services(p), pp(p) {}
        void play_sound(const std::string& path) override {
            pp.log.push_back("sound");
            headless_system_services::play_sound(path);
        }
    };
    logged_clipboard logged_clip_{*this};
    logged_desktop logged_desk_{*this};
    logged_user_interface logged_ui_{*this};
    logged_system_services logged_sys_{*this};
};

// Settings as the store holds them, as text. The cases fill the fields by position and may stop
// early: {"1", "1", "23"} keeps mon at "0", and {} means Type It and Paste It on with a threshold
// of 0.
struct setup {
    const char* typeit = "1";
    const char* paste = "1";
    const char* paste_min = "0";
    const char* mon = "0";
};

class paste_test : public ::testing::Test {
  protected:
    paste_test() : plat(make_test_store()), prog(plat) {}

    void start(const setup& s) {
        seed_store(plat.store(), {{"Letter", letter}, {"Umlauts", umlauts}},
                   {{"chk_typeit", s.typeit},
                    {"chk_paste", s.paste},
                    {"paste_min", s.paste_min},
                    {"mon", s.mon},
                    {"chk_wav", "1"},
                    {"wavfile", "ding.wav"}});
        plat.set_clipboard(old_text);
        plat.clipboard_formats = {{"text/html", "<b>what</b> the user copied"}};
        ASSERT_TRUE(frmmain_load(prog));
        prog.state.last_window = editor;
        plat.log.clear();
    }
    // Clicks the icon and chooses the entry with this caption.
    void choose(const std::string& caption) {
        plat.popup_choice = [caption](const std::vector<popup_item>& shown) {
            for (std::size_t i = 0; i < shown.size(); ++i)
                if (shown[i].text == caption)
                    return static_cast<int>(i);
            return -1;
        };
        tray_notify(prog, tray_click::left_down);
    }

    // Must stay declared above prog: members are built in this order, and prog is constructed from
    // plat.
    paste_platform plat;
    program prog;
};

using log_lines = std::vector<std::string>;

// The full log of a successful paste. It is built from letter, so it has to be defined below it.
const log_lines pasted_letter = {"clipboard " + letter, "paste " + letter, "restore", "sound"};

TEST(paste_rule_test, characters_count_as_the_user_sees_them) {
    EXPECT_EQ(visible_chars(""), 0u);
    EXPECT_EQ(visible_chars(letter), 23u);
    EXPECT_EQ(visible_chars(umlauts), 4u);
    // A lone line feed or carriage return counts as one character, so 3 letters and 2 breaks make
    // 5.
    EXPECT_EQ(visible_chars("a\nb\rc"), 5u);
    // The 4-byte emoji is one character and the CR LF pair another.
    EXPECT_EQ(visible_chars("😀\r\n"), 2u);
}

// Every route a Type It delivery can take once Paste It is in play.
TEST(paste_route_test, long_texts_are_pasted_and_the_clipboard_is_given_back) {
    struct {
        const char* name;
        setup s;
        const std::string* text;
        window_handle target;
        bool unread;
        bool refuse_clipboard;
        log_lines log;
        std::vector<std::string> left_out = {};
    } cases[] = {
        {"every text, threshold 0", {}, &letter, editor, false, false, pasted_letter},
        {"at the threshold, line breaks counted once",
         {"1", "1", "23"},
         &letter,
         editor,
         false,
         false,
         pasted_letter},
        {"below the threshold", {"1", "1", "24"}, &letter, editor, false, false, {"keys", "sound"}},
        {"characters, not bytes",
         {"1", "1", "4"},
         &umlauts,
         editor,
         false,
         false,
         {"clipboard " + umlauts, "paste " + umlauts, "restore", "sound"}},
        {"characters, not bytes, below",
         {"1", "1", "5"},
         &umlauts,
         editor,
         false,
         false,
         {"keys", "sound"}},
        {"paste it off", {"1", "0", "0"}, &letter, editor, false, false, {"keys", "sound"}},
        {"type it off: the clipboard as before",
         {"0", "1", "0"},
         &letter,
         editor,
         false,
         false,
         {"clipboard " + letter, "sound"}},
        {"the desktop",
         {},
         &letter,
         {1},
         false,
         false,
         {"message " + std::string(desktop_message), "clipboard " + letter, "sound"}},
        {"nothing read the paste: the clipboard back and the user told",
         {},
         &letter,
         editor,
         true,
         false,
         {"clipboard " + letter, "paste " + letter, "restore",
          "message " + std::string(paste_unread_message)}},
        {"a clipboard kept by another program: typed instead",
         {},
         &letter,
         editor,
         false,
         true,
         {"clipboard refused " + letter, "keys", "sound"}},
        {"a part of the clipboard not kept: the rest given back and the user told once",
         {},
         &letter,
         editor,
         false,
         false,
         {"clipboard " + letter, "paste " + letter, "restore",
          "message " + std::string(paste_partly_restored_message) +
              " image/bmp, image/tiff, image/jpeg, image/x-ico, image/ico and 2 more.",
          "sound"},
         {"image/bmp", "image/tiff", "image/jpeg", "image/x-ico", "image/ico", "image/icon",
          "text/ico"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        paste_platform plat(make_test_store());
        program prog(plat);
        seed_store(plat.store(), {{"Text", *c.text}},
                   {{"chk_typeit", c.s.typeit},
                    {"chk_paste", c.s.paste},
                    {"paste_min", c.s.paste_min},
                    {"chk_wav", "1"},
                    {"wavfile", "ding.wav"}});
        ASSERT_TRUE(frmmain_load(prog));
        plat.set_clipboard(old_text);
        plat.clipboard_formats = {{"text/html", "<i>old</i>"}, {"Rich Text Format", "{\\rtf1}"}};
        plat.paste_unread = c.unread;
        plat.refuse_clipboard = c.refuse_clipboard;
        plat.clipboard_left_out = c.left_out;
        prog.state.last_window = c.target;
        plat.log.clear();
        mnu_items_click(prog, 0);
        EXPECT_EQ(plat.log, c.log);
        bool pasted = !plat.pasted.empty();
        if (pasted) {
            EXPECT_EQ(plat.pasted, std::vector<std::string>{*c.text});
            EXPECT_EQ(plat.brought_to_front, std::vector<window_handle>{editor});
            EXPECT_TRUE(plat.typed.empty());
            // Every format the clipboard held is given back, and only they.
            ASSERT_EQ(plat.restored.size(), 1u);
            EXPECT_EQ(plat.restored[0].formats, (std::vector<std::pair<std::string, std::string>>{
                                                    {"text", old_text},
                                                    {"text/html", "<i>old</i>"},
                                                    {"Rich Text Format", "{\\rtf1}"}}));
            EXPECT_EQ(plat.clipboard(), old_text);
            EXPECT_EQ(plat.clipboard_formats.size(), 2u);
        }
    }
}

TEST_F(paste_test, an_empty_clipboard_is_left_empty_after_the_paste) {
    start({});
    plat.set_clipboard(std::nullopt);
    plat.clipboard_formats.clear();
    choose("Letter");
    EXPECT_EQ(plat.log, pasted_letter);
    ASSERT_EQ(plat.restored.size(), 1u);
    EXPECT_TRUE(plat.restored[0].empty());
    EXPECT_FALSE(plat.clipboard().has_value());
}

// A clipboard of which nothing could be kept (an image too large, an owner that does not
// answer) stays as it is: the text is typed instead of pasted.
TEST_F(paste_test, a_clipboard_that_cannot_be_kept_is_left_alone_and_the_text_typed) {
    start({});
    plat.set_clipboard(std::nullopt);
    plat.clipboard_formats.clear();
    plat.clipboard_left_out = {"image/png"};
    choose("Letter");
    EXPECT_EQ(plat.log, (log_lines{"keys", "sound"}));
    EXPECT_EQ(plat.typed, text_to_keys(letter));
    EXPECT_TRUE(plat.pasted.empty());
    EXPECT_TRUE(plat.restored.empty());
    EXPECT_EQ(plat.clipboard_left_out, std::vector<std::string>{"image/png"});
}

TEST_F(paste_test, the_dates_and_the_picker_follow_the_same_rule) {
    start({});
    choose("Long Date : Friday, March 14 1997");
    EXPECT_EQ(plat.pasted, std::vector<std::string>{"Friday, March 14 1997"});
    EXPECT_TRUE(plat.typed.empty());

    plat.foreground = editor;
    ASSERT_TRUE(plat.desk().on_hotkey);
    plat.desk().on_hotkey();
    prog.frmpicker.txt_search.set_text("umlauts");
    EXPECT_TRUE(prog.frmpicker.txt_search.on_special_key(special_key::enter));
    EXPECT_EQ(plat.pasted, (std::vector<std::string>{"Friday, March 14 1997", umlauts}));
    EXPECT_EQ(plat.brought_to_front.back(), editor);
    EXPECT_TRUE(plat.typed.empty());
    EXPECT_EQ(plat.clipboard(), old_text);
}

// With the monitor on, neither the pasted snippet nor the content given back is captured,
// whether or not the monitor had already seen that content; a real copy afterwards is.
TEST_F(paste_test, the_monitor_captures_nothing_of_a_paste) {
    for (bool seen : {true, false}) {
        SCOPED_TRACE(seen ? "old text seen by the monitor" : "old text never taken up");
        paste_platform plat2(make_test_store());
        program prog2(plat2);
        seed_store(plat2.store(), {{"Letter", letter}},
                   {{"chk_typeit", "1"}, {"chk_paste", "1"}, {"paste_min", "0"}, {"mon", "1"}});
        plat2.set_clipboard(old_text);
        ASSERT_TRUE(frmmain_load(prog2));
        if (!seen)
            prog2.state.last_clip.clear();
        prog2.state.last_window = editor;
        std::vector<std::string> before = prog2.frmmain.lst_items.rows();
        plat2.popup_choice = [](const std::vector<popup_item>& shown) {
            for (std::size_t i = 0; i < shown.size(); ++i)
                if (shown[i].text == "Letter")
                    return static_cast<int>(i);
            return -1;
        };
        tray_notify(prog2, tray_click::left_down);
        ASSERT_EQ(plat2.pasted, std::vector<std::string>{letter});
        EXPECT_TRUE(prog2.frmmain.tim_clip.enabled());
        EXPECT_EQ(plat2.clipboard(), old_text);
        EXPECT_EQ(prog2.frmmain.lst_items.rows(), before);
        EXPECT_EQ(read_value(plat2.store(), program_key, "Number"), "0");

        plat2.copy("A copy of the user's");
        EXPECT_EQ(prog2.frmmain.lst_items.rows().size(), before.size() + 1);
    }
}

}  // namespace

}  // namespace pastrel
