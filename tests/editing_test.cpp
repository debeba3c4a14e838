#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/startup.h"
#include "fixture.h"
#include "forms/msgbox.h"
#include "forms/text.h"
#include "settings/settings.h"

namespace pastrel {

namespace {

using items = std::vector<std::pair<std::string, std::string>>;

// Five items with a blank caption at index 2: the list shows four rows.
const items five_with_a_hole = {{"A", "a"}, {"B", "b"}, {"", ""}, {"D", "d"}, {"E", "e"}};

// A store that refuses every write once `writes_left` reaches 0 (-1: never), with or without
// transactions (the registry has none).
class refusing_store : public forwarding_store {
  public:
    explicit refusing_store(bool transactions)
        : forwarding_store(make_test_store()), transactions_(transactions) {}
    // A positive value counts accepted writes: with 3, three go through and the fourth is refused,
    // as is each later one until a test sets the field again.
    int writes_left = -1;

    bool write(const std::string& path,
               const std::string& name,
               const std::string& value) override {
        if (writes_left == 0)
            return false;
        if (writes_left > 0)
            --writes_left;
        return inner_->write(path, name, value);
    }
    bool has_transactions() const override { return transactions_ && inner_->has_transactions(); }
    bool begin() override { return !transactions_ || inner_->begin(); }
    bool begin_reads() override { return !transactions_ || inner_->begin_reads(); }
    bool commit() override { return !transactions_ || inner_->commit(); }
    void rollback() override {
        if (transactions_)
            inner_->rollback();
    }

