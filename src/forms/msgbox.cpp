#include "forms/msgbox.h"

#include "pastrel_version.h"
#include "roles/user_interface.h"

namespace pastrel {

const char* const application_title = PASTREL_PRODUCT_NAME;

namespace {

// The answers in the order of their numbers, 1 to 7.
const box_answer answers_by_code[] = {box_answer::ok,    box_answer::cancel, box_answer::abort,
                                      box_answer::retry, box_answer::ignore, box_answer::yes,
                                      box_answer::no};

}  // namespace

box_request decode_box(const std::string& prompt, int buttons, const std::string& title) {
    box_request box;
    box.prompt = prompt;
    box.title = title.empty() ? application_title : title;
    int set = buttons & 7;
    box.buttons = set > 5 ? box_buttons::ok : static_cast<box_buttons>(set);
    switch (buttons & 0x70) {
        case 16:
            box.icon = box_icon::critical;
            break;
        case 32:
            box.icon = box_icon::question;
            break;
        case 48:
            box.icon = box_icon::warning;
            break;
        case 64:
            box.icon = box_icon::information;
            break;
        default:
            break;
    }
    int def = (buttons & 512) ? 2 : (buttons & 256) ? 1 : 0;
    // A default beyond the box's buttons is the first button.
    if (def >= static_cast<int>(box_answers(box.buttons).size()))
        def = 0;
    box.default_button = def;
    return box;
}

int box_code(const box_request& box) {
    static const int icons[] = {0, 16, 32, 48, 64};
    return static_cast<int>(box.buttons) + icons[static_cast<int>(box.icon)] +
           box.default_button * 256;
}

std::vector<box_answer> box_answers(box_buttons buttons) {
    using a = box_answer;
    switch (buttons) {
        case box_buttons::ok:
            return {a::ok};
        case box_buttons::ok_cancel:
            return {a::ok, a::cancel};
        case box_buttons::abort_retry_ignore:
            return {a::abort, a::retry, a::ignore};
        case box_buttons::yes_no_cancel:
            return {a::yes, a::no, a::cancel};
        case box_buttons::yes_no:
            return {a::yes, a::no};
        case box_buttons::retry_cancel:
            return {a::retry, a::cancel};
    }
    return {a::ok};
}

int answer_code(box_answer answer) {
    for (int i = 0; i < 7; ++i) {
        if (answers_by_code[i] == answer)
            return i + 1;
    }
    return answer_ok;
}

box_answer answer_of(int code) {
    return code >= 1 && code <= 7 ? answers_by_code[code - 1] : box_answer::ok;
}

int msg_box(user_interface& ui, const std::string& prompt, int buttons, const std::string& title) {
    return answer_code(ui.message_box(decode_box(prompt, buttons, title)));
}

}  // namespace pastrel
