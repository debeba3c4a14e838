/*
 * Tests the sound option: the check box, the path field, Browse, Play and the sound that goes with
 * a delivery. The headless platform records sounds and file dialogs, and the tests read those
 * records. The fixture does not load the program by itself, so a test calls start first or builds
 * its own program.
 */
#include <gtest/gtest.h>

#include "app/startup.h"
#include "fixture.h"
#include "settings/sound.h"
#include "tray/deliver.h"

namespace pastrel {

namespace {

class sound_test : public program_test {
  protected:
    // Starts with the sound option as stored and one snippet.
    void start(const char* chk_wav) {
        // Both the items and the option must be in the store before the load, which copies them
        // into the controls.
        seed({{"Greeting", "Hello"}});
        write_value(store(), program_key, "chk_wav", chk_wav);
        ASSERT_TRUE(frmmain_load(*prog));
    }
    frmmain_form& f() { return prog->frmmain; }
};

TEST_F(sound_test, the_check_box_switches_path_browse_and_play_and_enables_apply) {
    start("0");
    // Startup leaves the three enabled whatever the box says.
    EXPECT_TRUE(f().txt_wavfile.enabled() && f().cmd_wav.enabled() && f().cmd_play.enabled());
    // Going 1, 0, 1 from a stored "0" makes each step a real change and covers both directions.
    for (int value : {1, 0, 1}) {
        SCOPED_TRACE(value);
        // Cleared in each round, so that Apply can only be lit by the change that follows.
        f().cmd_apply.set_enabled(false);
        f().chk_wav.set_value(value);
        EXPECT_TRUE(f().cmd_apply.enabled());
        for (control* c :
             {static_cast<control*>(&f().txt_wavfile), static_cast<control*>(&f().cmd_wav),
              static_cast<control*>(&f().cmd_play)})
            EXPECT_EQ(c->enabled(), value == 1) << c->name();
    }
}

TEST_F(sound_test, browse_cancelled_changes_nothing) {
    start("1");
    // A name left from an earlier choice must be gone after a cancelled dialog, or it could pass
    // for a new choice. No file answer is queued, which is what makes this dialog end as
    // cancelled.
    f().CMDialog1.filename = "c:\\earlier\\choice.wav";
    f().cmd_wav.click();
    EXPECT_EQ(plat->file_dialogs, std::vector<std::string>{"Varnock Pastrel"});
    EXPECT_EQ(f().CMDialog1.filter, "Wav Files (*.wav) | *.wav");
    // The filter string is split at the bar and the spaces around it are dropped, giving the label
    // "Wav Files (*.wav)" and the pattern "*.wav".
    ASSERT_EQ(plat->file_filters.size(), 1u);
    EXPECT_EQ(plat->file_filters[0],
              (std::vector<file_filter>{{"Wav Files (*.wav)", std::vector<std::string>{"*.wav"}}}));
    EXPECT_EQ(f().CMDialog1.filename, "");
    EXPECT_EQ(f().txt_wavfile.text(), "c:\\windows\\ding.wav");
    EXPECT_FALSE(f().cmd_apply.enabled());
}

TEST_F(sound_test, browse_chosen_shows_the_path_and_enables_apply_but_stores_nothing) {
    start("1");
    plat->file_answers = {"/home/ann/Sounds/bell one.wav"};
    f().cmd_wav.click();
    EXPECT_EQ(f().txt_wavfile.text(), "/home/ann/Sounds/bell one.wav");
    EXPECT_EQ(f().CMDialog1.filename, "/home/ann/Sounds/bell one.wav");
    EXPECT_TRUE(f().cmd_apply.enabled());
    EXPECT_EQ(stored(program_key, "wavfile"), "c:\\windows\\ding.wav");
}

// The path reaches the platform unchanged, outer spaces included. An empty path plays nothing and
// brings up no message, whether the box is checked or not.
TEST_F(sound_test, play_uses_the_path_as_written_whatever_the_box) {
    struct {
        int chk_wav;
        std::string path;
        std::vector<std::string> sounds;
    } cases[] = {
        {0, "  c:\\sounds\\ding.wav ", {"  c:\\sounds\\ding.wav "}},
        {1, "/usr/share/sounds/bell.wav", {"/usr/share/sounds/bell.wav"}},
        {1, "", {}},
        {0, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.path + "'");
        headless_platform plat2(make_test_store());
        program prog2(plat2);
        ASSERT_TRUE(frmmain_load(prog2));
        prog2.frmmain.chk_wav.set_value(c.chk_wav);
        prog2.frmmain.txt_wavfile.set_text(c.path);
        prog2.frmmain.cmd_play.click();
        EXPECT_EQ(plat2.sounds, c.sounds);
        EXPECT_TRUE(plat2.messages.empty());
    }
}

TEST_F(sound_test, a_delivery_plays_the_box_and_path_as_they_are_now) {
    start("0");
    // Delivers "Greeting", the only item, with the box still off: no sound may be played.
    mnu_items_click(*prog, 0);
    EXPECT_TRUE(plat->sounds.empty());
    // Checked and typed by hand, not applied: the next delivery uses them at once.
    f().chk_wav.set_value(1);
    f().txt_wavfile.set_text("D:\\typed.wav");
    mnu_items_click(*prog, 0);
    EXPECT_EQ(plat->sounds, std::vector<std::string>{"D:\\typed.wav"});
    EXPECT_EQ(stored(program_key, "wavfile"), "c:\\windows\\ding.wav");
    EXPECT_EQ(stored(program_key, "chk_wav"), "0");
}

}  // namespace

}  // namespace pastrel
