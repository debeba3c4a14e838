#include <gtest/gtest.h>

#include <filesystem>

#include "app/startup.h"
#include "exchange/snippet_file.h"
#include "exchange/transfer.h"
#include "fixture.h"
#include "picker/picker.h"
#include "roles/files.h"
#include "settings/settings.h"
#include "typing/typing.h"

namespace pastrel {

namespace {

const std::vector<snippet> team_answers = {
    {"Opening hours", "Monday to Friday,\r\n9 to 5.\t\"Closed\" on holidays ✓", ""},
    {"-", "a dash", ""},
    {"  R&D  ", "Research and development", ""},
};

class team_test : public program_test {
  protected:
    std::string file(const std::string& name) { return path_in(plat->sys().private_dir(), name); }
    // The team file, in this platform's private folder.
    void name_team_file() {
        if (team_path.empty())
            team_path = file("team.json");
    }
    void write_team(const std::vector<snippet>& snippets) {
        name_team_file();
        ASSERT_EQ(write_file(team_path, write_snippet_file(snippets)), file_status::ok);
    }
    // Own snippets, the team file set, Type It and the sound as given.
    void start(const char* typeit = "0", const char* mon = "0") {
        name_team_file();
        seed_store(
            store(), {{"Signature", "Kind regards"}, {"Address", "1 Main Street"}},
            {{"team_file", team_path}, {"chk_typeit", typeit}, {"chk_wav", "1"}, {"mon", mon}});
        ASSERT_TRUE(frmmain_load(*prog));
    }
    // Opens the popup and chooses line `choose` (-1: none); the lines, a separator as "---".
    std::vector<std::string> popup(int choose = -1) {
        std::vector<std::string> lines;
        plat->popup_choice = [&](const std::vector<popup_item>& items) {
            for (const popup_item& item : items)
                lines.push_back(item.separator ? "---" : item.text);
            return choose;
        };
        plat->ui().on_tray_click(tray_click::left_down);
        return lines;
    }
    // The popup's lines after the fixed head.
    std::vector<std::string> tail(int choose = -1) {
        std::vector<std::string> lines = popup(choose);
        return std::vector<std::string>(lines.begin() + 7, lines.end());
    }

    // The watch reports a change of the file; it is read only once it has been left alone.
    void changed() { plat->sys().on_watched_file_changed(); }
    // A moment of quiet passes: the settle timer's tick, then the reading it started.
    void settle() {
        prog->frmmain.tim_team.tick();
        plat->finish_background();
    }
    // The balloons about the team file so far.
    std::vector<std::string> told() const {
        std::vector<std::string> out;
        for (const auto& [title, message] : plat->notifications)
            out.push_back(message);
        return out;
    }