  private:
    bool transactions_;
};

class editing_test : public program_test {
  protected:
    void load(const items& seeded) {
        seed(seeded);
        ASSERT_TRUE(frmmain_load(*prog));
        // The window is shown by hand, so that tests can check whether an action leaves it open or
        // closes it.
        f().set_visible(true);
    }
    frmmain_form& f() { return prog->frmmain; }
    void select(int row) {
        // Going through -1 first makes this a fresh selection even when the row is already
        // current, so the boxes are filled again.
        f().lst_items.set_list_index(-1);
        f().lst_items.set_list_index(row);
    }
    // Caption and text stored at indices 0..Number.
    items stored_items() {
        items out;
        // Number is the highest index, so the loop includes it: "2" reads items 0, 1 and 2. A
        // blank item in between is returned as well, which lets a test see a hole.
        long top = to_number(stored(program_key, "Number"));
        for (long i = 0; i <= top; ++i)
            out.emplace_back(stored(item_key(i), "Caption"), stored(item_key(i), "Text"));
        return out;
    }
    // What each row loads into the two boxes.
    items loaded_rows() {
        // Selecting each row replaces what is in the boxes and leaves the last row selected, so an
        // unsaved edit is gone after this call.
        items out;
        for (int r = 0; r < f().lst_items.list_count(); ++r) {
            select(r);
            out.emplace_back(f().txt_caption.text(), f().txt_text.text());
        }
        return out;
    }
};

TEST_F(editing_test, selecting_a_stored_row_fills_both_boxes_and_enables_only_the_text_save) {
    load({{"A", "a"}, {"B", "b"}, {"C", "c"}});
    f().lst_items.set_list_index(1);
    EXPECT_EQ(f().txt_caption.text(), "B");
    EXPECT_EQ(f().txt_text.text(), "b");
    // Filling the boxes must not count as an edit of the caption: its Save stays off, while the
    // text tab's Save comes on for a stored row.
    EXPECT_FALSE(f().cmd_save.enabled());
    EXPECT_TRUE(f().cmd_txt.enabled());
    EXPECT_TRUE(f().cmd_delete.enabled());
    EXPECT_TRUE(f().Frame1.visible());
    EXPECT_TRUE(f().Frame1.enabled());
    EXPECT_FALSE(f().cmd_apply.enabled());

    // After a Save the boxes already hold the item: selecting it again runs no change
    // handler, and the text tab's Save still comes back.
    f().cmd_txt.click();
    EXPECT_FALSE(f().cmd_txt.enabled());
    f().lst_items.set_list_index(1);
    EXPECT_EQ(f().txt_text.text(), "b");
    EXPECT_TRUE(f().cmd_txt.enabled());

    f().lst_items.set_list_index(-1);
    EXPECT_FALSE(f().cmd_delete.enabled());
    EXPECT_FALSE(f().Frame1.visible());
    EXPECT_FALSE(f().Frame1.enabled());
    EXPECT_FALSE(f().cmd_save.enabled());
}

TEST_F(editing_test, an_added_row_shows_the_default_texts_and_is_stored_by_apply) {
    load({{"A", "a"}, {"B", "b"}, {"C", "c"}});
    f().cmd_add.click();
    EXPECT_EQ(rows(), (std::vector<std::string>{"A", "B", "C", "NEW-ITEM"}));
    EXPECT_TRUE(f().cmd_apply.enabled());
    f().lst_items.set_list_index(3);
    EXPECT_EQ(f().txt_caption.text(), "NEW-ITEM");
    // The default text carries the index the row will get: three items occupy 0 to 2, so the new
    // one is number 3.
    EXPECT_EQ(f().txt_text.text(), "Item number 3");
    EXPECT_TRUE(f().cmd_save.enabled());
    EXPECT_TRUE(f().cmd_txt.enabled());
    // Until Apply the new row exists in the window alone; Number and the item's key are unchanged.
    EXPECT_EQ(stored(program_key, "Number"), "2");
    EXPECT_FALSE(store().key_exists(item_key(3)));

    f().cmd_apply.click();
    EXPECT_EQ(stored(program_key, "Number"), "3");
    EXPECT_EQ(stored(item_key(3), "Caption"), "NEW-ITEM");
    EXPECT_EQ(stored(item_key(3), "Text"), "Item number 3");
    EXPECT_EQ(rows(), (std::vector<std::string>{"A", "B", "C", "NEW-ITEM"}));
    // Apply reloads the list, which drops the selection.
    EXPECT_EQ(f().lst_items.list_index(), -1);
    EXPECT_FALSE(f().cmd_apply.enabled());
}

TEST_F(editing_test, save_stores_the_boxes_as_the_store_can_keep_them) {
    std::string spaced = "  leading and trailing  \r\nsecond line\r\n\r\n";
    std::string thousands;
    for (int i = 0; i < 500; ++i)
        thousands += "line " + std::to_string(i) + " of a long snippet\r\n";
    // The "end" appended below marks the tail, so a text cut at 32000 or 40000 characters cannot
    // pass as complete.
    std::string beyond_32000(40000, 'x');
    beyond_32000 += "end";
    std::string c150;
    // The letters run through the alphabet, so keeping the wrong hundred characters would give a
    // different string, not the same one by chance.
    for (int i = 0; i < 150; ++i)
        c150 += static_cast<char>('a' + i % 26);
    std::string umlauts150;
    for (int i = 0; i < 150; ++i)
        umlauts150 += "\xC3\xA4";  // ä, two bytes each

    struct {
        const char* name;
        std::string caption;
        std::string text;
        std::string stored_caption;  // also what the row shows again
    } cases[] = {
        {"blank caption", "   ", "t", "No Blanks Allowed"},
        {"150-character caption", c150, "t", c150.substr(0, 100)},
        {"150 two-byte characters", umlauts150, "t", umlauts150.substr(0, 200)},
        {"spaces and line breaks kept", "S", spaced, "S"},
        {"several thousand characters", "T", thousands, "T"},
        {"beyond 32000 characters", "L", beyond_32000, "L"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        load({{"A", "a"}, {"B", "b"}, {"C", "c"}});
        f().lst_items.set_list_index(1);
        // The boxes are set after the selection, because selecting a row overwrites them.
        f().txt_caption.set_text(c.caption);
        f().txt_text.set_text(c.text);
        f().cmd_save.click();

        EXPECT_TRUE(plat->messages.empty());
        EXPECT_EQ(stored(item_key(1), "Caption"), c.stored_caption);
        EXPECT_EQ(stored(item_key(1), "Text"), c.text);
        // The size counts characters as char_count does, which differs from the byte length as
        // soon as a text holds multi-byte letters.
        EXPECT_EQ(stored(item_key(1), "size"), std::to_string(char_count(c.text)));
        EXPECT_EQ(stored(program_key, "Number"), "2");
        // The neighbours on both sides must keep their texts, which shows the save hit index 1 and
        // nothing else.
        EXPECT_EQ(stored(item_key(0), "Text"), "a");
        EXPECT_EQ(stored(item_key(2), "Text"), "c");
        if (c.caption == "   ") {
            // The box shows the replacement caption right after Save, before the row is selected
            // again.
            EXPECT_EQ(f().txt_caption.text(), "No Blanks Allowed");
        }
        select(1);
        EXPECT_EQ(f().txt_caption.text(), c.stored_caption);
        EXPECT_EQ(f().txt_text.text(), c.text);
        // Apply afterwards changes nothing of it.
        f().cmd_apply.click();
        EXPECT_EQ(stored(item_key(1), "Text"), c.text);
    }
}

TEST_F(editing_test, apply_without_save_loses_the_edit_and_keeps_every_text_exactly) {
    // Texts that trimming would damage. The last one is all spaces under a real caption: a blank
    // caption makes a hole, a blank text does not.
    const items exact = {{"A", "  two leading"},
                         {"B", "two trailing  "},
                         {"C", "\r\nline breaks around\r\n"},
                         {"D", "   "}};
    load(exact);
    f().lst_items.set_list_index(1);
    // Apply stores the options and the list, not an edit that is still sitting in the boxes, so
    // this text must not show up in the store.
    f().txt_text.set_text("edited, never saved");
    f().chk_typeit.set_value(1);
    f().cmd_apply.click();
    EXPECT_EQ(stored_items(), exact);
    EXPECT_EQ(stored(program_key, "chk_typeit"), "1");
    EXPECT_EQ(loaded_rows(), exact);
}

TEST_F(editing_test, across_a_hole_every_row_loads_saves_and_reloads_its_own_item) {
    load(five_with_a_hole);
    EXPECT_EQ(rows(), (std::vector<std::string>{"A", "B", "D", "E"}));
    // Row 2 shows D, which is stored at index 3. Using the row number as the index would load the
    // blank item instead.
    EXPECT_EQ(loaded_rows(), (items{{"A", "a"}, {"B", "b"}, {"D", "d"}, {"E", "e"}}));

    struct {
        const char* name;
        int edited_row;  // -1: Apply without an edit
    } cases[] = {
        {"Save row 0", 0}, {"Save row 1", 1}, {"Save row 2", 2}, {"Save row 3", 3}, {"Apply", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        load(five_with_a_hole);
        items expected = {{"A", "a"}, {"B", "b"}, {"D", "d"}, {"E", "e"}};
        if (c.edited_row >= 0) {
            f().lst_items.set_list_index(c.edited_row);
            f().txt_text.set_text("edited");
            f().cmd_txt.click();
            // The edit is expected under the row's own caption. Saving row 2 must change D, and D
            // then moves from index 3 to 2 as the hole closes.
            expected[c.edited_row].second = "edited";
        } else {
            f().cmd_apply.click();
        }
        EXPECT_TRUE(plat->messages.empty());
        // The hole is closed: nothing lost, nothing moved into another item, nothing left
        // above Number.
        EXPECT_EQ(stored(program_key, "Number"), "3");
        // Four items remain, at 0 to 3, so Number falls from 4 to 3. The old index 4 must be
        // blank, or E would still be stored there a second time.
        EXPECT_EQ(stored_items(), expected);
        EXPECT_TRUE(is_blank(stored(item_key(4), "Caption")));
        // row_index gives the stored index for each row; with the hole gone, the two run in step
        // again.
        EXPECT_EQ(prog->state.row_index, (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(loaded_rows(), expected);
        std::vector<std::string> captions;
        for (const auto& item : expected)
            captions.push_back(item.first);
        EXPECT_EQ(visible_menu_items(), captions);
    }
}

TEST_F(editing_test, save_keeps_the_other_added_rows) {
    load({{"A", "a"}, {"B", "b"}, {"C", "c"}});
    f().cmd_add.click();
    f().cmd_add.click();
    // The two added rows are 3 and 4. Saving the second must also store the first, which was never
    // selected, or index 3 would be left without its item.
    f().lst_items.set_list_index(4);
    EXPECT_EQ(f().txt_text.text(), "Item number 4");
    f().txt_caption.set_text("Mine");
    f().cmd_save.click();
    EXPECT_EQ(stored_items(), (items{{"A", "a"},
                                     {"B", "b"},
                                     {"C", "c"},
                                     {"NEW-ITEM", "Item number 3"},
                                     {"Mine", "Item number 4"}}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"A", "B", "C", "NEW-ITEM", "Mine"}));
}

TEST_F(editing_test, save_with_no_row_selected_writes_nothing) {
    load({{"A", "a"}, {"B", "b"}});
    // No row selected since the start, and a selection that ended.
    f().txt_text.set_text("typed before any selection");
    f().cmd_txt.click();
    f().lst_items.set_list_index(0);
    f().txt_text.set_text("saved");
    f().cmd_txt.click();
    f().lst_items.set_list_index(1);
    f().lst_items.set_list_index(-1);
    f().txt_text.set_text("typed after the selection ended");
    f().cmd_txt.click();
    EXPECT_EQ(stored_items(), (items{{"A", "saved"}, {"B", "b"}}));
    EXPECT_FALSE(store().key_exists(item_key(-1)));
}

// A Save leaves no row selected, but the boxes still show the item: an edit made after it
// (the text, after the caption was saved) is saved to that item by either Save button, and
// to no other once another row is chosen.
TEST_F(editing_test, after_a_save_the_boxes_still_belong_to_the_saved_item) {
    load({{"A", "a"}, {"B", "b"}});
    f().cmd_add.click();
    f().lst_items.set_list_index(2);
    f().txt_caption.set_text("Mine");
    f().cmd_save.click();
    ASSERT_EQ(f().lst_items.list_index(), -1);
    EXPECT_FALSE(f().cmd_txt.enabled());
    f().txt_text.set_text("my own text");
    EXPECT_TRUE(f().cmd_txt.enabled());
    f().cmd_txt.click();
    EXPECT_EQ(stored_items(), (items{{"A", "a"}, {"B", "b"}, {"Mine", "my own text"}}));
    f().txt_text.set_text("and once more");
    f().cmd_save.click();
    EXPECT_EQ(stored_items(), (items{{"A", "a"}, {"B", "b"}, {"Mine", "and once more"}}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"A", "B", "Mine"}));
    EXPECT_TRUE(plat->messages.empty());
}

// Yes at OK's question saves what the Save buttons would: the selected (or just saved)
// snippet's caption, text and abbreviation in the boxes, with their checks and messages,
// together with the options. No keeps everything as it was.
TEST_F(editing_test, yes_at_the_question_saves_the_edit_in_the_boxes_as_save_would) {
    const items three = {{"A", "a"}, {"B", "b"}, {"C", "c"}};
    // As reported: Add, the new row chosen, its caption typed and saved, then a text typed.
    auto caption_saved_then_text = [](frmmain_form& g) {
        g.cmd_add.click();
        g.lst_items.set_list_index(3);
        g.txt_caption.set_text("Mine");
        g.cmd_save.click();
        g.txt_text.set_text("my own text");
    };
    struct {
        const char* name;
        std::function<void(frmmain_form&)> act;
        int answer;
        items stored;
        bool hidden;
        std::size_t messages;  // the question, and any message of the save
    } cases[] = {
        {"caption saved, then a text typed",
         caption_saved_then_text,
         answer_yes,
         {{"A", "a"}, {"B", "b"}, {"C", "c"}, {"Mine", "my own text"}},
         true,
         1},
        {"caption and text never saved",
         [](frmmain_form& g) {
             g.cmd_add.click();
             g.lst_items.set_list_index(3);
             g.txt_caption.set_text("Mine");
             g.txt_text.set_text("my own text");
         },
         answer_yes,
         {{"A", "a"}, {"B", "b"}, {"C", "c"}, {"Mine", "my own text"}},
         true,
         1},
        {"a stored snippet's text, with a blank caption",
         [](frmmain_form& g) {
             g.chk_typeit.set_value(1);
             g.lst_items.set_list_index(1);
             g.txt_caption.set_text("  ");
             g.txt_text.set_text("b edited");
         },
         answer_yes,
         {{"A", "a"}, {"No Blanks Allowed", "b edited"}, {"C", "c"}},
         true,
         1},
        {"No",
         caption_saved_then_text,
         answer_no,
         {{"A", "a"}, {"B", "b"}, {"C", "c"}, {"Mine", "Item number 3"}},
         true,
         1},
        {"an abbreviation that another snippet has",
         [](frmmain_form& g) {
             g.lst_items.set_list_index(0);
             g.txt_abbrev.set_text(";a");
             g.cmd_save.click();
             g.cmd_add.click();
             g.lst_items.set_list_index(3);
             g.txt_text.set_text("my own text");
             g.txt_abbrev.set_text(";a");
         },
         answer_yes, three, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        headless_platform plat2(make_test_store());
        seed_store(plat2.store(), three, {});
        program prog2(plat2);
        ASSERT_TRUE(frmmain_load(prog2));
        frmmain_form& g = prog2.frmmain;
        g.set_visible(true);
        c.act(g);
        ASSERT_TRUE(g.cmd_apply.enabled());
        plat2.messages.clear();
        plat2.message_answers = {c.answer};
        g.cmd_ok.click();
        ASSERT_GE(plat2.messages.size(), 1u);
        EXPECT_EQ(plat2.messages[0].prompt, unsaved_question);
        EXPECT_EQ(plat2.messages.size(), c.messages);
        items got;
        long top = to_number(plat2.store().read(program_key, "Number").value_or("-1"));
        for (long i = 0; i <= top; ++i)
            got.emplace_back(plat2.store().read(item_key(i), "Caption").value_or(""),
                             plat2.store().read(item_key(i), "Text").value_or(""));
        EXPECT_EQ(got, c.stored);
        EXPECT_EQ(!g.visible(), c.hidden);
        // A Yes that stored everything ends clean; No and a refused save keep it marked.
        EXPECT_EQ(g.cmd_apply.enabled(), c.answer == answer_no || !c.hidden);
        if (c.answer == answer_yes && c.hidden) {
            EXPECT_EQ(plat2.store().read(program_key, "chk_typeit").value_or(""),
                      std::to_string(g.chk_typeit.value()));
        }
    }
}

// The stored size is only a hint: fill_menu refreshes it, and until then it may be
// missing or wrong, as after a capture.
TEST_F(editing_test, a_damaged_size_still_loads_the_whole_text) {
    std::string whole = "  a text longer than its size says  ";
    // The text is 36 characters long, so the sizes cover missing, not a number, zero, too small
    // and too large.
    for (const char* size : {"", "abc", "0", "3", "99999"}) {
        SCOPED_TRACE(std::string("size '") + size + "'");
        restart();
        load({{"A", "first"}, {"B", whole}});
        // Written after load, because loading refreshes the size and would undo the damage.
        write_value(store(), item_key(1), "size", size);
        // Moving to row 0 first makes the next line a real change of row, which reads item 1 with
        // its damaged size.
        f().lst_items.set_list_index(0);
        f().lst_items.set_list_index(1);
        EXPECT_EQ(f().txt_caption.text(), "B");
        EXPECT_EQ(f().txt_text.text(), whole);
        f().cmd_apply.click();
        EXPECT_EQ(stored_items(), (items{{"A", "first"}, {"B", whole}}));
    }
}

TEST_F(editing_test, an_item_stored_while_the_list_was_not_reloaded_is_kept) {
    load({{"A", "a"}, {"B", "b"}, {"C", "c"}});
    // The added row expects index 3, the very index the capture then takes in the store. Apply
    // must keep both: the new row goes to 3 and the captured item moves to 4.
    f().cmd_add.click();
    // A capture stores item 3 without reloading the list the user is editing.
    make_key(store(), item_key(3));
    write_value(store(), item_key(3), "Caption", "captured");
    write_value(store(), item_key(3), "Text", "captured text");
    write_value(store(), program_key, "Number", "3");
    f().cmd_apply.click();
    EXPECT_EQ(stored_items(), (items{{"A", "a"},
                                     {"B", "b"},
                                     {"C", "c"},
                                     {"NEW-ITEM", "Item number 3"},
                                     {"captured", "captured text"}}));
    EXPECT_EQ(rows().size(), 5u);
}

// A refused save shows a message, keeps Apply enabled and the window open, and changes
// nothing on a store with transactions; once the store takes writes again, the same action
// stores everything.
TEST_F(editing_test, a_save_the_store_refuses_is_reported_and_can_be_repeated) {
    enum action { apply, ok_yes, save };
    for (action a : {apply, ok_yes, save}) {
        SCOPED_TRACE(a == apply ? "Apply" : a == ok_yes ? "OK, Yes" : "Save");
        auto st = std::make_unique<refusing_store>(true);
        // restart takes over the pointer, so this reference is what lets the test change
        // writes_left afterwards. It is valid until the next restart.
        refusing_store& raw = *st;
        restart(std::move(st));
        load(five_with_a_hole);
        f().chk_typeit.set_value(1);
        if (a == save) {
            f().lst_items.set_list_index(2);
            f().txt_text.set_text("edited D");
        }
        // Kept as one function so that the second attempt is exactly the first action again, with
        // nothing reselected or retyped.
        auto act = [&] {
            if (a == apply)
                f().cmd_apply.click();
            else if (a == ok_yes)
                plat->message_answers = {answer_yes}, f().cmd_ok.click();
            else
                f().cmd_save.click();
        };
        // Set after load, which needs to write; from here the very first write is refused.
        raw.writes_left = 0;
        act();

        // OK first asks its question and then reports the refusal, so the refusal is the last
        // message, not the only one.
        const auto& last = plat->messages.back();
        EXPECT_EQ(last.prompt, store_refused_message);
        EXPECT_EQ(last.title, "Varnock Pastrel");
        EXPECT_TRUE(f().cmd_apply.enabled());
        EXPECT_TRUE(f().visible());
        // The rollback brings back the hole too, so a partly closed list would show up here.
        EXPECT_EQ(stored_items(), five_with_a_hole);
        EXPECT_EQ(stored(program_key, "chk_typeit"), "0");
        EXPECT_EQ(rows(), (std::vector<std::string>{"A", "B", "D", "E"}));
        if (a == save) {
            // The selection and the edited text must survive, since the second attempt saves them
            // without typing again.
            EXPECT_EQ(f().lst_items.list_index(), 2);
            EXPECT_EQ(f().txt_text.text(), "edited D");
        }

        raw.writes_left = -1;
        std::size_t shown = plat->messages.size();
        act();
        // A successful repeat adds no message, except that OK asks its question once more.
        EXPECT_EQ(plat->messages.size(), shown + (a == ok_yes ? 1 : 0));
        EXPECT_EQ(stored_items(),
                  (items{{"A", "a"}, {"B", "b"}, {"D", a == save ? "edited D" : "d"}, {"E", "e"}}));
        EXPECT_EQ(stored(program_key, "chk_typeit"), "1");
        // Apply and OK leave nothing pending, while Save keeps Apply enabled. Only OK closes the
        // window.
        EXPECT_EQ(f().cmd_apply.enabled(), a == save);
        EXPECT_EQ(f().visible(), a != ok_yes);
    }
}

// Without transactions a refusal can come halfway through the rewrite. The rows must then
// still stand for what the store holds, so trying again loses nothing.
TEST_F(editing_test, a_rewrite_refused_halfway_without_transactions_loses_nothing) {
    // Each number stops the rewrite at a different write, so the store is left in several
    // half-finished states.
    for (int allowed : {1, 3, 7, 9, 11, 12, 14}) {
        SCOPED_TRACE("writes taken: " + std::to_string(allowed));
        auto st = std::make_unique<refusing_store>(false);
        refusing_store& raw = *st;
        restart(std::move(st));
        load(five_with_a_hole);
        f().cmd_add.click();
        raw.writes_left = allowed;
        f().cmd_apply.click();
        EXPECT_EQ(plat->messages.back().prompt, store_refused_message);
        EXPECT_TRUE(f().cmd_apply.enabled());
        // Each row loads what the store holds under it.
        for (int r = 0; r < f().lst_items.list_count(); ++r) {
            select(r);
            // The list and the store must agree even now: the caption read through the row has to
            // match the caption the row shows.
            EXPECT_EQ(f().txt_caption.text(), f().lst_items.list(r)) << "row " << r;
        }
        EXPECT_EQ(rows().back(), "NEW-ITEM");

        raw.writes_left = -1;
        f().cmd_apply.click();
        EXPECT_FALSE(f().cmd_apply.enabled());
        items now = stored_items();
        // Searches for each item rather than comparing the whole list, because where the refusal
        // came may affect the number and place of the items.
        for (const auto& item : items{{"A", "a"}, {"B", "b"}, {"D", "d"}, {"E", "e"}})
            EXPECT_NE(std::find(now.begin(), now.end(), item), now.end()) << item.first;
        // The added row comes last, and its text must name the index it ended up with: with five
        // items stored, that is "Item number 4".
        EXPECT_EQ(now.back(), (std::pair<std::string, std::string>{
                                  "NEW-ITEM", "Item number " + std::to_string(now.size() - 1)}));
    }
}

}  // namespace

}  // namespace pastrel
