#include "shell/pad.h"

namespace {
// Which pad controls hold which key down, screen by screen.
struct PadKey {
    GameScreen shown;
    unsigned controls;  // any of them
    SDLKey key;
};
const PadKey pad_keys[] = {
    {level_screen, pad_left, SDLK_LEFT},
    {level_screen, pad_right, SDLK_RIGHT},
    {level_screen, pad_up, SDLK_UP},
    {level_screen, pad_down, SDLK_DOWN},
    {level_screen, pad_a, SDLK_SPACE},
    {level_screen, pad_back, SDLK_q},
    {level_screen, pad_start, SDLK_p},  // pause, and play on
    {title_screen, pad_a | pad_start, SDLK_RETURN},
    {title_screen, pad_y, SDLK_h},
    {title_screen, pad_back, SDLK_q},
    {scores_screen, pad_a | pad_b | pad_start | pad_back, SDLK_RETURN},
    {prompt_screen, pad_a | pad_start, SDLK_y},
    {prompt_screen, pad_b | pad_back, SDLK_n},
};

// The stick's directions, beside the d-pad's.
unsigned stick_directions(const PadState &pad) {
    unsigned held = 0;
    if (pad.stick_x < -pad_dead_zone) held |= pad_left;
    if (pad.stick_x > pad_dead_zone) held |= pad_right;
    if (pad.stick_y < -pad_dead_zone) held |= pad_up;
    if (pad.stick_y > pad_dead_zone) held |= pad_down;
    return held;
}

GameScreen pad_screen = title_screen;
unsigned last_held = 0;  // at the last reading
unsigned carried = 0;    // held as this screen began, not let go since
}  // namespace

void press_pad_keys(const PadState &pad_state, GameScreen shown, Uint8 *keys) {
    const unsigned held = pad_state.held | stick_directions(pad_state);
    for (const PadKey &entry : pad_keys)
        if (entry.shown == shown && (held & entry.controls) != 0) keys[entry.key] = 1;
}

void begin_pad_screen(GameScreen shown) {
    pad_screen = shown;
    carried = last_held & pad_buttons;
}

void merge_pad_keys(const PadState &pad_state, Uint8 *keys) {
    last_held = pad_state.held;
    carried &= pad_state.held;
    PadState seen = pad_state;
    seen.held &= ~carried;
    press_pad_keys(seen, pad_screen, keys);
}

PadState read_pad() { return read_pad_device(pad_screen == title_screen ? 1 : 0); }