  public:
    std::string team_path;
};

const std::vector<std::string> own_tail = {"Signature", "Address"};
const std::vector<std::string> full_tail = {"Signature",     "Address", "---",
                                            "Opening hours", "-",       "R&&D"};

TEST_F(team_test, team_snippets_follow_the_own_ones_under_a_separator_and_deliver_as_they_do) {
    write_team(team_answers);
    start("0", "1");
    EXPECT_EQ(plat->watched_file, team_path);
    // The file is read in the background, never while the popup waits.
    EXPECT_EQ(plat->background.size(), 1u);
    EXPECT_EQ(tail(), own_tail);
    std::optional<std::uint64_t> stamp = store().change_stamp(program_key);

    plat->finish_background();
    // A caption of "-" is a snippet there, not a separator; "&" is an ampersand.
    EXPECT_EQ(tail(), full_tail);
    tail(7 + 5);  // "R&D"
    EXPECT_EQ(plat->clipboard(), "Research and development");
    EXPECT_EQ(plat->sounds, std::vector<std::string>{"c:\\windows\\ding.wav"});
    tail(7 + 4);  // "-"
    EXPECT_EQ(plat->clipboard(), "a dash");

    // Nothing of the team file reaches the store, the settings list or an export, nor does
    // the monitor take a delivered team snippet for a copy of the user's.
    plat->finish_background();
    plat->clip().on_changed();
    EXPECT_EQ(store().change_stamp(program_key), stamp);
    EXPECT_EQ(rows(), own_tail);
    EXPECT_EQ(export_snippets(store()).size(), 2u);
    EXPECT_TRUE(plat->messages.empty());
}

TEST_F(team_test, type_it_types_a_team_snippet_and_the_picker_lists_them_marked_after_the_own) {
    write_team(team_answers);
    start("1");
    plat->finish_background();
    plat->foreground = window_handle{42};
    plat->desk().on_hotkey();
    EXPECT_EQ(prog->frmpicker.lst_picker.rows(),
              (std::vector<std::string>{"Signature", "Address", "Opening hours (team)", "- (team)",
                                        "R&D (team)", "Long Date : Friday, March 14 1997",
                                        "Short Date : 3/14/97"}));
    prog->frmpicker.txt_search.set_text("holidays");  // in the text
    EXPECT_EQ(prog->frmpicker.lst_picker.rows(), std::vector<std::string>{"Opening hours (team)"});
    EXPECT_TRUE(prog->frmpicker.txt_search.on_special_key(special_key::enter));
    EXPECT_EQ(plat->typed, text_to_keys(team_answers[0].text));
    EXPECT_EQ(plat->brought_to_front.back(), window_handle{42});
}

TEST_F(team_test, a_file_that_turns_bad_is_told_once_and_the_last_good_copy_stays) {
    struct case_rec {
        const char* name;
        std::function<void(team_test&)> spoil;
        const char* reason;
    };
    const case_rec cases[] = {
        {"missing", [](team_test& t) { remove_file(t.team_path); }, "The file does not exist."},
        {"not JSON",
         [](team_test& t) { ASSERT_EQ(write_file(t.team_path, "{\"format\": "), file_status::ok); },
         "not valid JSON"},
        {"newer",
         [](team_test& t) {
             ASSERT_EQ(
                 write_file(t.team_path,
                            R"({"format": "pastrel-snippets", "version": 9, "snippets": []})"),
                 file_status::ok);
         },
         "newer Pastrel"},
        {"a folder",
         [](team_test& t) {
             remove_file(t.team_path);
             std::filesystem::create_directory(std::filesystem::u8path(t.team_path));
         },
         "folder"},
    };
    for (const case_rec& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        team_path.clear();
        name_team_file();
        std::filesystem::remove(std::filesystem::u8path(team_path));
        write_team(team_answers);
        start();
        plat->finish_background();
        ASSERT_EQ(tail(), full_tail);
        plat->finish_background();  // the popup's own look

        c.spoil(*this);
        changed();
        // Nothing is read while the change settles, and the first reading that fails is
        // not told yet: the file may still be being written.
        EXPECT_EQ(plat->finish_background(), 0);
        settle();
        EXPECT_TRUE(told().empty());
        settle();
        ASSERT_EQ(told().size(), 1u);
        EXPECT_TRUE(plat->messages.empty());  // a balloon, never a box
        // The balloon names the file, what is wrong with it and that the last copy stays.
        auto tells_the_problem = [&](const std::string& message) {
            EXPECT_NE(message.find(team_path), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
            EXPECT_NE(message.find("last read"), std::string::npos) << message;
        };
        tells_the_problem(told()[0]);

        // Further popups, changes and readings: the same copy, no second message.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(tail(), full_tail);
            plat->finish_background();
            changed();
            settle();
            settle();
        }
        EXPECT_EQ(told().size(), 1u);
        tail(7 + 1);  // own snippets deliver as before
        EXPECT_EQ(plat->clipboard(), "1 Main Street");

        // Read fine again, a new copy shows; spoiled once more, it is told once more.
        std::filesystem::remove(std::filesystem::u8path(team_path));
        write_team({{"Returns", "30 days", ""}});
        changed();
        settle();
        EXPECT_EQ(tail(), (std::vector<std::string>{"Signature", "Address", "---", "Returns"}));
        plat->finish_background();
        c.spoil(*this);
        changed();
        settle();
        settle();
        ASSERT_EQ(told().size(), 2u);
        tells_the_problem(told()[1]);
        EXPECT_TRUE(plat->messages.empty());
    }
}

TEST_F(team_test, the_popup_shows_the_last_copy_at_once_and_a_box_waits_until_it_closes) {
    write_team(team_answers);
    start();
    plat->finish_background();
    // Each popup looks at the file again in the background, for shares whose changes the
    // system does not report; what it finds shows next time.
    write_team({{"Returns", "30 days", ""}});
    EXPECT_EQ(tail(), full_tail);
    EXPECT_EQ(plat->background.size(), 1u);
    plat->finish_background();
    EXPECT_EQ(tail(), (std::vector<std::string>{"Signature", "Address", "---", "Returns"}));

    // Where no balloon can be shown, the problem comes as a box, never over the popup: a
    // reading that ends while the popup is open changes neither its entries nor what they
    // deliver, and the box comes after the popup.
    plat->refuse_notify = true;
    plat->finish_background();
    remove_file(team_path);
    tail();
    plat->finish_background();  // fails once; the second look confirms it
    std::size_t during = 99;
    plat->popup_choice = [&](const std::vector<popup_item>&) {
        settle();
        during = plat->messages.size();
        return 7 + 3;  // "Returns"
    };
    plat->ui().on_tray_click(tray_click::left_down);
    EXPECT_EQ(during, 0u);
    EXPECT_EQ(plat->clipboard(), "30 days");
    ASSERT_EQ(plat->messages.size(), 1u);
    EXPECT_NE(plat->messages[0].prompt.find("does not exist"), std::string::npos);
    EXPECT_TRUE(told().empty());
}

TEST_F(team_test, a_new_path_takes_effect_on_apply_and_a_reading_of_the_old_one_is_dropped) {
    write_team(team_answers);
    start();
    std::string other = file("other.json");
    ASSERT_EQ(write_file(other, write_snippet_file({{"Returns", "30 days", ""}})), file_status::ok);
    frmmain_form& f = prog->frmmain;
    plat->file_answers.push_back(other);
    f.cmd_team.click();
    EXPECT_EQ(f.txt_team.text(), other);
    EXPECT_EQ(plat->file_filters.back()[0].patterns, std::vector<std::string>{"*.json"});
    EXPECT_TRUE(f.cmd_apply.enabled());
    EXPECT_EQ(plat->watched_file, team_path);  // not before Apply
    f.cmd_apply.click();
    EXPECT_EQ(plat->watched_file, other);
    EXPECT_EQ(stored(program_key, "team_file"), other);
    // The first file's reading, still under way, does not show.
    plat->finish_background();
    EXPECT_EQ(tail(), (std::vector<std::string>{"Signature", "Address", "---", "Returns"}));

    // No path: no team entries and nothing read or told.
    plat->finish_background();
    f.txt_team.set_text("");
    f.cmd_apply.click();
    EXPECT_EQ(plat->watched_file, "");
    EXPECT_EQ(tail(), own_tail);
    EXPECT_EQ(plat->finish_background(), 0);
    EXPECT_TRUE(plat->messages.empty());
}

TEST_F(team_test, a_file_unusable_from_the_start_is_told_once_and_own_snippets_work) {
    start();  // no file written
    plat->finish_background();
    EXPECT_TRUE(told().empty());
    settle();
    ASSERT_EQ(told().size(), 1u);
    EXPECT_NE(told()[0].find("will show once"), std::string::npos);
    EXPECT_EQ(tail(), own_tail);
    plat->finish_background();
    EXPECT_EQ(tail(0 + 7), own_tail);
    EXPECT_EQ(plat->clipboard(), "Kind regards");
    settle();
    EXPECT_EQ(told().size(), 1u);
    EXPECT_TRUE(plat->messages.empty());
}

// A file that an editor or a sync tool is rewriting: written in pieces, replaced, removed
// and put back. It is read once it has been left alone, a half-written copy is never taken
// for a damaged file, and the menu keeps the last good copy all along.
TEST_F(team_test, a_file_being_rewritten_is_read_once_it_settles_and_nothing_is_told) {
    const std::string whole = write_snippet_file({{"Returns", "30 days", ""}});
    const std::vector<std::string> returns_tail = {"Signature", "Address", "---", "Returns"};
    struct case_rec {
        const char* name;
        // Step `n` of the writer; `last` for the step that leaves the file whole.
        std::function<void(team_test&, int n, bool last)> step;
        bool reported;  // the watch reports each step (a share may not)
    };
    const case_rec cases[] = {
        {"rewritten in place, reported",
         [&](team_test& t, int n, bool last) {
             std::string part = whole.substr(0, 5 + static_cast<std::size_t>(n));
             ASSERT_EQ(write_file(t.team_path, last ? whole : part), file_status::ok);
         },
         true},
        {"removed and put back, reported",
         [&](team_test& t, int n, bool last) {
             if (n % 2 == 0 && !last)
                 remove_file(t.team_path);
             else
                 ASSERT_EQ(write_file(t.team_path, whole), file_status::ok);
         },
         true},
        {"rewritten in place, never reported",
         [&](team_test& t, int n, bool last) {
             std::string part = whole.substr(0, 5 + static_cast<std::size_t>(n));
             ASSERT_EQ(write_file(t.team_path, last ? whole : part), file_status::ok);
         },
         false},
    };
    for (const case_rec& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        team_path.clear();
        write_team(team_answers);
        start();
        plat->finish_background();
        for (int i = 0; i < 12; ++i) {
            // Two steps of the writer between the looks of a popup and a moment's pause.
            c.step(*this, 2 * i, false);
            if (c.reported) {
                changed();
            }
            // Every popup meanwhile shows a good copy at once, never a part of one.
            std::vector<std::string> lines = tail();
            EXPECT_TRUE(lines == full_tail || lines == returns_tail) << lines.size();
            plat->finish_background();
            c.step(*this, 2 * i + 1, false);
            if (c.reported) {
                changed();
            }
            if (i % 3 == 2)
                settle();
        }
        c.step(*this, 24, true);
        if (c.reported) {
            changed();
        }
        settle();
        settle();
        EXPECT_EQ(tail(), returns_tail);
        EXPECT_TRUE(told().empty()) << told()[0];
        EXPECT_TRUE(plat->messages.empty());
    }
}

// A team list of many thousand snippets: the menu shows the first ones and an entry that
// opens the picker, which lists a page of them and finds every one by its text.
TEST_F(team_test, a_long_team_list_shows_its_head_in_the_menu_and_all_of_it_in_the_picker) {
    constexpr int count = 100000;
    std::vector<snippet> many;
    for (int i = 0; i < count; ++i)
        many.push_back({"Team " + std::to_string(i), "answer number " + std::to_string(i), ""});
    write_team(many);
    start();
    plat->finish_background();
    std::vector<std::string> lines = tail();
    ASSERT_EQ(lines.size(), 2u + 1u + team_menu_max + 1u);
    EXPECT_EQ(lines[3], "Team 0");
    EXPECT_EQ(lines[2 + team_menu_max], "Team " + std::to_string(team_menu_max - 1));
    EXPECT_EQ(lines.back(), "More team snippets (" + std::to_string(count - team_menu_max) +
                                ") in the picker...");
    tail(7 + 3 + 5);  // "Team 5"
    EXPECT_EQ(plat->clipboard(), "answer number 5");

    // The last entry opens the picker, with a page of rows; typing finds the last snippet.
    plat->finish_background();
    tail(static_cast<int>(lines.size()) + 7 - 1);
    ASSERT_TRUE(prog->frmpicker.visible());
    EXPECT_EQ(prog->frmpicker.lst_picker.rows().size(), static_cast<std::size_t>(picker_rows_max));
    EXPECT_EQ(prog->frmpicker.lst_picker.rows()[2], "Team 0 (team)");
    prog->frmpicker.txt_search.set_text("number 99999");
    EXPECT_EQ(prog->frmpicker.lst_picker.rows(), std::vector<std::string>{"Team 99999 (team)"});
    EXPECT_TRUE(prog->frmpicker.txt_search.on_special_key(special_key::enter));
    EXPECT_EQ(plat->clipboard(), "answer number 99999");
    EXPECT_FALSE(prog->frmpicker.visible());

    // A file of no more than the menu's entries shows whole, without the extra entry.
    many.resize(team_menu_max);
    write_team(many);
    changed();
    settle();
    lines = tail();
    EXPECT_EQ(lines.size(), 2u + 1u + team_menu_max);
    EXPECT_EQ(lines.back(), "Team " + std::to_string(team_menu_max - 1));
}

}  // namespace

}  // namespace pastrel
