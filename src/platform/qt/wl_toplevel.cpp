#include "platform/qt/wl_toplevel.h"

#include <wayland-client.h>

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace pastrel {

namespace {

wl_toplevels& list_of(void* data) {
    return *static_cast<wl_toplevels*>(data);
}

void on_title(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
void on_app_id(void* data, zwlr_foreign_toplevel_handle_v1* h, const char* app_id) {
    if (auto* w = list_of(data).find(h))
        w->app_id = app_id ? app_id : "";
}
void on_output(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void on_state(void* data, zwlr_foreign_toplevel_handle_v1* h, wl_array* states) {
    auto* w = list_of(data).find(h);
    if (!w)
        return;
    w->pending_activated = false;
    const auto* s = static_cast<const std::uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
        if (s[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED)
            w->pending_activated = true;
    }
}
void on_done(void* data, zwlr_foreign_toplevel_handle_v1* h) {
    list_of(data).settle(h);
}
void on_closed(void* data, zwlr_foreign_toplevel_handle_v1* h) {
    list_of(data).remove(h);
}
const zwlr_foreign_toplevel_handle_v1_listener handle_listener = {
    on_title, on_app_id, on_output, on_output, on_state, on_done, on_closed};

void on_toplevel(void* data,
                 zwlr_foreign_toplevel_manager_v1*,
                 zwlr_foreign_toplevel_handle_v1* h) {
    list_of(data).add(h);
}
void on_finished(void*, zwlr_foreign_toplevel_manager_v1*) {}
const zwlr_foreign_toplevel_manager_v1_listener manager_listener = {on_toplevel, on_finished};

}  // namespace

wl_toplevels::wl_toplevels(zwlr_foreign_toplevel_manager_v1* manager) : manager_(manager) {
    zwlr_foreign_toplevel_manager_v1_add_listener(manager_, &manager_listener, this);
}

wl_toplevels::~wl_toplevels() {
    for (auto& [id, w] : windows_)
        zwlr_foreign_toplevel_handle_v1_destroy(w.handle);
}

std::uintptr_t wl_toplevels::front() const {
    return front_;
}

std::string wl_toplevels::app_id(std::uintptr_t id) const {
    auto it = windows_.find(id);
    return it == windows_.end() ? std::string() : it->second.app_id;
}

void wl_toplevels::activate(std::uintptr_t id, wl_seat* seat) {
    auto it = windows_.find(id);
    if (it != windows_.end() && seat)
        zwlr_foreign_toplevel_handle_v1_activate(it->second.handle, seat);
}

void wl_toplevels::add(zwlr_foreign_toplevel_handle_v1* h) {
    window w;
    w.handle = h;
    windows_[tag | next_++] = w;
    zwlr_foreign_toplevel_handle_v1_add_listener(h, &handle_listener, this);
}

wl_toplevels::window* wl_toplevels::find(zwlr_foreign_toplevel_handle_v1* h) {
    for (auto& [id, w] : windows_) {
        if (w.handle == h)
            return &w;
    }
    return nullptr;
}

// The states of a window count once the compositor says they are complete; the window in
// front is the one activated last.
void wl_toplevels::settle(zwlr_foreign_toplevel_handle_v1* h) {
    for (auto& [id, w] : windows_) {
        if (w.handle != h)
            continue;
        w.activated = w.pending_activated;
        std::uintptr_t before = front_;
        if (w.activated)
            front_ = id;
        else if (front_ == id)
            front_ = 0;
        if (front_ != before && on_front_changed)
            on_front_changed();
        return;
    }
}

void wl_toplevels::remove(zwlr_foreign_toplevel_handle_v1* h) {
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
        if (it->second.handle != h)
            continue;
        const bool was_front = front_ == it->first;
        zwlr_foreign_toplevel_handle_v1_destroy(h);
        windows_.erase(it);
        if (was_front) {
            front_ = 0;
            if (on_front_changed)
                on_front_changed();
        }
        return;
    }
}

}  // namespace pastrel
