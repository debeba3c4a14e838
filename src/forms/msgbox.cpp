#include "forms/msgbox.h"

namespace pastrel {

const char* const application_title = "Varnock Pastrel 2.0";

int msg_box(platform& plat, const std::string& prompt, int buttons, const std::string& title) {
    return plat.message_box(prompt, buttons, title.empty() ? application_title : title);
}

}  // namespace pastrel
