#include <gtest/gtest.h>

#include <algorithm>

#include "app/startup.h"
#include "fixture.h"
#include "forms/text.h"
#include "store/items.h"
#include "tray/menu.h"

namespace pastrel {

namespace {

// The items 0 .. Number exactly as stored, holes included (an empty caption).
std::vector<item_rec> stored_list(store_backend& store) {
    std::vector<item_rec> out;
    int top = read_top_index(store);
    for (int i = 0; i <= top; ++i)
        out.push_back(read_stored_item(store, i));
    return out;
}

std::vector<std::string> captions_of(const std::vector<item_rec>& items) {
    std::vector<std::string> out;
    for (const item_rec& item : items) {
        if (!trim(item.caption).empty())
            out.push_back(item.caption);
    }
    return out;
}

bool same_item(const item_rec& a, const item_rec& b) {
    return a.caption == b.caption && a.text == b.text && a.abbreviation == b.abbreviation &&
           a.fields == b.fields;
}

// Tells which control the program last asked to take the keyboard focus.
struct focus_view : form_view {
    void changed(control& c, prop p) override {
        if (p == prop::focus)
            focused = &c;
    }
    control* focused = nullptr;
};

const std::vector<item_rec> four{
    {"Alpha", "first text", ";a", false},
    {"Beta", "second text", "", true},
    {"Gamma", "Grüße aus Zürich", ";g", false},
    {"Delta", "fourth text", ";d", true},
};

class order_test : public program_test {
  protected:
    // Stores `items` at 0 up, blanks the captions at `holes`, and loads the settings screen.
    void load(const std::vector<item_rec>& items, const std::vector<int>& holes = {}) {
        seed({});
        ASSERT_TRUE(write_item_list(store(), items, -1));
        for (int hole : holes)
            ASSERT_TRUE(write_value(store(), item_key(hole), "Caption", ""));
        ASSERT_TRUE(frmmain_load(*prog));
    }
    frmmain_form& f() { return prog->frmmain; }
    std::string selected() {
        int r = f().lst_items.list_index();
        return r < 0 ? std::string() : f().lst_items.list(r);
    }
    void select(const std::string& caption) {
        const std::vector<std::string>& all = f().lst_items.rows();
        auto at = std::find(all.begin(), all.end(), caption);
        ASSERT_NE(at, all.end()) << caption;
        f().lst_items.set_list_index(static_cast<int>(at - all.begin()));
    }
};

TEST_F(order_test, a_move_swaps_the_stored_items_with_everything_they_carry) {
    struct {
        const char* name;
        std::vector<int> holes;
        const char* chosen;
        std::function<void(frmmain_form&)> act;
        std::vector<std::string> after;  // the captions in store order afterwards
    } cases[] = {
        {"second up", {}, "Beta", [](frmmain_form& g) { g.cmd_up.click(); },
         {"Beta", "Alpha", "Gamma", "Delta"}},
        {"first down", {}, "Alpha", [](frmmain_form& g) { g.cmd_down.click(); },
         {"Beta", "Alpha", "Gamma", "Delta"}},
        {"first up: stays", {}, "Alpha", [](frmmain_form& g) { g.cmd_up.click(); },
         {"Alpha", "Beta", "Gamma", "Delta"}},
        {"last down: stays", {}, "Delta", [](frmmain_form& g) { g.cmd_down.click(); },
         {"Alpha", "Beta", "Gamma", "Delta"}},
        {"last up with Ctrl+Up", {}, "Delta", [](frmmain_form& g) { g.lst_items.move_key(-1); },
         {"Alpha", "Beta", "Delta", "Gamma"}},
        {"Ctrl+Down", {}, "Beta", [](frmmain_form& g) { g.lst_items.move_key(1); },
         {"Alpha", "Gamma", "Beta", "Delta"}},
        {"across a hole", {1}, "Gamma", [](frmmain_form& g) { g.cmd_up.click(); },
         {"Gamma", "Alpha", "Delta"}},
        {"down across a hole", {2}, "Beta", [](frmmain_form& g) { g.cmd_down.click(); },
         {"Alpha", "Delta", "Beta"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        load(four, c.holes);
        select(c.chosen);
        c.act(f());

        std::vector<item_rec> now = stored_list(store());
        EXPECT_EQ(captions_of(now), c.after);
        // Each snippet keeps its text, abbreviation and "Fill in fields" option.
        for (const item_rec& item : now) {
            if (item.caption.empty())
                continue;
            auto was = std::find_if(four.begin(), four.end(),
                                    [&](const item_rec& w) { return w.caption == item.caption; });
            ASSERT_NE(was, four.end());
            EXPECT_TRUE(same_item(item, *was)) << item.caption;
        }
        // The list, the menu and the abbreviations follow at once; the moved row stays
        // selected, with its own boxes.
        EXPECT_EQ(rows(), c.after);
        EXPECT_EQ(visible_menu_items(), c.after);
        EXPECT_EQ(selected(), c.chosen);
        EXPECT_EQ(f().txt_caption.text(), c.chosen);
        for (const auto& [abbreviation, index] :
             read_abbreviations(store(), read_top_index(store()))) {
            auto was = std::find_if(four.begin(), four.end(), [&](const item_rec& w) {
                return w.abbreviation == abbreviation;
            });
            EXPECT_EQ(read_caption(store(), index), was->caption) << abbreviation;
        }
        EXPECT_TRUE(plat->messages.empty());
    }
}

TEST_F(order_test, the_move_buttons_are_on_only_where_the_row_can_go) {
    load(four);
    EXPECT_FALSE(f().cmd_up.enabled());
    EXPECT_FALSE(f().cmd_down.enabled());
    select("Alpha");
    EXPECT_FALSE(f().cmd_up.enabled());
    EXPECT_TRUE(f().cmd_down.enabled());
    select("Delta");
    EXPECT_TRUE(f().cmd_up.enabled());
    EXPECT_FALSE(f().cmd_down.enabled());
    // A row added with Add has no stored place yet, and nothing moves past it.
    f().cmd_add.click();
    EXPECT_FALSE(f().cmd_up.enabled());
    EXPECT_FALSE(f().cmd_down.enabled());
    select("Delta");
    EXPECT_FALSE(f().cmd_down.enabled());
}

TEST_F(order_test, an_edit_not_saved_yet_stays_in_the_boxes_of_the_moved_row) {
    load(four);
    select("Gamma");
    f().txt_text.set_text("changed, not saved");
    f().cmd_up.click();
    EXPECT_EQ(selected(), "Gamma");
    EXPECT_EQ(f().txt_text.text(), "changed, not saved");
    EXPECT_TRUE(f().cmd_save.enabled());
    EXPECT_EQ(read_stored_item(store(), 1).text, "Grüße aus Zürich");
    f().cmd_save.click();
    EXPECT_EQ(read_stored_item(store(), 1).text, "changed, not saved");
    EXPECT_EQ(captions_of(stored_list(store())),
              (std::vector<std::string>{"Alpha", "Gamma", "Beta", "Delta"}));
}

// Without transactions, as on the registry, a move cut off after any number of writes still
// shows every snippet whole (one may show twice), and the finished move shows each once.
TEST_F(order_test, a_move_cut_off_anywhere_without_transactions_loses_no_snippet) {
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        ASSERT_LT(allowed, 200) << "the move never finished";
        auto owned = std::make_unique<cut_off_store>(make_test_store());
        cut_off_store& st = *owned;
        restart(std::move(owned));
        load(four);
        select("Gamma");
        st.writes_left = allowed;
        f().cmd_up.click();
        st.writes_left = -1;

        std::vector<item_rec> now = stored_list(store());
        for (const item_rec& was : four) {
            EXPECT_TRUE(std::any_of(now.begin(), now.end(),
                                    [&](const item_rec& i) { return same_item(i, was); }))
                << "lost " << was.caption;
        }
        for (const item_rec& item : now) {
            EXPECT_TRUE(item.caption.empty() ||
                        std::any_of(four.begin(), four.end(),
                                    [&](const item_rec& w) { return same_item(item, w); }))
                << "half written " << item.caption;
        }
        if (!st.cut) {
            EXPECT_EQ(captions_of(now),
                      (std::vector<std::string>{"Alpha", "Gamma", "Beta", "Delta"}));
            EXPECT_EQ(now.size(), 4u);
            break;
        }
        EXPECT_EQ(plat->messages.size(), 1u);
    }
}

TEST_F(order_test, add_selects_the_new_row_and_gives_its_caption_box_the_keys) {
    load(four);
    focus_view view;
    f().set_view(&view);
    f().cmd_add.click();
    f().set_view(nullptr);
    EXPECT_EQ(f().lst_items.list_index(), 4);
    EXPECT_TRUE(f().Frame1.visible());
    EXPECT_EQ(f().txt_caption.text(), "NEW-ITEM");
    EXPECT_EQ(view.focused, &f().txt_caption);
}

TEST_F(order_test, the_find_box_narrows_the_rows_by_words_case_and_accents) {
    struct {
        const char* typed;
        std::vector<std::string> shown;
    } cases[] = {
        {"", {"Alpha", "Beta", "Gamma", "Delta"}},
        {"ALPHA", {"Alpha"}},
        {"zurich", {"Gamma"}},
        {"text second", {"Beta"}},
        {"text", {"Alpha", "Beta", "Delta"}},
        {"a", {"Alpha", "Beta", "Gamma", "Delta"}},
        {"nothing like it", {}},
    };
    load(four, {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        f().txt_find.set_text(c.typed);
        EXPECT_EQ(rows(), c.shown);
        for (int r = 0; r < f().lst_items.list_count(); ++r)
            EXPECT_EQ(read_caption(store(), prog->state.row_index[r]), rows()[r]);
    }
    // Escape empties the box and every row shows again.
    f().txt_find.set_text("delta");
    ASSERT_TRUE(f().txt_find.on_special_key(special_key::escape));
    EXPECT_EQ(f().txt_find.text(), "");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Delta"}));
    EXPECT_FALSE(f().txt_find.on_special_key(special_key::escape));
}

TEST_F(order_test, delete_save_and_moves_act_on_the_right_snippet_while_the_list_is_narrowed) {
    const std::vector<std::string> all{"Alpha", "Beta", "Gamma", "Delta"};
    struct {
        const char* name;
        std::vector<int> holes;
        const char* typed;
        const char* chosen;
        std::function<void(frmmain_form&)> act;
        std::vector<std::string> stored_after;
        std::vector<std::string> shown_after;
    } cases[] = {
        {"delete", {}, "text", "Delta", [](frmmain_form& g) { g.cmd_delete.click(); },
         {"Alpha", "Beta", "Gamma"}, {"Alpha", "Beta"}},
        {"delete past a hole", {0}, "d", "Delta", [](frmmain_form& g) { g.cmd_delete.click(); },
         {"Beta", "Gamma"}, {"Beta"}},
        {"save",
         {},
         "text",
         "Delta",
         [](frmmain_form& g) {
             g.txt_caption.set_text("Omega");
             g.cmd_save.click();
         },
         {"Alpha", "Beta", "Gamma", "Omega"},
         {"Alpha", "Beta", "Omega"}},
        {"save with a hole",
         {1},
         "zurich",
         "Gamma",
         [](frmmain_form& g) {
             g.txt_text.set_text("Grüezi");
             g.cmd_save.click();
         },
         {"Alpha", "Gamma", "Delta"},
         {"Gamma"}},
        {"move up past a hidden row", {}, "text", "Delta",
         [](frmmain_form& g) { g.cmd_up.click(); }, {"Alpha", "Delta", "Gamma", "Beta"},
         {"Alpha", "Delta", "Beta"}},
        {"move down", {}, "text", "Alpha", [](frmmain_form& g) { g.lst_items.move_key(1); },
         {"Beta", "Alpha", "Gamma", "Delta"}, {"Beta", "Alpha", "Delta"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        load(four, c.holes);
        f().txt_find.set_text(c.typed);
        select(c.chosen);
        c.act(f());
        EXPECT_EQ(captions_of(stored_list(store())), c.stored_after);
        EXPECT_EQ(rows(), c.shown_after);
        EXPECT_EQ(f().txt_find.text(), c.typed);
        for (int r = 0; r < f().lst_items.list_count(); ++r)
            EXPECT_EQ(read_caption(store(), prog->state.row_index[r]), rows()[r]);
        EXPECT_TRUE(plat->messages.empty());
        // Every snippet not touched keeps its text.
        for (const item_rec& item : stored_list(store())) {
            auto was = std::find_if(four.begin(), four.end(),
                                    [&](const item_rec& w) { return w.caption == item.caption; });
            if (was != four.end() && item.caption != c.chosen) {
                EXPECT_TRUE(same_item(item, *was)) << item.caption;
            }
        }
    }
}

TEST_F(order_test, a_saved_row_stays_shown_and_editable_when_it_no_longer_matches) {
    load(four);
    f().txt_find.set_text("gamma");
    select("Gamma");
    f().txt_caption.set_text("Renamed");
    f().cmd_save.click();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Renamed"}));
    // The boxes still belong to it: a further edit is saved to it.
    f().txt_text.set_text("new text");
    f().cmd_txt.click();
    EXPECT_EQ(read_stored_item(store(), 2).caption, "Renamed");
    EXPECT_EQ(read_stored_item(store(), 2).text, "new text");
}

}  // namespace

}  // namespace pastrel
