#pragma once

#include <sys/inotify.h>
#include <unistd.h>

namespace pastrel {

// Hands every inotify event waiting on `fd` (opened non-blocking) to `seen`, in order.
template <typename Seen>
void read_inotify_events(int fd, Seen seen) {
    alignas(inotify_event) char buf[16384];
    for (;;) {
        ssize_t got = ::read(fd, buf, sizeof buf);
        if (got <= 0)
            return;
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
            seen(*e);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
}

}  // namespace pastrel
