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
    const bool f11 = keys[SDLK_F11] != 0, enter = keys[SDLK_RETURN] != 0;
    // Let go and pressed again between two readings is a new press too.
    int toggle = (f11 && !f11_was_down) || key_went_down(SDLK_F11) != 0 ? 1 : 0;
    // Whether Alt was held is the RETURN's own: its key-down event says so.
    // Alt tapped with it may be up again by this reading, or go down after
    // it. Only a RETURN held with no event to tell (a reading of SDL's key
    // array alone) asks whether Alt is held now.
    const bool went_down = key_went_down(SDLK_RETURN) != 0;
    const bool alt = went_down ? key_went_down_with_alt(SDLK_RETURN) != 0
                               : keys[SDLK_LALT] != 0 || keys[SDLK_RALT] != 0;
    if (enter && (went_down || !return_was_down) && alt) {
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
