#pragma once

#include <sys/types.h>

class QDeadlineTimer;

namespace pastrel {

// Asks the accessibility bus (AT-SPI) about the control with the keyboard focus in another
// program, over a connection of its own to that bus, made on the first question.
class atspi_focus {
  public:
    atspi_focus() = default;
    ~atspi_focus();
    atspi_focus(const atspi_focus&) = delete;
    atspi_focus& operator=(const atspi_focus&) = delete;

    // The focused control in the active window of the program with process `pid` is a
    // password field. False without a running accessibility bus, when the program is not on
    // it, or when no answer comes within `budget_ms` in all.
    bool is_password(pid_t pid, int budget_ms);

  private:
    bool connect_bus(const QDeadlineTimer& deadline);
    bool connected_ = false;
};

}  // namespace pastrel
