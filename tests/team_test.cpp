#include <gtest/gtest.h>

#include "app/startup.h"
#include "exchange/snippet_file.h"
#include "exchange/transfer.h"
#include "fixture.h"
#include "platform/files.h"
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
    std::string file(const std::string& name) { return path_in(plat->private_dir(), name); }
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
        plat->on_tray_click(tray_click::left_down);
        return lines;
    }
    // The popup's lines after the fixed head.
    std::vector<std::string> tail(int choose = -1) {
        std::vector<std::string> lines = popup(choose);
        return std::vector<std::string>(lines.begin() + 7, lines.end());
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
    plat->on_clipboard_changed();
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
    plat->on_hotkey();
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
    };
    for (const case_rec& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        team_path.clear();
        write_team(team_answers);
        start();
        plat->finish_background();
        ASSERT_EQ(tail(), full_tail);

        c.spoil(*this);
        plat->on_watched_file_changed();
        plat->finish_background();
        ASSERT_EQ(plat->messages.size(), 1u);
        const std::string& told = plat->messages[0].prompt;
        EXPECT_NE(told.find(team_path), std::string::npos) << told;
        EXPECT_NE(told.find(c.reason), std::string::npos) << told;
        EXPECT_NE(told.find("last read"), std::string::npos) << told;

        // Further popups, changes and readings: the same copy, no second message.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(tail(), full_tail);
            plat->on_watched_file_changed();
            plat->finish_background();
        }
        EXPECT_EQ(plat->messages.size(), 1u);
        tail(7 + 1);  // own snippets deliver as before
        EXPECT_EQ(plat->clipboard(), "1 Main Street");

        // Read fine again, a new copy shows; spoiled once more, it is told once more.
        write_team({{"Returns", "30 days", ""}});
        plat->on_watched_file_changed();
        plat->finish_background();
        EXPECT_EQ(tail(), (std::vector<std::string>{"Signature", "Address", "---", "Returns"}));
        c.spoil(*this);
        plat->on_watched_file_changed();
        plat->finish_background();
        EXPECT_EQ(plat->messages.size(), 2u);
    }
}

TEST_F(team_test, the_popup_shows_the_last_copy_at_once_and_its_message_waits_until_it_closes) {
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

    // A reading that ends while the popup is open changes neither its entries nor what they
    // deliver, and its message comes after the popup.
    plat->finish_background();
    remove_file(team_path);
    std::size_t during = 99;
    plat->popup_choice = [&](const std::vector<popup_item>&) {
        plat->finish_background();
        during = plat->messages.size();
        return 7 + 3;  // "Returns"
    };
    plat->on_tray_click(tray_click::left_down);
    EXPECT_EQ(during, 0u);
    EXPECT_EQ(plat->clipboard(), "30 days");
    ASSERT_EQ(plat->messages.size(), 1u);
    EXPECT_NE(plat->messages[0].prompt.find("does not exist"), std::string::npos);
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
    ASSERT_EQ(plat->messages.size(), 1u);
    EXPECT_NE(plat->messages[0].prompt.find("will show once"), std::string::npos);
    EXPECT_EQ(tail(), own_tail);
    plat->finish_background();
    EXPECT_EQ(tail(0 + 7), own_tail);
    EXPECT_EQ(plat->clipboard(), "Kind regards");
    EXPECT_EQ(plat->messages.size(), 1u);
}

}  // namespace

}  // namespace pastrel
