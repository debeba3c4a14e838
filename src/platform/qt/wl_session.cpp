/*
 * Keeps one connection to the Wayland compositor and binds the globals that the clipboard, virtual
 * keyboard and toplevel code need. The constructor connects, binds what the registry announces and
 * takes in the seat's keymap; without a connection display_ stays null, and dispatch() and
 * roundtrip() return false. Events arrive through C listeners that carry the session's pointer,
 * and they run while the session dispatches, on the calling thread. The typing flag, set from
 * outside, decides whether an arriving keymap is stored.
 */
#include "platform/qt/wl_session.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace pastrel {

namespace {

void on_global(void* data,
               wl_registry* r,
               std::uint32_t name,
               const char* interface,
               std::uint32_t version) {
    static_cast<wl_session*>(data)->add_global(r, name, interface, version);
}
void on_global_remove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registry_listener = {on_global, on_global_remove};

void on_keymap(void* data, ::wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
    static_cast<wl_session*>(data)->take_keymap(format, fd, size);
}
// libwayland aborts on an event whose listener slot is null, so the events not needed here get
// empty functions.
void on_enter(void*, ::wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void on_leave(void*, ::wl_keyboard*, std::uint32_t, wl_surface*) {}
void on_key(void*, ::wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void on_modifiers(void*,
                  ::wl_keyboard*,
                  std::uint32_t,
                  std::uint32_t,
                  std::uint32_t,
                  std::uint32_t,
                  std::uint32_t) {}
void on_repeat(void*, ::wl_keyboard*, std::int32_t, std::int32_t) {}
const ::wl_keyboard_listener keyboard_listener = {on_keymap, on_enter,     on_leave,
                                                  on_key,    on_modifiers, on_repeat};

void on_capabilities(void* data, wl_seat*, std::uint32_t caps) {
    static_cast<wl_session*>(data)->seat_capabilities(caps);
}
void on_seat_name(void*, wl_seat*, const char*) {}
const wl_seat_listener seat_listener = {on_capabilities, on_seat_name};

}  // namespace

wl_session::wl_session() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    // With a null name wl_display_connect would fall back to wayland-0; an unset or empty variable
    // means no session instead.
    if (!name || !*name)
        return;
    display_ = wl_display_connect(nullptr);
    if (!display_)
        return;
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &registry_listener, this);
    // The globals, the seat's capabilities, then its keyboard's keymap.
    wl_display_roundtrip(display_);
    // Added before the next roundtrip, because an event dispatched while its object has no
    // listener is dropped, and the capabilities come only once.
    if (seat_)
        wl_seat_add_listener(seat_, &seat_listener, this);
    wl_display_roundtrip(display_);
    // The keyboard is requested while the previous roundtrip dispatches the capabilities, so its
    // keymap can only arrive in this one.
    wl_display_roundtrip(display_);
}

// A seat may have no keyboard of its own (a virtual one is all a headless compositor has);
// one that comes later brings its keymap then.
void wl_session::seat_capabilities(std::uint32_t caps) {
    // Capabilities can be announced again; the check on keyboard_ keeps a second keyboard object
    // from being made.
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !keyboard_) {
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &keyboard_listener, this);
    }
}

wl_session::~wl_session() {
    if (!display_)
        return;
    if (keyboard_)
        wl_keyboard_destroy(keyboard_);
    if (keyboards_)
        zwp_virtual_keyboard_manager_v1_destroy(keyboards_);
    if (data_control_)
        zwlr_data_control_manager_v1_destroy(data_control_);
    // Reset by hand, since members are destroyed after this body, when the display is already
    // disconnected.
    toplevel_list_.reset();
    if (toplevels_)
        zwlr_foreign_toplevel_manager_v1_stop(toplevels_);
    if (seat_)
        wl_seat_destroy(seat_);
    wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

int wl_session::fd() const {
    // poll ignores a descriptor of -1.
    return display_ ? wl_display_get_fd(display_) : -1;
}

bool wl_session::dispatch() {
    if (!display_)
        return false;
    // Reading may be prepared only when the queue is empty, so events already queued are
    // dispatched first.
    while (wl_display_prepare_read(display_) != 0)
        wl_display_dispatch_pending(display_);
    wl_display_flush(display_);
    if (wl_display_read_events(display_) < 0)
        return false;
    return wl_display_dispatch_pending(display_) >= 0;
}

bool wl_session::roundtrip() {
    return display_ && wl_display_roundtrip(display_) >= 0;
}

void wl_session::flush() {
    if (display_)
        wl_display_flush(display_);
}

bool wl_session::wait_until(const std::function<bool()>& done, int ms) {
    using clock = std::chrono::steady_clock;
    // The deadline is fixed once, so unrelated events don't extend the wait: with 500 ms, an event
    // after 200 leaves 300. A condition that already holds returns true even with no time left.
    const auto deadline = clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        if (!display_ || left.count() <= 0)
            return false;
        // poll sends nothing, so requests still buffered must go out first or their answers would
        // never come.
        wl_display_flush(display_);
        pollfd p{wl_display_get_fd(display_), POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) > 0 && !dispatch())
            return false;
    }
    return true;
}

void wl_session::add_global(wl_registry* r,
                            std::uint32_t name,
                            const char* interface,
                            std::uint32_t version) {
    // A std::string makes the comparisons below go by characters, not by pointer.
    const std::string what = interface;
    // The first seat only: the one the keys and the clipboard of the user belong to.
    if (what == wl_seat_interface.name && !seat_) {
        // Binding above the announced version is a protocol error, and the cap keeps out events
        // newer than the listeners know: 8 offered binds 5, 3 binds 3.
        seat_ = static_cast<wl_seat*>(
            wl_registry_bind(r, name, &wl_seat_interface, version < 5 ? version : 5));
    } else if (what == zwp_virtual_keyboard_manager_v1_interface.name) {
        keyboards_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(r, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    } else if (what == zwlr_data_control_manager_v1_interface.name) {
        data_control_ = static_cast<zwlr_data_control_manager_v1*>(
            wl_registry_bind(r, name, &zwlr_data_control_manager_v1_interface, 1));
    } else if (what == zwlr_foreign_toplevel_manager_v1_interface.name) {
        toplevels_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(
            wl_registry_bind(r, name, &zwlr_foreign_toplevel_manager_v1_interface, 1));
        toplevel_list_ = std::make_unique<wl_toplevels>(toplevels_);
    }
}

void wl_session::take_keymap(std::uint32_t format, int fd, std::uint32_t size) {
    // While the program types, the compositor may announce the virtual keyboard's own keymap;
    // storing it would lose the one to be given back afterwards.
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0 && !typing) {
        void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            const char* text = static_cast<const char*>(map);
            // The size counts the closing NUL, which is not stored: size 6 keeps 5 characters, and
            // upload_keymap adds the NUL again.
            seat_keymap_.assign(text, strnlen(text, size));
            munmap(map, size);
        }
    }
    // The descriptor belongs to the receiver, so it is closed for ignored keymaps too.
    close(fd);
}

}  // namespace pastrel
