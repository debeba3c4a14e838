#include "forms/control.h"
#include "forms/msgbox.h"
#include "platform/headless/headless_platform.h"

namespace pastrel {

box_answer headless_user_interface::message_box(const box_request& box) {
    p_.messages.push_back({box.prompt, box_code(box), box.title, p_.tray_calls.size()});
    if (!p_.message_answers.empty()) {
        int answer = p_.message_answers.front();
        p_.message_answers.pop_front();
        return answer_of(answer);
    }
    return box_answers(box.buttons)[static_cast<std::size_t>(box.default_button)];
}

bool headless_user_interface::notify(const std::string& title, const std::string& message) {
    if (p_.refuse_notify)
        return false;
    p_.notifications.emplace_back(title, message);
    return true;
}

std::string headless_user_interface::open_file_dialog(const std::vector<file_filter>& filters,
                                                      const std::string& title) {
    p_.file_dialogs.push_back(title);
    p_.file_filters.push_back(filters);
    if (p_.file_answers.empty())
        return std::string();
    std::string answer = p_.file_answers.front();
    p_.file_answers.pop_front();
    return answer;
}

// The Save dialog takes its answers from the same script as the Open dialog.
std::string headless_user_interface::save_file_dialog(const std::vector<file_filter>& filters,
                                                      const std::string& title,
                                                      const std::string& file_name) {
    p_.offered_names.push_back(file_name);
    return open_file_dialog(filters, title);
}

void headless_user_interface::attach_form(form& f) {
    p_.attached.push_back(&f);
}

void headless_user_interface::run_modal(form& f) {
    p_.modal_forms.push_back(f.name());
    f.set_visible(true);
    if (p_.modal_script)
        p_.modal_script(f);
}

namespace {

std::vector<std::string> popup_texts(const std::vector<popup_item>& items) {
    std::vector<std::string> texts;
    for (const popup_item& item : items)
        texts.push_back(item.separator ? "-" : item.text);
    return texts;
}

}  // namespace

int headless_user_interface::popup_menu(const std::vector<popup_item>& items) {
    p_.popups.push_back(popup_texts(items));
    return p_.popup_choice ? p_.popup_choice(items) : -1;
}

void headless_user_interface::prepare_popup(const std::vector<popup_item>& items) {
    p_.prepared_popups.push_back(popup_texts(items));
}

bool headless_user_interface::tray(const tray_request& request) {
    p_.tray_calls.push_back(request);
    return !p_.refuse_tray;
}

screen_metrics headless_user_interface::screen() {
    return {15360 * 2, 11520 * 2, 15, 15};
}

}  // namespace pastrel
