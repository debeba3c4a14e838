#pragma once

// What the core asks of the clipboard and of the desktop, the same on every backend. A
// backend's test instantiates the cases with an adapter B that has:
//   B()                                      sets up the backend
//   platform& plat()                         the platform under test
//   void pump()                              lets the event loop run for a moment
//   void outside_copy(text, secret)          another program copies `text` (marked as a
//                                            password manager's secret when `secret`) and
//                                            holds it until the next outside copy
//   void outside_offer(text, html)           another program copies a text and an HTML
//                                            version of it beside it
//   std::optional<std::string> outside_read(format)
//                                            what another program reads in `format`
//                                            (clip_format), nothing when it is not there
//   window_handle start_editor()             starts a text editor; its main window
//   std::string editor_text(window_handle)   the text the editor holds now
//   void close_window(window_handle)         ends the program that owns the window
//   window_handle own_window()               a window of the program's own, shown
//   std::vector<window_handle> shell_windows()  the desktop (and the taskbar where there
//                                            is one)

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/text.h"
#include "roles/platform.h"

namespace pastrel {

// The formats another program reads back.
enum class clip_format { text, html };

template <typename B>
class platform_contract : public ::testing::Test {
  protected:
    B backend;
    platform& plat() { return backend.plat(); }

    // Runs the event loop until `done` holds, for at most `ms`; whether it held.
    bool wait_for(const std::function<bool()>& done, int ms = 5000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            backend.pump();
        }
        return true;
    }

    // The clipboard's text as the monitor reads it: once the backend has it.
    std::string read_text() {
        EXPECT_TRUE(wait_for([this] { return plat().clip().text_ready(); }))
            << "the text never became ready";
        return plat().clip().text();
    }

    // Another program copies `text`; returns once the platform holds that copy: its number
    // has moved, and its text (or its secret's mark) is there.
    void copy_outside(const std::string& text, bool secret = false) {
        unsigned long before = plat().clip().generation();
        backend.outside_copy(text, secret);
        ASSERT_TRUE(wait_for([&] {
            platform& p = plat();
            if (p.clip().generation() == before || p.clip().is_own() ||
                !p.clip().has_text())
                return false;
            if (secret)
                return p.clip().is_secret();
            return p.clip().text_ready() && p.clip().text() == text;
        })) << "the copy of \""
            << text.substr(0, 40) << "\" never reached the platform";
    }

    // The reports of a change, each with the clipboard's number at that moment.
    std::vector<unsigned long> reports;
    void count_reports() {
        plat().clip().on_changed = [this] { reports.push_back(plat().clip().generation()); };
    }

    void TearDown() override { plat().clip().on_changed = nullptr; }
};

TYPED_TEST_SUITE_P(platform_contract);

TYPED_TEST_P(platform_contract, a_text_set_reads_back_exactly_and_numbers_each_copy) {
    platform& p = this->plat();
    struct text_case {
        const char* what;
        std::string text;
    };
    const text_case cases[] = {
        {"ASCII", "Dear customer, thank you."},
        {"emoji and other astral characters",
         "Ok \xF0\x9F\x98\x80 \xF0\x9D\x84\x9E \xF0\xA0\x80\x8B!"},
        {"accents and symbols", "Z\xC3\xBCrich \xE2\x82\xAC 5 \xC3\x9F"},
        {"CR LF, a lone CR and a lone LF", "one\r\ntwo\rthree\nfour\r\n"},
        {"an empty text", ""},
        {"1 MB", std::string(1 << 20, 'x')},
    };
    unsigned long last = p.clip().generation();
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(p.clip().set_text(c.text));
        unsigned long now = p.clip().generation();
        EXPECT_NE(now, last) << "the number did not move with the new content";
        last = now;
        EXPECT_TRUE(p.clip().has_text());
        EXPECT_TRUE(p.clip().is_own());
        EXPECT_FALSE(p.clip().is_secret());
        std::string got = this->read_text();
        EXPECT_EQ(got.size(), c.text.size());
        EXPECT_TRUE(got == c.text) << "read back: \"" << got.substr(0, 60) << "\"";
        // Another program reads the same text.
        std::optional<std::string> outside = this->backend.outside_read(clip_format::text);
        ASSERT_TRUE(outside.has_value());
        EXPECT_EQ(outside->size(), c.text.size());
        EXPECT_TRUE(*outside == c.text);
        // Reading leaves the content and its number alone.
        this->backend.pump();
        EXPECT_EQ(p.clip().generation(), now);
    }
}

TYPED_TEST_P(platform_contract, another_programs_copy_is_not_own_and_a_secret_is_marked) {
    platform& p = this->plat();
    const std::string text = "copied elsewhere \xE2\x9C\x93\r\nline two";
    this->copy_outside(text);
    unsigned long generation = p.clip().generation();
    EXPECT_TRUE(p.clip().has_text());
    EXPECT_FALSE(p.clip().is_own());
    EXPECT_FALSE(p.clip().is_secret());
    EXPECT_EQ(this->read_text(), text);
    EXPECT_EQ(p.clip().generation(), generation) << "reading moved the number";

    this->copy_outside("hunter2", true);
    EXPECT_TRUE(p.clip().is_secret());
    EXPECT_FALSE(p.clip().is_own());

    // The program's own copy after the secret carries its mark and no secret's.
    ASSERT_TRUE(p.clip().set_text("delivered"));
    EXPECT_TRUE(p.clip().is_own());
    EXPECT_FALSE(p.clip().is_secret());
    this->copy_outside("copied again");
    EXPECT_FALSE(p.clip().is_own());
    EXPECT_FALSE(p.clip().is_secret());
}

