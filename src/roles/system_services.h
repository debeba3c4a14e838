#pragma once

#include <functional>
#include <string>
#include <utility>

#include "roles/types.h"

namespace pastrel {

struct command;
struct reply;

// The program's place on the system: one instance, its folders, the date, sounds, work off
// the interface thread, a watched file and the event loop.
class system_services {
  public:
    virtual ~system_services() = default;

    // False when another instance of the program already runs for this user.
    virtual bool acquire_single_instance() = 0;

    virtual std::string program_dir() = 0;
    // A folder only this user can read and write, for temporary files; empty when none can
    // be made.
    virtual std::string private_dir() = 0;
    // The user's plain text editor (notepad on Windows), empty when there is none.
    virtual std::string text_editor() = 0;
    virtual civil_date today() = 0;
    virtual civil_moment now() = 0;
    virtual date_names names() = 0;

    // Plays a sound file asynchronously; plays nothing when the file cannot be played.
    virtual void play_sound(const std::string& path) = 0;
    virtual void beep() = 0;

    // Runs `work` on a thread of its own, then `done` on the user-interface thread. `work`
    // must touch nothing the interface thread uses.
    virtual void run_in_background(std::function<void()> work, std::function<void()> done) = 0;
    // Runs `f` on the interface thread from the event loop, `delay_ms` or a little more from
    // now.
    virtual void run_later(std::function<void()> f, int delay_ms) = 0;
    // Watches the file `path` (empty: none) and calls on_watched_file_changed, on the
    // interface thread, when it is written, appears or disappears.
    virtual void watch_file(const std::string& path) = 0;

    // Opens the channel through which later starts of the program, by this user only, send
    // their commands; after the single-instance check. False when it could not be opened.
    virtual bool open_command_channel() = 0;
    // Sends `cmd` to the instance that runs and puts its reply in `answer`; false when none
    // answers.
    virtual bool send_to_running(const command& cmd, reply& answer) = 0;

    // Runs the event loop until quit.
    virtual int run() = 0;
    virtual void quit() = 0;

    // A command came through the channel, on the interface thread: it is answered by calling
    // `answer` once, then or later.
    std::function<void(const command& cmd, std::function<void(const reply&)> answer)> on_command;
    // The watched file changed.
    std::function<void()> on_watched_file_changed;
    // The store's file was written (by this program or another); nothing on a store that
    // reports no writes.
    std::function<void()> on_store_written;
    // The session, the system or an uninstaller asked the program to end; it ends as
    // through Exit.
    std::function<void()> on_exit_requested;
};

// run_later for work that is asked for again before it runs: `due` is true while one run is
// on its way, and a second request then adds none.
inline void run_later_once(system_services& sys, bool& due, std::function<void()> f, int delay_ms) {
    if (due)
        return;
    due = true;
    sys.run_later(
        [&due, f = std::move(f)] {
            due = false;
            f();
        },
        delay_ms);
}

}  // namespace pastrel
