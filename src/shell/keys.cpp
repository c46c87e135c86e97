#include <cstring>

#include "platform/stop_signals.h"
#include "shell/pad.h"
#include "shell/replay.h"
#include "shell/shell.h"

int close_requested = 0;
int focus_lost = 0;

namespace {
// The keys that move a player between screens. One held when a screen begins
// was meant for the screen before: it reads as released until it is let go.
const SDLKey screen_keys[] = {SDLK_RETURN, SDLK_h, SDLK_q, SDLK_ESCAPE, SDLK_y, SDLK_n};
bool carried_over[sizeof screen_keys / sizeof screen_keys[0]];
Uint8 seen[SDLK_LAST];
Uint8 went_down[SDLK_LAST];          // a key-down event since the last reading
bool went_down_with_alt[SDLK_LAST];  // and Alt was held as it went down
Uint8 held_over[SDLK_LAST];          // any key held as the demo was broken off, not let go since
}  // namespace

// Empties SDL's event queue, which drops what comes once it holds 128: notes
// the keys that went down, a request to close the window and a loss of the
// keyboard focus or of the window itself (minimised) that still holds once
// the queue is empty. A loss made good before the reading is none: a new
// window is told it lost the focus and then that it has it (sdl12-compat
// 1.2.68 says so for each video mode set, even on the dummy driver).
void take_events() {
    memset(went_down, 0, sizeof went_down);
    memset(went_down_with_alt, 0, sizeof went_down_with_alt);
    bool keyboard_lost = false, window_lost = false;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
        if (event.type == SDL_QUIT) close_requested = 1;
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym > SDLK_UNKNOWN &&
            event.key.keysym.sym < SDLK_LAST) {
            went_down[event.key.keysym.sym] = 1;
            // The modifiers as this key went down, not as they are by the reading.
            if ((event.key.keysym.mod & KMOD_ALT) != 0)
                went_down_with_alt[event.key.keysym.sym] = true;
        }
        if (event.type == SDL_ACTIVEEVENT) {
            if ((event.active.state & SDL_APPINPUTFOCUS) != 0)
                keyboard_lost = event.active.gain == 0;
            if ((event.active.state & SDL_APPACTIVE) != 0) window_lost = event.active.gain == 0;
        }
    }
    if (keyboard_lost || window_lost) focus_lost = 1;
    if (caught_stop_signal() != 0) close_requested = 1;  // Ctrl+C or SIGTERM while recording
}

void begin_screen(GameScreen shown) {
    // The keys as the last screen's reading left them, a moment ago.
    const Uint8 *held = SDL_GetKeyState(nullptr);
    for (size_t i = 0; i < sizeof screen_keys / sizeof screen_keys[0]; i++)
        carried_over[i] = held[screen_keys[i]] != 0;
    begin_pad_screen(shown);
}

void hold_over_keys() {
    int count = 0;
    const Uint8 *held = SDL_GetKeyState(&count);
    if (count > SDLK_LAST) count = SDLK_LAST;
    memcpy(held_over, held, count);
    // The pad's buttons held now are those begin_screen() carries.
    Uint8 pad_keys[SDLK_LAST];
    merge_pad_keys(read_pad(), pad_keys);
}

const Uint8 *read_keys() {
    SDL_PumpEvents();
    if (play_back_keys(seen, went_down, &close_requested, &focus_lost)) return seen;
    // What the keys are worked out from is not recorded; what they come to is.
    hold_clock(true);
    focus_lost = 0;
    take_events();

    int count = 0;
    const Uint8 *held = SDL_GetKeyState(&count);
    if (count > SDLK_LAST) count = SDLK_LAST;
    memcpy(seen, held, count);
    // A key tapped between two readings reads as held at the second one.
    for (int k = 0; k < SDLK_LAST; k++)
        if (went_down[k] != 0) seen[k] = 1;
    for (size_t i = 0; i < sizeof screen_keys / sizeof screen_keys[0]; i++) {
        // Let go, or let go and pressed again: no longer the last screen's key.
        if (held[screen_keys[i]] == 0 || went_down[screen_keys[i]] != 0) carried_over[i] = false;
        if (carried_over[i]) seen[screen_keys[i]] = 0;
    }
    for (int k = 0; k < count; k++) {
        if (held[k] == 0 || went_down[k] != 0) held_over[k] = 0;
        if (held_over[k] != 0) seen[k] = 0;
    }
    watch_full_screen_keys(seen);
    watch_mute_key(seen);
    merge_pad_keys(read_pad(), seen);
    hold_clock(false);
    record_keys(seen, went_down, close_requested, focus_lost);
    return seen;
}

int key_went_down(SDLKey key) { return went_down[key]; }

int key_went_down_with_alt(SDLKey key) { return went_down_with_alt[key] ? 1 : 0; }

const Uint8 *last_keys() { return seen; }

void read_viewer_keys(Uint8 *keys, int *closed) {
    const int close_before = close_requested, focus_before = focus_lost;
    close_requested = 0;
    SDL_PumpEvents();
    take_events();
    *closed = close_requested;
    // The recorded game's close request and focus are its own.
    close_requested = close_before;
    focus_lost = focus_before;
    int count = 0;
    const Uint8 *held = SDL_GetKeyState(&count);
    if (count > SDLK_LAST) count = SDLK_LAST;
    memset(keys, 0, SDLK_LAST);
    memcpy(keys, held, count);
    for (int k = 0; k < SDLK_LAST; k++)
        if (went_down[k] != 0) keys[k] = 1;
    watch_full_screen_keys(keys);
    watch_mute_key(keys);
}
