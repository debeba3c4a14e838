/* The delay from a copy to the stored item. For each copy it starts
 * `xclip -selection clipboard` with a new text, notes when the CLIPBOARD owner changes
 * (XFixes, as any monitor sees it), and watches the store's folder with inotify until the
 * SQLite file holds the text as an item's Text.
 *   copy_probe DB COUNT [PAUSE_MS]
 * Prints one line per copy: "spawn_to_stored_ms owner_to_stored_ms", or "timeout". */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <errno.h>
#include <fcntl.h>
#include <libgen.h>
#include <poll.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static int stored(sqlite3* db, const char* text) {
    sqlite3_stmt* st = NULL;
    int found = 0;
    if (sqlite3_prepare_v2(db, "select 1 from vals where name='Text' and value=?", -1, &st,
                           NULL) != SQLITE_OK)
        return 0;
    sqlite3_bind_text(st, 1, text, -1, SQLITE_STATIC);
    found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

static pid_t copy(const char* text) {
    int fds[2];
    if (pipe(fds) != 0)
        exit(1);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[0], 0);
        close(fds[0]);
        close(fds[1]);
        int null = open("/dev/null", 1);
        dup2(null, 1);
        dup2(null, 2);
        execlp("xclip", "xclip", "-selection", "clipboard", (char*)NULL);
        _exit(127);
    }
    close(fds[0]);
    if (write(fds[1], text, strlen(text)) < 0)
        exit(1);
    close(fds[1]);
    return pid;
}

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const char* path = argv[1];
    int count = atoi(argv[2]);
    int pause_ms = argc > 3 ? atoi(argv[3]) : 1000;

    Display* d = XOpenDisplay(NULL);
    int ev_base = 0, err_base = 0;
    if (!d || !XFixesQueryExtension(d, &ev_base, &err_base))
        return 1;
    Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    XFixesSelectSelectionInput(d, DefaultRootWindow(d), clipboard,
                               XFixesSetSelectionOwnerNotifyMask);
    XSync(d, False);

    sqlite3* db = NULL;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK)
        return 1;
    sqlite3_busy_timeout(db, 100);

    char dir[4096];
    snprintf(dir, sizeof dir, "%s", path);
    int in = inotify_init1(IN_NONBLOCK);
    inotify_add_watch(in, dirname(dir), IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO);

    for (int i = 0; i < count; ++i) {
        char text[128];
        snprintf(text, sizeof text, "Copied for the benchmark, number %d of %d (%ld)", i + 1,
                 count, (long)time(NULL));
        /* drop what earlier copies left in the queues */
        char buf[4096];
        while (read(in, buf, sizeof buf) > 0) {
        }
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
        }
        double spawn = now_ms(), owner = 0, done = 0;
        pid_t xclip = copy(text);
        struct pollfd p[2] = {{ConnectionNumber(d), POLLIN, 0}, {in, POLLIN, 0}};
        while (!done && now_ms() - spawn < 5000) {
            /* the owner change first, then a look at the file after each write to it
             * (and every 50 ms in case an event was merged away) */
            while (XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type == ev_base + XFixesSelectionNotify && !owner)
                    owner = now_ms();
            }
            if (poll(p, 2, 50) < 0 && errno != EINTR)
                return 1;
            if (p[0].revents)
                continue;
            while (read(in, buf, sizeof buf) > 0) {
            }
            if (stored(db, text))
                done = now_ms();
        }
        /* xclip takes the selection, then leaves a child behind to serve it */
        waitpid(xclip, NULL, 0);
        if (done)
            printf("%.2f %.2f\n", done - spawn, owner ? done - owner : -1.0);
        else
            printf("timeout\n");
        fflush(stdout);
        usleep((useconds_t)pause_ms * 1000);
    }
    sqlite3_close(db);
    XCloseDisplay(d);
    return 0;
}
