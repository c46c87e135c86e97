#include "shell/startup_guards.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

void open_closed_standard_streams() {
    for (int stream = 0; stream <= 2; stream++) {
        if (fcntl(stream, F_GETFD) != -1) continue;
        // open() answers the lowest free number: the closed stream's own.
        const int opened = open("/dev/null", stream == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != stream) {
            dup2(opened, stream);
            close(opened);
        }
    }
}

bool window_can_show() {
    const char *chosen = getenv("SDL_VIDEODRIVER");
    if (chosen != nullptr && chosen[0] != '\0') return true;
    char driver[32] = "";
    if (SDL_VideoDriverName(driver, sizeof driver) == nullptr) return true;
    static const char *const windowless_drivers[] = {"offscreen", "dummy", "evdev"};
    for (const char *windowless : windowless_drivers) {
        if (strcmp(driver, windowless) == 0) {
            SDL_SetError(
                "no display to show the window on (SDL fell back to its \"%s\" video driver); "
                "check DISPLAY, or set SDL_VIDEODRIVER to run without a window",
                driver);
            return false;
        }
    }
    return true;
}

DisplayWatch display_watch = {nullptr, nullptr};

namespace {
// Xlib's XErrorEvent, as its header lays it out; the game does not build
// against Xlib.
struct XErrorReport {
    int type;
    void *display;
    unsigned long resource;
    unsigned long serial;
    unsigned char error_code;
    unsigned char request_code;
    unsigned char minor_code;
};

// Xlib's error codes for a resource that does not exist.
constexpr int bad_window = 3, bad_pixmap = 4, bad_drawable = 9, bad_gc = 13;

[[noreturn]] void say_display_lost() {
    static const char line[] = "Brinehop: the connection to the X display was lost.\n";
    ssize_t written = write(2, line, sizeof line - 1);
    (void)written;
    _exit(1);
}

// Xlib's handler for a connection that has gone: its Display argument is not
// needed, and the handler must not return.
int display_lost(void *) { say_display_lost(); }
}  // namespace

int hang_up_wait_ms(int error_code) {
    switch (error_code) {
        case bad_window:
        case bad_pixmap:
        case bad_drawable:
        case bad_gc:
            return 1000;
        default:
            return 0;
    }
}

bool connection_hung_up(int connection, int wait_ms) {
    if (connection < 0) return false;
    // Asking for no data, poll wakes only for a hang-up or an error.
    pollfd watched = {connection, POLLRDHUP, 0};
    int ready;
    do {
        ready = poll(&watched, 1, wait_ms);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return false;
    return (watched.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
}

int x_error_arrived(void *display, void *error) {
    const auto *report = static_cast<const XErrorReport *>(error);
    const int connection =
        display_watch.connection_number != nullptr ? display_watch.connection_number(display) : -1;
    if (connection_hung_up(connection, hang_up_wait_ms(report->error_code))) say_display_lost();
    if (display_watch.earlier_error_handler == nullptr) return 0;
    return display_watch.earlier_error_handler(display, error);
}

void end_game_when_display_lost() {
    // SDL loads Xlib itself when it uses X; the game does not link it. Asking
    // for the library already loaded finds it only when Xlib is in use.
    void *xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) return;
    using IoErrorHandler = int (*)(void *);
    using ErrorHandler = int (*)(void *, void *);
    auto set_io_error_handler =
        reinterpret_cast<IoErrorHandler (*)(IoErrorHandler)>(dlsym(xlib, "XSetIOErrorHandler"));
    auto set_error_handler =
        reinterpret_cast<ErrorHandler (*)(ErrorHandler)>(dlsym(xlib, "XSetErrorHandler"));
    auto connection_number = reinterpret_cast<int (*)(void *)>(dlsym(xlib, "XConnectionNumber"));
    if (set_io_error_handler != nullptr) set_io_error_handler(display_lost);
    if (set_error_handler != nullptr && connection_number != nullptr) {
        display_watch.connection_number = connection_number;
        const ErrorHandler earlier = set_error_handler(x_error_arrived);
        // Installed again over itself (SDL's video restarted without setting
        // its own), the handler keeps the one it replaced the first time.
        if (earlier != x_error_arrived) display_watch.earlier_error_handler = earlier;
    }
    dlclose(xlib);  // drops only the reference taken here; SDL keeps it loaded
}
