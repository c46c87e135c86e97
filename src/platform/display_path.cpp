#include "platform/display_path.h"

#include <SDL.h>
#include <strings.h>

#include <csignal>
#include <cstdlib>

#include "platform/posix_calls.h"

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
#ifdef _WIN32
    // The variables are set for X11 alone (software_path_fits): nothing to
    // take back here.
    return 0;
#else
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
#endif
}
