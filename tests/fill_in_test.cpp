/*
 * Drives the fill-in window of a whole program on the headless platform, from choosing a snippet
 * to what reaches the editor. A test first calls start, which seeds the store, loads the program
 * and puts the editor in front; then it opens a snippet through the menu, the picker or a typed
 * abbreviation, fills the boxes and presses Enter or Escape. Results are read from the records the
 * platform keeps: typed keys, pasted texts, clipboard, sounds, messages and windows brought to
 * front. These records pile up within a test, so some tests restart or clear them between steps.
 */
#include <gtest/gtest.h>

#include "app/startup.h"
#include "fixture.h"
#include "sent_keys.h"
#include "forms/text.h"
#include "settings/settings.h"
#include "store/items.h"
#include "store/store.h"
#include "tray/deliver.h"
#include "tray/fill_in.h"
#include "tray/menu.h"
#include "tray/picker_window.h"
#include "tray/tray.h"

namespace pastrel {

namespace {

// Made-up handles. Some tests put `other` in front while the picker or the window is open, so that
// finding the editor in front afterwards shows that the program brought it back.
const window_handle editor{42};
const window_handle other{77};
const std::string wav = "c:\\windows\\ding.wav";

struct stored_snippet {
    std::string caption;
    std::string text;
    bool fields;
    std::string abbreviation;
};

// The ticket answer, a choice, a plain text with braces, and a template that takes in
// another snippet; the editor is in front and remembered.
const std::vector<stored_snippet> snippets = {
    {"Ticket", "Hello {{input:Name|Sir}}, ticket {{input:Ticket}} is closed.{{cursor}} Bye", true,
     ";tk"},
    {"Tone", "{{choice:Tone|Kind|Warm|Plain}} regards, {{input:Name}}", true, ";to"},
    {"Old braces", "Keep {{input:Name}} as written", false, ";ob"},
    {"Footer", "-- {{input:Team|Desk}}", true, ""},
    {"Signed", "{{input:Name}} {{snippet:Footer}}", true, ";sg"},
    {"Today", "On {{date:yyyy-mm-dd}}{{cursor}}.", true, ";td"},
    {"Pasted", "[{{clipboard}}]", true, ""},
};

class fill_in_test : public program_test {
  protected:
    // Options given by a test are appended after the three defaults, and seed_store lets a later
    // entry replace an earlier one of the same name, so the test's own value wins.
    void start(const seed_values& options = {}) {
        seed_values all{{"chk_expand", "1"}, {"chk_wav", "1"}, {"wavfile", wav}};
        all.insert(all.end(), options.begin(), options.end());
        seed_list items;
        for (const stored_snippet& s : snippets)
            items.push_back({s.caption, s.text});
        seed_store(store(), items, all);
        // seed_store writes just the caption, text and size of an item, so the abbreviation and
        // the option are added here. With the option off, "Fields" is left out of the store rather
        // than written as "0".
        for (std::size_t i = 0; i < snippets.size(); ++i) {
            write_value(store(), item_key(static_cast<long>(i)), "Abbreviation",
                        snippets[i].abbreviation);
            if (snippets[i].fields)
                write_value(store(), item_key(static_cast<long>(i)), "Fields", "1");
        }
        ASSERT_TRUE(frmmain_load(*prog));
        plat->foreground = editor;
        prog->state.last_window = editor;
        // A known text on the clipboard lets the tests tell whether a delivery replaced it or left
        // it as it was.
        plat->set_clipboard("copied text");
    }
    // Chooses the menu entry with this caption.
    void choose(const std::string& caption) {
        // The platform calls this in place of showing a menu and takes the returned row as the
        // user's choice; -1 means nothing was chosen, as when the caption is not on the menu. The
        // caption is captured by copy because the function stays set after choose returns.
        plat->popup_choice = [caption](const std::vector<popup_item>& shown) {
            for (std::size_t i = 0; i < shown.size(); ++i)
                if (shown[i].text == caption)
                    return static_cast<int>(i);
            return -1;
        };
        tray_notify(*prog, tray_click::left_down);
    }
    void type(const std::u32string& keys) {
        for (char32_t c : keys)
            plat->keyboard().on_typed(raw_key{raw_key::type::character, c});
    }
    fill_form& window() { return prog->frmfill; }
    text_box& box(int i) { return prog->frmfill.txt_field(i); }
    // The result tells whether the box used the key up itself; false leaves the key to its
    // ordinary meaning.
    bool key(int i, special_key k) { return box(i).on_special_key(k); }
    // The rows the window shows: each field's label and its box's text.
    std::vector<std::pair<std::string, std::string>> shown_rows() {
        std::vector<std::pair<std::string, std::string>> out;
        for (int i = 0; i < fill_rows; ++i) {
            if (box(i).visible())
                out.push_back({window().lbl_field(i).caption(), box(i).text()});
        }
        return out;
    }
    using rows = std::vector<std::pair<std::string, std::string>>;
};

TEST_F(fill_in_test, the_window_lists_each_field_once_with_the_caption_as_its_title) {
    start({{"chk_typeit", "1"}});
    choose("Ticket");
    ASSERT_TRUE(window().visible());
    EXPECT_EQ(window().caption(), "Ticket");
    EXPECT_TRUE(window().at_pointer);
    EXPECT_EQ(shown_rows(), (rows{{"Name", "Sir"}, {"Ticket", ""}}));
    for (int i = 2; i < fill_rows; ++i)
        EXPECT_FALSE(window().lbl_field(i).visible() || window().lst_field(i).visible()) << i;
    EXPECT_TRUE(plat->typed.empty());
    // tim_clip has to be off while the window is open; the test for Escape and a click elsewhere
    // checks that closing turns it on again.
    EXPECT_FALSE(prog->frmmain.tim_clip.enabled());
    // The height fits the two rows.
    EXPECT_LT(window().client_height, 120 + 3 * fill_row_pitch);

    // A field used twice, and one inside a taken-in snippet, are asked for once.
    key(0, special_key::escape);
    choose("Signed");
    EXPECT_EQ(shown_rows(), (rows{{"Name", ""}, {"Team", "Desk"}}));
}

TEST_F(fill_in_test, enter_delivers_the_filled_text_by_each_route_with_the_caret_only_when_typed) {
    const std::string filled = "Hello Anna, ticket 42 is closed. Bye";
    // Each route leaves its mark in one place. Typing ends with four Left presses, shown as "<",
    // to bring the caret back over " Bye". The clipboard route leaves the filled text on the
    // clipboard. Pasting ends with the old clipboard text in place. The last two cannot move the
    // caret, so {{cursor}} just disappears from their text.
    struct {
        const char* what;
        seed_values options;
        std::string typed;
        std::string pasted;
        std::string clipboard;
    } cases[] = {
        {"Type It", {{"chk_typeit", "1"}}, filled + "<<<<", "", "copied text"},
        {"the clipboard", {{"chk_typeit", "0"}}, "", "", filled},
        {"Paste It", {{"chk_typeit", "1"}, {"chk_paste", "1"}, {"paste_min", "0"}}, "", filled,
         "copied text"},
    };
    for (const auto& c : cases) {
        // A new platform for each case, since the typed keys, sounds and messages of the case
        // before would otherwise add to the ones compared below.
        restart();
        start(c.options);
        choose("Ticket");
        ASSERT_TRUE(window().visible()) << c.what;
        box(0).set_text("Anna");
        box(1).set_text("42");
        EXPECT_TRUE(key(1, special_key::enter)) << c.what;
        EXPECT_FALSE(window().visible()) << c.what;
        EXPECT_EQ(render(plat->typed), c.typed) << c.what;
        // An empty expectation stands for no paste at all, not for one paste of an empty text.
        EXPECT_EQ(plat->pasted, c.pasted.empty() ? std::vector<std::string>{}
                                                 : std::vector<std::string>{c.pasted})
            << c.what;
        EXPECT_EQ(plat->clipboard(), c.clipboard) << c.what;
        // Guards the next line: front() on an empty vector is undefined.
        ASSERT_FALSE(plat->brought_to_front.empty()) << c.what;
        EXPECT_EQ(plat->brought_to_front.front(), editor) << c.what;
        EXPECT_EQ(plat->sounds, std::vector<std::string>{wav}) << c.what;
        EXPECT_TRUE(plat->messages.empty()) << c.what;
    }
}

TEST_F(fill_in_test, escape_and_a_click_elsewhere_deliver_nothing) {
    start({{"chk_typeit", "1"}});
    // Both ways of closing run on the same platform without a restart, because neither may leave
    // anything behind: the second round would also catch traces of the first.
    for (bool escape : {true, false}) {
        choose("Ticket");
        box(0).set_text("Anna");
        if (escape)
            EXPECT_TRUE(key(0, special_key::escape));
        else
            window().deactivate();
        EXPECT_FALSE(window().visible());
        EXPECT_TRUE(plat->typed.empty());
        EXPECT_EQ(plat->clipboard(), "copied text");
        EXPECT_TRUE(plat->sounds.empty());
        EXPECT_TRUE(prog->frmmain.tim_clip.enabled());
    }
}

TEST_F(fill_in_test, the_values_typed_are_offered_again_for_the_same_snippet_only) {
    start({{"chk_typeit", "0"}});
    choose("Ticket");
    box(0).set_text("Anna");
    box(1).set_text("42");
    key(0, special_key::enter);
    choose("Ticket");
    EXPECT_EQ(shown_rows(), (rows{{"Name", "Anna"}, {"Ticket", "42"}}));
    EXPECT_TRUE(box(0).select_on_focus);
    // Values of a window closed without Enter are not kept.
    box(0).set_text("Bob");
    key(0, special_key::escape);
    choose("Ticket");
    EXPECT_EQ(shown_rows(), (rows{{"Name", "Anna"}, {"Ticket", "42"}}));
    key(0, special_key::escape);
    // Another snippet with a field of the same name starts from its own default.
    choose("Tone");
    EXPECT_EQ(shown_rows(), (rows{{"Tone", "Kind"}, {"Name", ""}}));
    key(0, special_key::escape);
    // Nothing of them reaches the store (read item by item, as every store can).
    const int top = read_top_index(store());
    for (int i = 0; i <= top; ++i) {
        const item_rec item = read_stored_item(store(), i);
        // Neither string occurs in the seeded snippets, so finding one in a caption, text or
        // abbreviation means a typed value was written to the store.
        for (const char* name : {"Anna", "42"}) {
            for (const std::string* value : {&item.caption, &item.text, &item.abbreviation})
                EXPECT_EQ(value->find(name), std::string::npos) << "item " << i << ": " << *value;
        }
    }
}

TEST_F(fill_in_test, a_choice_field_offers_its_list_and_takes_no_typing) {
    start({{"chk_typeit", "0"}});
    choose("Tone");
    list_box& choices = window().lst_field(0);
    EXPECT_TRUE(choices.visible());
    EXPECT_EQ(choices.rows(), (std::vector<std::string>{"Kind", "Warm", "Plain"}));
    EXPECT_EQ(choices.list_index(), 0);
    // The list starts on row 0, and three presses of Down go to 1, 2 and again 2, as the list does
    // not wrap. Up then leaves row 1, "Warm", which is what gets delivered.
    EXPECT_TRUE(key(0, special_key::down));
    EXPECT_TRUE(key(0, special_key::down));
    EXPECT_TRUE(key(0, special_key::down));  // stays on the last
    EXPECT_EQ(box(0).text(), "Plain");
    EXPECT_TRUE(key(0, special_key::up));
    // on_key_press takes the character by reference, and setting it to 0 swallows it. The choice
    // box does so, as its text must stay one of the listed choices, while the input box lets the
    // same x through.
    char32_t typed = U'x';
    box(0).on_key_press(typed);
    EXPECT_EQ(typed, 0u);
    char32_t in_input = U'x';
    box(1).on_key_press(in_input);
    EXPECT_EQ(in_input, U'x');
    EXPECT_FALSE(key(1, special_key::down));  // an input field's own
    box(1).set_text("Anna");
    key(1, special_key::enter);
    EXPECT_EQ(plat->clipboard(), "Warm regards, Anna");
    choose("Tone");
    EXPECT_EQ(choices.list_index(), 1);  // the choice made last time
    choices.set_list_index(2);            // a click on a row
    EXPECT_EQ(box(0).text(), "Plain");
}

TEST_F(fill_in_test, the_picker_finds_a_template_by_its_raw_text_and_opens_the_window) {
    start({{"chk_typeit", "1"}});
    plat->desk().on_hotkey();
    // These characters stand in the raw text of one snippet and would be gone from its filled
    // text, so the single match shows that the search runs on the template as stored.
    prog->frmpicker.txt_search.set_text("input:Ticket");
    ASSERT_EQ(prog->frmpicker.lst_picker.rows(), std::vector<std::string>{"Ticket"});
    plat->foreground = other;  // the picker remembered the editor
    EXPECT_TRUE(prog->frmpicker.txt_search.on_special_key(special_key::enter));
    EXPECT_FALSE(prog->frmpicker.visible());
    ASSERT_TRUE(window().visible());
    // The first box is left alone, so its default "Sir" goes into the delivered text.
    box(1).set_text("7");
    key(1, special_key::enter);
    EXPECT_EQ(plat->foreground, editor);
    EXPECT_EQ(render(plat->typed), "Hello Sir, ticket 7 is closed. Bye<<<<");
}

TEST_F(fill_in_test, an_abbreviation_stays_typed_until_the_filled_text_replaces_it) {
    // Type It is off here, as seed_store sets it by default, yet the text is typed: an
    // abbreviation stands in the editor and has to be replaced there.
    start();
    type(U";tk ");
    ASSERT_TRUE(window().visible());
    EXPECT_TRUE(plat->typed.empty());  // ";tk " still stands in the editor
    key(0, special_key::escape);
    EXPECT_TRUE(plat->typed.empty());
    EXPECT_EQ(plat->brought_to_front.back(), editor);

    type(U";tk ");
    box(0).set_text("Anna");
    box(1).set_text("9");
    plat->foreground = other;  // the fill-in window was in front
    key(1, special_key::enter);
    // The abbreviation and its space erased, the text, the space again, and the caret back
    // over " Bye" and the space.
    EXPECT_EQ(render(plat->typed), "\b\b\b\bHello Anna, ticket 9 is closed. Bye <<<<<");
    EXPECT_EQ(plat->foreground, editor);
    EXPECT_EQ(plat->sounds, std::vector<std::string>{wav});
}

TEST_F(fill_in_test, a_template_without_input_fields_is_filled_at_once_with_the_caret) {
    start({{"chk_typeit", "1"}});
    prog->frmmain.opt_trigger(1).set_value(true);  // at once, nothing retyped
    type(U";td");
    EXPECT_FALSE(window().visible());
    // The trigger fires on the d itself, so three characters are erased and no space follows. The
    // single Left press passes the full stop that stands after {{cursor}}.
    EXPECT_EQ(render(plat->typed), "\b\b\bOn 1997-03-14.<");
    // Emptied so that the next check sees the keys of the menu route alone.
    plat->typed.clear();
    choose("Today");
    EXPECT_EQ(render(plat->typed), "On 1997-03-14.<");
}

TEST_F(fill_in_test, a_snippet_with_the_option_off_is_delivered_as_stored_braces_included) {
    start({{"chk_typeit", "1"}});
    choose("Old braces");
    EXPECT_FALSE(window().visible());
    EXPECT_EQ(render(plat->typed), "Keep {{input:Name}} as written");
    plat->typed.clear();
    type(U";ob ");
    // The four erased characters are the abbreviation and its space, and the space is typed again
    // after the text. The braces arrive as they are, with no window and no Left presses.
    EXPECT_EQ(render(plat->typed), "\b\b\b\bKeep {{input:Name}} as written ");
}

TEST_F(fill_in_test, a_snippet_deleted_while_the_window_is_open_delivers_nothing_and_says_why) {
    start({{"chk_typeit", "1"}});
    choose("Signed");
    ASSERT_TRUE(window().visible());
    prog->frmmain.set_visible(true);
    prog->frmmain.lst_items.set_list_index(3);  // Footer
    plat->message_answers = {6};                // Yes, delete it
    prog->frmmain.cmd_delete.click();
    prog->frmmain.set_visible(false);
    // Signed itself is still in the store but has moved from index 4 to 3 while its window is
    // open. The refusal must therefore come from the missing Footer it takes in, and not from
    // losing track of the chosen snippet.
    ASSERT_EQ(read_caption(store(), 3), "Signed");  // the rows moved up
    box(0).set_text("Anna");
    key(0, special_key::enter);
    EXPECT_TRUE(plat->typed.empty());
    EXPECT_TRUE(plat->sounds.empty());
    ASSERT_FALSE(plat->messages.empty());
    EXPECT_NE(plat->messages.back().prompt.find("\"Footer\""), std::string::npos);
    EXPECT_NE(plat->messages.back().prompt.find("Nothing was delivered"), std::string::npos);
}

TEST_F(fill_in_test, a_secret_clipboard_is_left_out_and_the_user_told_once) {
    start({{"chk_typeit", "0"}});
    plat->set_clipboard("hunter2", true);
    // Pasted has no input or choice field, so choosing it delivers at once without a window. Each
    // delivery overwrites the clipboard with "[]", so the secret is put back for the next round.
    // Two rounds with one message in total show that the notice is not repeated.
    for (int i = 0; i < 2; ++i) {
        choose("Pasted");
        EXPECT_EQ(plat->clipboard(), "[]");
        plat->set_clipboard("hunter2", true);
    }
    ASSERT_EQ(plat->messages.size(), 1u);
    EXPECT_EQ(plat->messages[0].prompt, secret_clipboard_message);
    plat->set_clipboard("open text");
    choose("Pasted");
    EXPECT_EQ(plat->clipboard(), "[open text]");
}

// Seeds a single template of its own in place of start, so it has to load the program and set the
// remembered window itself.
TEST_F(fill_in_test, fields_past_the_rows_keep_their_defaults) {
    std::string text;
    // Two fields more than the window has rows. The numbers in the expected texts further down are
    // written out for 8 rows, F0 to F7, and have to change along with fill_rows.
    for (int i = 0; i < fill_rows + 2; ++i)
        text += "{{input:F" + std::to_string(i) + "|d" + std::to_string(i) + "}}";
    seed_store(store(), {{"Many", text}}, {{"chk_typeit", "0"}});
    write_value(store(), item_key(0), "Fields", "1");
    ASSERT_TRUE(frmmain_load(*prog));
    prog->state.last_window = editor;
    EXPECT_EQ(fields_past_rows(*prog, "Many", text), 2u);
    // Save keeps such a template and says what happens to the fields past the rows.
    frmmain_form& f = prog->frmmain;
    f.set_visible(true);
    f.lst_items.set_list_index(0);
    // One more field makes 11, and 11 - 8 rows leaves the 3 that the message speaks of. The
    // message is a notice and not a refusal: the item read back holds the new text.
    f.txt_text.set_text(text + "{{input:F10}}");
    f.cmd_save.click();
    ASSERT_EQ(plat->messages.size(), 1u);
    EXPECT_NE(plat->messages[0].prompt.find("The 3 after them"), std::string::npos);
    EXPECT_EQ(read_item(store(), 0).text, text + "{{input:F10}}");
    f.set_visible(false);
    choose("Many");
    ASSERT_EQ(shown_rows().size(), static_cast<std::size_t>(fill_rows));
    for (int i = 0; i < fill_rows; ++i)
        box(i).set_text("v" + std::to_string(i));
    key(0, special_key::enter);
    // The eight boxes give v0 to v7, F8 and F9 fall back to d8 and d9, and F10 has no default and
    // so adds nothing.
    EXPECT_EQ(plat->clipboard(), "v0v1v2v3v4v5v6v7d8d9");
}

}  // namespace

}  // namespace pastrel
