#include "platform/x11_display.h"

#ifdef _WIN32
// No X display under the game on Windows: nothing to watch, and the system's
// own window manager is always there.
void end_game_when_display_lost() {}
int window_manager_runs() { return 1; }
#else
#include <SDL.h>
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

DisplayWatch display_watch = {nullptr, nullptr, {-1, -1}, 0};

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
            // A loaded machine can take a few seconds to end a server that
            // is going; a live server's error still goes on after the wait.
            return 5000;
        default:
            return 0;
    }
}

bool connection_hung_up(const int *connections, int count, int wait_ms) {
    pollfd watched[3];
    int watched_count = 0;
    for (int i = 0; i < count && watched_count < 3; i++) {
        // Asking for no data, poll wakes only for a hang-up or an error.
        if (connections[i] >= 0) watched[watched_count++] = {connections[i], POLLRDHUP, 0};
    }
    if (watched_count == 0) return false;
    int ready;
    do {
        ready = poll(watched, watched_count, wait_ms);
    } while (ready < 0 && errno == EINTR);
    for (int i = 0; i < watched_count && ready > 0; i++)
        if ((watched[i].revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0) return true;
    return false;
}

int x_error_arrived(void *display, void *error) {
    const auto *report = static_cast<const XErrorReport *>(error);
    int connections[3] = {-1, display_watch.window_connections[0],
                          display_watch.window_connections[1]};
    if (display_watch.connection_number != nullptr)
        connections[0] = display_watch.connection_number(display);
    const int count = 1 + display_watch.window_connection_count;
    if (connection_hung_up(connections, count, hang_up_wait_ms(report->error_code)))
        say_display_lost();
    if (display_watch.earlier_error_handler == nullptr) return 0;
    return display_watch.earlier_error_handler(display, error);
}

namespace {
// SDL 1.2's SDL_SysWMinfo on X11, as SDL_syswm.h lays it out; that header
// needs Xlib's, which the game does not build against.
struct X11WindowInfo {
    SDL_version version;
    int subsystem;
    struct {
        void *display;
        unsigned long window;
        void (*lock_func)();
        void (*unlock_func)();
        unsigned long fullscreen_window, managed_window;
        void *graphics_display;
    } x11;
};

// Keeps the sockets of the window's X connections, once there is a window.
void watch_window_connections(int (*connection_number)(void *)) {
    auto get_window_info =
        reinterpret_cast<int (*)(X11WindowInfo *)>(dlsym(RTLD_DEFAULT, "SDL_GetWMInfo"));
    X11WindowInfo info = {};
    SDL_VERSION(&info.version);
    if (get_window_info == nullptr || get_window_info(&info) != 1) return;
    display_watch.window_connection_count = 0;
    for (void *display : {info.x11.display, info.x11.graphics_display}) {
        if (display == nullptr) continue;
        const int connection = connection_number(display);
        if (display_watch.window_connection_count == 1 &&
            display_watch.window_connections[0] == connection)
            continue;
        display_watch.window_connections[display_watch.window_connection_count++] = connection;
    }
}
}  // namespace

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
        char driver[32] = "";
        if (SDL_GetVideoSurface() != nullptr &&
            SDL_VideoDriverName(driver, sizeof driver) != nullptr && strcmp(driver, "x11") == 0)
            watch_window_connections(connection_number);
        const ErrorHandler earlier = set_error_handler(x_error_arrived);
        // Installed again over itself (SDL's video restarted without setting
        // its own), the handler keeps the one it replaced the first time.
        if (earlier != x_error_arrived) display_watch.earlier_error_handler = earlier;
    }
    dlclose(xlib);  // drops only the reference taken here; SDL keeps it loaded
}

int window_manager_runs() {
    // SDL loads Xlib itself when it uses X; the game does not link it. Asking
    // for the library already loaded finds it only when the window is on X.
    void *xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) return 1;
    using Display = void;
    using XID = unsigned long;
    auto open_display = reinterpret_cast<Display *(*)(const char *)>(dlsym(xlib, "XOpenDisplay"));
    auto close_display = reinterpret_cast<int (*)(Display *)>(dlsym(xlib, "XCloseDisplay"));
    auto root_window = reinterpret_cast<XID (*)(Display *)>(dlsym(xlib, "XDefaultRootWindow"));
    auto intern_atom =
        reinterpret_cast<XID (*)(Display *, const char *, int)>(dlsym(xlib, "XInternAtom"));
    auto get_property =
        reinterpret_cast<int (*)(Display *, XID, XID, long, long, int, XID, XID *, int *,
                                 unsigned long *, unsigned long *, unsigned char **)>(
            dlsym(xlib, "XGetWindowProperty"));
    auto free_data = reinterpret_cast<int (*)(void *)>(dlsym(xlib, "XFree"));
    int runs = 1;  // when it cannot be told, the library is left to try
    Display *display = nullptr;
    if (open_display && close_display && root_window && intern_atom && get_property && free_data)
        display = open_display(nullptr);
    if (display != nullptr) {
        // A window manager that follows the desktop conventions names its
        // window in this property of the root window.
        const XID check = intern_atom(display, "_NET_SUPPORTING_WM_CHECK", 1);
        XID type = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char *data = nullptr;
        const XID xa_window = 33;
        runs = check != 0 &&
                       get_property(display, root_window(display), check, 0, 1, 0, xa_window, &type,
                                    &format, &count, &left, &data) == 0 &&
                       count == 1
                   ? 1
                   : 0;
        if (data != nullptr) free_data(data);
        close_display(display);
    }
    dlclose(xlib);  // drops only the reference taken here; SDL keeps it loaded
    return runs;
}
#endif
