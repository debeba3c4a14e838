#include "state/form_desc.h"

#include <iterator>
#include <string>

namespace pastrel {

namespace {

using k = control_kind;

// Tab pages of SSTab1.
constexpr int items_tab = 0;
constexpr int text_tab = 1;
constexpr int settings_tab = 2;
constexpr int date_tab = 3;
constexpr int keyboard_tab = 4;

}  // namespace

const form_desc& frmmain_desc() {
    // clang-format off
    static constexpr control_desc controls[] = {
        ctl(k::tab_control, "SSTab1").at(120, 120, 6495, 4935).tab(8),
        ctl(k::button, "cmd_ok").caption("OK").at(1800, 5160, 1095, 350).tab(5),
        ctl(k::button, "cmd_cancel").caption("Cancel").at(3000, 5160, 1095, 350).tab(6),
        ctl(k::button, "cmd_apply").caption("&Apply").at(4200, 5160, 1095, 350).tab(7).disabled()
            .access_key(),
        ctl(k::timer, "tim_clip").disabled(),
        ctl(k::image, "Image1").at(240, 5280, 495, 375).hidden(),
        ctl(k::image, "Image2").at(1200, 5160, 495, 375).hidden(),
        ctl(k::common_dialog, "CMDialog1").hidden(),

        // Tab "Items/Caption".
        ctl(k::list_box, "lst_items").at(120, 600, 2415, 3180).in("SSTab1").page(items_tab).tab(0),
        ctl(k::button, "cmd_add").caption("Add").at(120, 3840, 855, 350).in("SSTab1")
            .page(items_tab).tab(3),
        ctl(k::button, "cmd_delete").caption("Delete").at(1680, 3840, 855, 350).in("SSTab1")
            .page(items_tab).tab(4).disabled(),
        ctl(k::frame, "Frame1").caption("Item Description").at(2640, 480, 3735, 3735).in("SSTab1")
            .page(items_tab).disabled().hidden(),
        ctl(k::label, "Label1", 0).caption("Caption of the Item").at(120, 360, 1455, 255)
            .in("Frame1").page(items_tab),
        ctl(k::text_box, "txt_caption").caption("Caption").at(120, 600, 3255, 285).in("Frame1")
            .page(items_tab).tab(1),
        ctl(k::label, "Label2")
            .caption("To Put a menu separator bar in. on the caption put a \"-\" minus sign and "
                     "it will becone a separator bar.")
            .at(240, 1080, 2295, 855).in("Frame1").page(items_tab),
        ctl(k::label, "Label4")
            .caption("Text For all items is on the next tab since the items now can have 20k or "
                     "so of text")
            .at(240, 2040, 3375, 495).in("Frame1").page(items_tab),
        ctl(k::label, "Label12").caption("Abbreviation (type it anywhere for the text)")
            .at(120, 2580, 3375, 255).in("Frame1").page(items_tab),
        ctl(k::text_box, "txt_abbrev").at(120, 2850, 3255, 285).in("Frame1").page(items_tab).tab(1),
        ctl(k::button, "cmd_save").caption("Save").at(120, 3360, 855, 350).in("Frame1")
            .page(items_tab).tab(2).disabled(),
        ctl(k::check_box, "chk_fields").caption("Fill in fields").at(1080, 3405, 2535, 255)
            .in("Frame1").page(items_tab).tab(2),
        ctl(k::button, "cmd_up").caption("Move up").at(120, 4290, 1155, 350).in("SSTab1")
            .page(items_tab).tab(4).disabled(),
        ctl(k::button, "cmd_down").caption("Move down").at(1380, 4290, 1155, 350).in("SSTab1")
            .page(items_tab).tab(4).disabled(),
        ctl(k::label, "Label13").caption("Find:").at(2760, 4365, 615, 255).in("SSTab1")
            .page(items_tab),
        ctl(k::text_box, "txt_find").at(3420, 4320, 2955, 285).in("SSTab1").page(items_tab)
            .tab(4),

        // Tab "Items Text".
        ctl(k::label, "Label1", 1).caption("Text for the item").at(120, 480, 1455, 255)
            .in("SSTab1").page(text_tab),
        ctl(k::button, "cmd_txt").caption("Save").at(5520, 480, 855, 350).in("SSTab1")
            .page(text_tab).tab(23).disabled(),
        ctl(k::text_box, "txt_text").caption("This is my message").at(120, 840, 6255, 3975)
            .in("SSTab1").page(text_tab).tab(22),

        // Tab "Settings".
        ctl(k::frame, "Frame3", 0).caption("Sound").at(120, 360, 6255, 1575).in("SSTab1")
            .page(settings_tab),
        ctl(k::check_box, "chk_wav").caption("Play Wav File on Password Attempt")
            .at(120, 240, 2895, 495).in("Frame3", 0).page(settings_tab).tab(21),
        ctl(k::text_box, "txt_wavfile").caption("c:\\windows\\ding.wav").at(120, 720, 3015, 285)
            .in("Frame3", 0).page(settings_tab).tab(20),
        ctl(k::button, "cmd_wav").caption("Browse").at(3240, 720, 855, 350).in("Frame3", 0)
            .page(settings_tab).tab(19),
        ctl(k::button, "cmd_play").caption("Play Wav File").at(120, 1080, 1215, 350)
            .in("Frame3", 0).page(settings_tab).tab(18),
        ctl(k::frame, "Frame3", 1)
            .caption("Monitor Clipboard and add item if there is new text in there.")
            .at(120, 2040, 6135, 1575).in("SSTab1").page(settings_tab),
        ctl(k::check_box, "chk_value").caption("Monitor The Clipboard").at(240, 480, 3135, 195)
            .in("Frame3", 1).page(settings_tab).tab(17),
        ctl(k::label, "Label3")
            .caption("This will keep on checking the contents of the clipboard and when they is "
                     "text in it, it will copy the text into a new item the menu. it will not "
                     "notify you when you have reached the maximun number of items")
            .at(120, 720, 4815, 735).in("Frame3", 1).page(settings_tab),
        ctl(k::check_box, "chk_typeit").caption("Type It!").at(360, 3840, 975, 195).in("SSTab1")
            .page(settings_tab).tab(24),
        ctl(k::button, "cmd_text").caption("Test It").at(3360, 3720, 855, 350).in("SSTab1")
            .page(settings_tab).tab(25),
        ctl(k::label, "Label5")
            .caption("With the Above Option you can make your Selected text appear in the "
                     "application of your choice as if your have type it in your self. you will "
                     "see the text appearing letter by letter. amazing features..")
            .at(120, 4200, 6135, 615).in("SSTab1").page(settings_tab),

        // Tab "Date".
        ctl(k::frame, "Frame2").caption("Date Long").at(120, 480, 6255, 1455).in("SSTab1")
            .page(date_tab),
        ctl(k::option_button, "opt_ldate", 0).caption("Option1").at(120, 360, 4815, 255)
            .in("Frame2").page(date_tab).tab(16),
        ctl(k::option_button, "opt_ldate", 1).caption("Option2").at(120, 840, 4455, 375)
            .in("Frame2").page(date_tab).tab(15),
        ctl(k::frame, "Frame4").caption("Date Short").at(120, 2160, 6255, 1575).in("SSTab1")
            .page(date_tab),
        ctl(k::option_button, "opt_sdate", 0).caption("Option1").at(120, 360, 2295, 255)
            .in("Frame4").page(date_tab).tab(14),
        ctl(k::option_button, "opt_sdate", 1).caption("Option1").at(2640, 720, 2295, 255)
            .in("Frame4").page(date_tab).tab(13),
        ctl(k::option_button, "opt_sdate", 2).caption("Option1").at(2640, 1080, 2295, 255)
            .in("Frame4").page(date_tab).tab(12),
        ctl(k::option_button, "opt_sdate", 3).caption("Option1").at(2640, 360, 2295, 255)
            .in("Frame4").page(date_tab).tab(11),
        ctl(k::option_button, "opt_sdate", 4).caption("Option1").at(120, 720, 2295, 255)
            .in("Frame4").page(date_tab).tab(10),
        ctl(k::option_button, "opt_sdate", 5).caption("Option1").at(120, 1080, 2295, 255)
            .in("Frame4").page(date_tab).tab(9),

        // Tab "Keyboard".
        ctl(k::frame, "Frame5").caption("Snippet picker").at(120, 420, 6255, 1035).in("SSTab1")
            .page(keyboard_tab),
        ctl(k::check_box, "chk_hotkey").caption("Open the snippet picker with this key:")
            .at(120, 300, 3495, 255).in("Frame5").page(keyboard_tab).tab(26),
        ctl(k::text_box, "txt_hotkey").caption("Ctrl+Shift+Insert").at(3720, 270, 2295, 315)
            .in("Frame5").page(keyboard_tab).tab(27),
        ctl(k::label, "Label6")
            .caption("Click the box and press the keys you want. In the picker, type a few "
                     "letters, choose with the arrow keys and Enter; Escape closes it.")
            .at(120, 630, 6015, 375).in("Frame5").page(keyboard_tab),

        ctl(k::frame, "Frame8").caption("Abbreviations").at(120, 1500, 6255, 1335).in("SSTab1")
            .page(keyboard_tab),
        ctl(k::check_box, "chk_expand")
            .caption("Replace an abbreviation with its snippet as I type").at(120, 300, 6015, 255)
            .in("Frame8").page(keyboard_tab).tab(28),
        ctl(k::option_button, "opt_trigger", 0).caption("after a space or punctuation")
            .at(360, 600, 3015, 255).in("Frame8").page(keyboard_tab).tab(29),
        ctl(k::option_button, "opt_trigger", 1).caption("as soon as it is typed")
            .at(3480, 600, 2655, 255).in("Frame8").page(keyboard_tab).tab(30),
        ctl(k::label, "Label9").caption("Never in these programs:").at(120, 960, 2055, 255)
            .in("Frame8").page(keyboard_tab),
        ctl(k::text_box, "txt_exclude").at(2280, 900, 3855, 315).in("Frame8").page(keyboard_tab)
            .tab(31),

        ctl(k::frame, "Frame9").caption("Paste It").at(120, 2880, 6255, 675).in("SSTab1")
            .page(keyboard_tab),
        ctl(k::check_box, "chk_paste").caption("With Type It on, paste the texts of at least")
            .at(120, 300, 4215, 255).in("Frame9").page(keyboard_tab).tab(32),
        ctl(k::text_box, "txt_paste_min").caption("0").at(4380, 270, 735, 315).in("Frame9")
            .page(keyboard_tab).tab(33),
        ctl(k::label, "Label10").caption("characters").at(5190, 300, 975, 255).in("Frame9")
            .page(keyboard_tab),

        ctl(k::frame, "Frame6").caption("Clipboard monitor").at(120, 3600, 6255, 555).in("SSTab1")
            .page(keyboard_tab),
        ctl(k::check_box, "chk_whole").caption("Keep the whole copied text (up to 1 MB)")
            .at(120, 240, 4695, 255).in("Frame6").page(keyboard_tab).tab(34),

        ctl(k::frame, "Frame7").caption("Snippet files").at(120, 4200, 6255, 615).in("SSTab1")
            .page(keyboard_tab),
        ctl(k::button, "cmd_export").caption("Export...").at(120, 210, 1095, 350).in("Frame7")
            .page(keyboard_tab).tab(35),
        ctl(k::button, "cmd_import").caption("Import...").at(1320, 210, 1095, 350).in("Frame7")
            .page(keyboard_tab).tab(36),
        ctl(k::label, "Label11").caption("Team file:").at(2520, 270, 855, 255).in("Frame7")
            .page(keyboard_tab),
        ctl(k::text_box, "txt_team").at(3420, 240, 1815, 315).in("Frame7").page(keyboard_tab)
            .tab(37),
        ctl(k::button, "cmd_team").caption("Browse...").at(5280, 210, 855, 350).in("Frame7")
            .page(keyboard_tab).tab(38),

        // The popup menu, in display order.
        ctl(k::menu_entry, "mnu_current").caption("Current Objects").hidden(),
        ctl(k::menu_entry, "mnu_about").caption("About").in("mnu_current"),
        ctl(k::menu_entry, "mnu_settings").caption("Settings").in("mnu_current"),
        ctl(k::menu_entry, "mnu_exit").caption("Exit").in("mnu_current"),
        ctl(k::menu_entry, "mnu_break1").caption("-").in("mnu_current"),
        ctl(k::menu_entry, "mnu_date").caption("Long Date").in("mnu_current"),
        ctl(k::menu_entry, "mnu_sdate").caption("Short Date").in("mnu_current"),
        ctl(k::menu_entry, "mnu_sep2").caption("-").in("mnu_current"),
        ctl(k::menu_entry, "mnu_items", 0).caption("This item is Blank").in("mnu_current"),
    };
    static const form_desc desc{"frmmain", "Pastrel Setting Screen", 6555, 5745, 2130, 2295,
                                {std::begin(controls), std::end(controls)}};
    // clang-format on
    return desc;
}

const form_desc& about_desc() {
    // clang-format off
    static constexpr control_desc controls[] = {
        ctl(k::image, "picIcon").at(240, 120, 480, 480),
        ctl(k::label, "lbltxt", 0).caption("Pastrel Version 1.0").at(960, 180, 1905, 195),
        ctl(k::text_box, "Text1").caption("www.varnock.com").at(1200, 1320, 1575, 285).tab(1),
        ctl(k::button, "cmdOk").caption("OK").at(3120, 3720, 1035, 350).tab(0),
    };
    static const form_desc desc{"FrmAproposA", "About", 4305, 4125, -1, -1,
                                {std::begin(controls), std::end(controls)}};
    // clang-format on
    return desc;
}

const form_desc& picker_desc() {
    // clang-format off
    static constexpr control_desc controls[] = {
        ctl(k::text_box, "txt_search").at(120, 120, 4560, 315).tab(0),
        ctl(k::list_box, "lst_picker").at(120, 480, 4560, 3840).tab(1),
    };
    static const form_desc desc{"frmpicker", "Pastrel", 4800, 4440, -1, -1,
                                {std::begin(controls), std::end(controls)}};
    // clang-format on
    return desc;
}

// Each row is a label and a text box, and for a choice field a short list under its box;
// the rows a snippet does not use are hidden, and the window's height is fitted to the rest.
const form_desc& fill_desc() {
    static const form_desc desc = [] {
        std::vector<control_desc> controls;
        for (int i = 0; i < fill_rows; ++i) {
            int top = 120 + i * fill_row_pitch;
            controls.push_back(ctl(k::label, "lbl_field", i).at(120, top + 30, 1815, 255));
            controls.push_back(ctl(k::text_box, "txt_field", i).at(2040, top, 3240, 315).tab(i));
            controls.push_back(ctl(k::list_box, "lst_field", i).at(2040, top + 375, 3240, 855)
                                   .hidden());
        }
        return form_desc{"frmfill", "Pastrel", 5400, 120 + fill_rows * fill_row_pitch, -1, -1,
                         std::move(controls)};
    }();
    return desc;
}

}  // namespace pastrel
