#include "presentation/video.h"
#include "shell/shell.h"

int start_full_screen = 0;

namespace {
bool f11_was_down = false;
bool return_was_down = false;
// The RETURN of an Alt+Enter, hidden from the screens until it is let go, so
// that letting go of Alt first does not turn it into a RETURN.
bool return_taken = false;
}  // namespace

int watch_full_screen_keys(Uint8 *keys) {
    const bool alt = keys[SDLK_LALT] != 0 || keys[SDLK_RALT] != 0;
    const bool f11 = keys[SDLK_F11] != 0, enter = keys[SDLK_RETURN] != 0;
    int toggle = f11 && !f11_was_down ? 1 : 0;
    if (enter && !return_was_down && alt) {
        toggle = 1;
        return_taken = true;
    }
    if (!enter) return_taken = false;
    f11_was_down = f11;
    return_was_down = enter;
    if (return_taken) keys[SDLK_RETURN] = 0;
    if (toggle != 0) toggle_full_screen();
    return toggle;
}
