#include "shell/startup_guards.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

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

namespace {
// Xlib's handler for a connection that has gone: its Display argument is not
// needed, and the handler must not return.
int display_lost(void *) {
    static const char line[] = "Brinehop: the connection to the X display was lost.\n";
    ssize_t written = write(2, line, sizeof line - 1);
    (void)written;
    _exit(1);
}
}  // namespace

void end_game_when_display_lost() {
    // SDL loads Xlib itself when it uses X; the game does not link it. Asking
    // for the library already loaded finds it only when the window is on X.
    void *xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) return;
    using IoErrorHandler = int (*)(void *);
    auto set_io_error_handler =
        reinterpret_cast<IoErrorHandler (*)(IoErrorHandler)>(dlsym(xlib, "XSetIOErrorHandler"));
    if (set_io_error_handler != nullptr) set_io_error_handler(display_lost);
    dlclose(xlib);  // drops only the reference taken here; SDL keeps it loaded
}
