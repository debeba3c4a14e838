#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "forms/control.h"

namespace pastrel {

// A control that says it is of a kind no view has a widget for.
struct odd_control : control {
    odd_control(form* owner, std::string name) : control(owner, control_kind::form, name) {}
};

// `make` stops with a std::logic_error whose message names the window and the control.
inline void expect_refused(const std::function<void()>& make,
                           const std::string& window,
                           const std::string& control_name) {
    try {
        make();
        ADD_FAILURE() << "made without complaint";
    } catch (const std::logic_error& e) {
        std::string message = e.what();
        EXPECT_NE(message.find(window), std::string::npos) << message;
        EXPECT_NE(message.find(control_name), std::string::npos) << message;
    }
}

}  // namespace pastrel
