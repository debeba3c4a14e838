#pragma once

#include <memory>

#include "roles/clipboard.h"
#include "roles/desktop.h"
#include "roles/keyboard_watch.h"
#include "roles/system_services.h"
#include "roles/user_interface.h"

namespace pastrel {

class store_backend;

// Everything the core asks of the operating system and the desktop, by role. Each backend
// (win32, qt, headless) defines make_platform; the core never sees which one it got.
class platform {
  public:
    virtual ~platform() = default;

    virtual class clipboard& clip() = 0;
    virtual class desktop& desk() = 0;
    virtual class keyboard_watch& keyboard() = 0;
    virtual class user_interface& ui() = 0;
    virtual system_services& sys() = 0;
    virtual store_backend& store() = 0;
};

std::unique_ptr<platform> make_platform(int argc, char** argv);

}  // namespace pastrel
