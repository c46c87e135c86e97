#include "platform/display_path.h"

#include <SDL.h>
#include <dlfcn.h>
#include <strings.h>

#include <csignal>
#include <cstdlib>

namespace {
// What the software path asks of SDL: its software renderer, drawing into the
// window's own framebuffer rather than into a texture of an OpenGL renderer
// (either alone still goes through OpenGL).
struct PathVariable {
    const char *name;
    const char *value;
    bool set_by_game;
};
PathVariable path_variables[] = {
    {"SDL_RENDER_DRIVER", "software", false},
    {"SDL_FRAMEBUFFER_ACCELERATION", "0", false},
};

bool unset_or_empty(const char *value) { return value == nullptr || value[0] == '\0'; }
}  // namespace

int software_path_fits(const char *display, const char *video_driver) {
    if (unset_or_empty(display)) return 0;
    return unset_or_empty(video_driver) || strcasecmp(video_driver, "x11") == 0 ? 1 : 0;
}

const char *const full_screen_scale_method = "linear";

void choose_scale_method() { setenv("SDL12COMPAT_SCALE_METHOD", full_screen_scale_method, 0); }

void choose_display_path() {
    choose_scale_method();
    if (software_path_fits(getenv("DISPLAY"), getenv("SDL_VIDEODRIVER")) == 0) return;
    for (PathVariable &variable : path_variables) {
        if (getenv(variable.name) != nullptr) continue;  // the user's choice stands
        variable.set_by_game = setenv(variable.name, variable.value, 0) == 0;
    }
}

int leave_software_path() {
    bool left = false;
    for (PathVariable &variable : path_variables) {
        if (!variable.set_by_game) continue;
        unsetenv(variable.name);
        variable.set_by_game = false;
        left = true;
    }
    if (!left) return 0;
    // SDL remembers how it made the window's framebuffer until its video stops.
    // Starting again, it would also take SIGINT and SIGTERM back for its quit
    // events, which the game sees only at its next reading of the keys: they
    // keep ending the game at once.
    struct sigaction interrupt, terminate;
    sigaction(SIGINT, nullptr, &interrupt);
    sigaction(SIGTERM, nullptr, &terminate);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    const int started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? 1 : 0;
    sigaction(SIGINT, &interrupt, nullptr);
    sigaction(SIGTERM, &terminate, nullptr);
    return started;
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
