#include <cstring>

#include "shell/pad.h"
#include "shell/replay.h"
#include "shell/shell.h"

int close_requested = 0;

namespace {
// The keys that move a player between screens. One held when a screen begins
// was meant for the screen before: it reads as released until it is let go.
const SDLKey screen_keys[] = {SDLK_RETURN, SDLK_h, SDLK_q, SDLK_ESCAPE, SDLK_y, SDLK_n};
bool carried_over[sizeof screen_keys / sizeof screen_keys[0]];
Uint8 seen[SDLK_LAST];
// Focus and pause as a reading takes them from the window, one bit each: none yet.
uint8_t window_bits = 0;
}  // namespace

void begin_screen(GameScreen shown) {
    // The keys as the last screen's reading left them, a moment ago.
    const Uint8 *held = SDL_GetKeyState(nullptr);
    for (size_t i = 0; i < sizeof screen_keys / sizeof screen_keys[0]; i++)
        carried_over[i] = held[screen_keys[i]] != 0;
    begin_pad_screen(shown);
}

const Uint8 *read_keys() {
    SDL_PumpEvents();
    if (play_back_keys(seen, &close_requested, &window_bits)) return seen;
    // What the keys are worked out from is not recorded; what they come to is.
    hold_clock(true);
    // Only the request to close the window is taken from the queue.
    SDL_Event request;
    if (SDL_PeepEvents(&request, 1, SDL_GETEVENT, SDL_QUITMASK) > 0) close_requested = 1;

    int count = 0;
    const Uint8 *held = SDL_GetKeyState(&count);
    if (count > SDLK_LAST) count = SDLK_LAST;
    memcpy(seen, held, count);
    for (size_t i = 0; i < sizeof screen_keys / sizeof screen_keys[0]; i++) {
        if (seen[screen_keys[i]] == 0) carried_over[i] = false;
        if (carried_over[i]) seen[screen_keys[i]] = 0;
    }
    watch_full_screen_keys(seen);
    watch_mute_key(seen);
    merge_pad_keys(read_pad(), seen);
    hold_clock(false);
    record_keys(seen, close_requested, window_bits);
    return seen;
}
