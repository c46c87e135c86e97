#include "platform/startup_guards.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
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

void survive_broken_pipes() { signal(SIGPIPE, SIG_IGN); }

bool video_driver_serves(const char *driver, const char *chosen) {
    if (chosen != nullptr && chosen[0] != '\0') return true;
    static const char *const windowless_drivers[] = {"offscreen", "dummy", "evdev", "caca",
                                                     "aalib"};
    for (const char *windowless : windowless_drivers)
        if (strcmp(driver, windowless) == 0) return false;
    return true;
}

void keep_text_fallback_off_the_terminal() {
    const char *chosen = getenv("SDL_VIDEODRIVER");
    if (chosen == nullptr || chosen[0] == '\0') setenv("CACA_DRIVER", "null", 0);
}

bool window_can_show() {
    char driver[32] = "";
    if (SDL_VideoDriverName(driver, sizeof driver) == nullptr) return true;
    if (video_driver_serves(driver, getenv("SDL_VIDEODRIVER"))) return true;
    // A driver that took the terminal over to draw on it gives it back.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_SetError(
        // Classic SDL 1.2 keeps no more than 127 characters of it.
        "no display to show the window on (SDL fell back to its \"%s\" video driver); "
        "check DISPLAY, or set SDL_VIDEODRIVER",
        driver);
    return false;
}
