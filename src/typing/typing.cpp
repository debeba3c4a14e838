#include "typing/typing.h"

#include <iterator>

#include "forms/msgbox.h"
#include "forms/text.h"

namespace pastrel {

const char* const test_question =
    "This will Show you how the Type it Features works. once you click on the YES  button you "
    "have 3 seconds to switch to your word process like notepad or somthing. then watch the "
    "text appear? do you wish to Start?";
const char* const test_title = "Pastrel [Testing Type-It]";

namespace {

const char* const no_editor_message =
    "Pastrel found no text editor on this computer, so the test cannot show you Type-It.";
const char* const editor_not_in_front_message =
    "The text editor did not come to the front in time, so Pastrel typed nothing into it. "
    "Please try again.";
const char* const test_refused_message =
    "The system did not let Pastrel type into the text editor.";

key_action key_for(char32_t c) {
    if (c == U'\r' || c == U'\n')
        return {key_action::type::enter, 0};
    if (c == U'\t')
        return {key_action::type::tab, 0};
    return {key_action::type::character, c};
}

}  // namespace

// A line break is one Enter however it is written: the settings screen stores CR LF, the
// demonstration uses CR alone and text copied from other programs often has LF alone.
// Every other character is typed as itself, so capitals, symbols and accented letters
// arrive as written; the backend finds the keys and modifiers each one needs.
std::vector<key_action> text_to_keys(const std::string& text) {
    std::vector<key_action> keys;
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t c = next_char(text, pos);
        if (c == U'\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
        keys.push_back(key_for(c));
    }
    return keys;
}

bool send_own_keys(program& p, const std::vector<key_action>& keys) {
    // Cleared however the call ends.
    struct sending {
        bool& flag;
        explicit sending(bool& f) : flag(f) { flag = true; }
        ~sending() { flag = false; }
    } guard(p.state.sending_keys);
    return p.desk.send_keys(keys);
}

// The whole text goes to the backend in one call, so it can send it without a pause and
// without other input slipping in between.
bool type_text(program& p, const std::string& text, std::size_t caret_back) {
    std::vector<key_action> keys = text_to_keys(text);
    if (keys.empty())
        return true;
    add_caret_back(keys, caret_back);
    return send_own_keys(p, keys);
}

// Left presses count typed keys: a line break typed as one Enter is one press back.
void add_caret_back(std::vector<key_action>& keys, std::size_t count) {
    keys.insert(keys.end(), count, key_action{key_action::type::left, 0});
}

// The lines are joined with CR alone; an empty line is a blank line of the demonstration.
std::string demo_text() {
    static const char* const lines[] = {
        "This is a example message on how it looks to make the text automatically appear",
        "",
        "",
        "",
        "This is just a quick demo of what this can do. With this new version you can have up to",
        "20k of text automatically pasted into any program with just one click so if your in a",
        "hurry, your greetings, signatures and answers are typed for you in a moment.",
        "Keep your own snippets on the Items tab and never type them twice again.",
        "",
        "",
        "",
        "[end of demo ]",
        "Hope you enjoyed this demo",
        "",
        "",
        "Check out other cool programs at Varnock Inc software homepage",
        "http://www.varnock.com",
    };
    std::string text;
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        if (i != 0)
            text += '\r';
        text += lines[i];
    }
    return text;
}

// The run types only once the editor it started is really in front: typing at once, as
// soon as the start was asked for, would send the demonstration to whatever window had
// the focus a moment earlier.
void cmd_text_click(program& p) {
    p.sys.beep();
    if (msg_box(p.ui, test_question, mb_yes_no | mb_critical, test_title) != answer_yes)
        return;
    std::string demo = demo_text();
    std::string editor = p.sys.text_editor();
    if (editor.empty()) {
        msg_box(p.ui, no_editor_message, mb_critical, test_title);
        return;
    }
    window_handle w = p.desk.start_program(editor, show_mode::maximised);
    if (!w || !p.desk.bring_to_front(w)) {
        msg_box(p.ui, editor_not_in_front_message, mb_critical, test_title);
        return;
    }
    if (!type_text(p, demo))
        msg_box(p.ui, test_refused_message, mb_critical, test_title);
}

void wire_typing(program& p) {
    p.frmmain.cmd_text.on_click = [&p] { cmd_text_click(p); };
}

}  // namespace pastrel