TYPED_TEST_P(platform_contract, save_and_restore_give_back_every_format_byte_for_byte) {
    platform& p = this->plat();
    const std::string text = "the user's text \xC3\xA9\r\n";
    const std::string html = "<p>the user's <b>text</b> \xC3\xA9</p>";
    unsigned long before = p.clip().generation();
    this->backend.outside_offer(text, html);
    ASSERT_TRUE(this->wait_for([&] {
        return p.clip().generation() != before && !p.clip().is_own() &&
               p.clip().text_ready() && p.clip().text() == text;
    }));
    clipboard_content saved = p.clip().save();
    EXPECT_FALSE(saved.empty());
    EXPECT_TRUE(saved.left_out.empty());

    ASSERT_TRUE(p.clip().set_text("a snippet pasted meanwhile"));
    EXPECT_EQ(this->backend.outside_read(clip_format::html), std::nullopt)
        << "the program's own text left the user's HTML beside it";
    ASSERT_TRUE(p.clip().restore(saved));
    EXPECT_TRUE(p.clip().is_own()) << "the monitor would take the content back as a copy";
    EXPECT_EQ(this->backend.outside_read(clip_format::text), text);
    EXPECT_EQ(this->backend.outside_read(clip_format::html), html);
    EXPECT_EQ(this->read_text(), text);

    // Content that was empty empties the clipboard.
    ASSERT_TRUE(p.clip().restore(clipboard_content{}));
    this->backend.pump();
    EXPECT_FALSE(p.clip().has_text());
    EXPECT_EQ(this->backend.outside_read(clip_format::text), std::nullopt);
    EXPECT_EQ(this->backend.outside_read(clip_format::html), std::nullopt);
}

TYPED_TEST_P(platform_contract, a_change_is_reported_once_per_outside_copy_never_for_its_own) {
    platform& p = this->plat();
    this->count_reports();
    // The copies reported so far, by their numbers: a backend that had to fetch the text the
    // monitor asked for reports the same content once more, under the same number.
    auto reported = [this] {
        std::vector<unsigned long> copies;
        for (unsigned long g : this->reports) {
            if (copies.empty() || copies.back() != g)
                copies.push_back(g);
        }
        return copies;
    };
    this->copy_outside("first outside copy");
    const unsigned long first = p.clip().generation();
    EXPECT_EQ(reported(), std::vector<unsigned long>{first});

    // The program's own set and restore come first and the outside copy after them, so had
    // they been reported, their reports would have come before that one's.
    clipboard_content saved = p.clip().save();
    ASSERT_TRUE(p.clip().set_text("delivered by the program"));
    ASSERT_TRUE(p.clip().restore(saved));
    ASSERT_TRUE(p.clip().restore(clipboard_content{}));
    ASSERT_TRUE(p.clip().set_text("delivered once more"));
    this->copy_outside("second outside copy");
    EXPECT_EQ(reported(), (std::vector<unsigned long>{first, p.clip().generation()}));
    EXPECT_LE(this->reports.size(), 4u) << "a copy was reported more than twice";
}

TYPED_TEST_P(platform_contract, a_started_editor_comes_to_the_front_takes_keys_and_then_closes) {
    platform& p = this->plat();
    window_handle own = this->backend.own_window();
    ASSERT_TRUE(own);
    EXPECT_TRUE(p.desk().is_shell_or_own(own));
    EXPECT_FALSE(p.desk().is_desktop(own));
    for (window_handle shell : this->backend.shell_windows()) {
        EXPECT_TRUE(p.desk().is_desktop(shell)) << shell.id;
        EXPECT_TRUE(p.desk().is_shell_or_own(shell)) << shell.id;
    }

    window_handle editor = this->backend.start_editor();
    ASSERT_TRUE(editor) << "the editor did not start";
    EXPECT_TRUE(p.desk().window_exists(editor));
    EXPECT_FALSE(p.desk().is_shell_or_own(editor));
    EXPECT_FALSE(p.desk().is_desktop(editor));

    ASSERT_TRUE(p.desk().bring_to_front(editor));
    EXPECT_EQ(p.desk().foreground_window(), editor);
    const std::string text = "Hello, World! \xC3\xA4\xC3\xB6\xC3\xBC \xE2\x82\xAC\nline two";
    std::vector<key_action> keys;
    for (std::size_t at = 0; at < text.size();) {
        char32_t ch = next_char(text, at);
        if (ch == U'\n')
            keys.push_back({key_action::type::enter, 0});
        else
            keys.push_back({key_action::type::character, ch});
    }
    ASSERT_TRUE(p.desk().send_keys(keys));
    EXPECT_TRUE(this->wait_for([&] { return this->backend.editor_text(editor) == text; }))
        << "the editor holds \"" << this->backend.editor_text(editor) << "\"";

    this->backend.close_window(editor);
    EXPECT_TRUE(this->wait_for([&] { return !p.desk().window_exists(editor); }))
        << "the closed editor still exists";
    EXPECT_FALSE(p.desk().bring_to_front(editor));
}

REGISTER_TYPED_TEST_SUITE_P(platform_contract,
                            a_text_set_reads_back_exactly_and_numbers_each_copy,
                            another_programs_copy_is_not_own_and_a_secret_is_marked,
                            save_and_restore_give_back_every_format_byte_for_byte,
                            a_change_is_reported_once_per_outside_copy_never_for_its_own,
                            a_started_editor_comes_to_the_front_takes_keys_and_then_closes);

}  // namespace pastrel
