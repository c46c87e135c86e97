#pragma once
// The gamepad, read beside the keyboard: on each screen it holds down the keys
// the keyboard would, so everything after read_keys() sees only keys.
//
// On sdl12-compat the game asks for SDL2's game controllers
// (SDL12COMPAT_USE_GAME_CONTROLLERS=1 unless the player set it), which come with
// a fixed layout: buttons 0 A, 1 B, 2 X, 3 Y, 4 Back, 5 Guide, 6 Start,
// 7 and 8 the sticks, 9 and 10 the shoulders, 11 to 14 the d-pad up, down,
// left, right; axes 0 and 1 the left stick, 2 and 3 the right one, 4 and 5
// the triggers; no hat. Elsewhere (classic SDL 1.2, or the mapping turned
// off) only what every joystick has is read: axes 0 and 1, hat 0, buttons 0
// as A and 1 as B.
#include <SDL.h>

#include "shell/shell.h"

// What the game reads of a pad, as bits of PadState::held.
enum PadControl : unsigned {
    pad_a = 1,
    pad_b = 2,
    pad_y = 4,
    pad_back = 8,
    pad_start = 16,
    pad_up = 32,  // the d-pad, or the hat
    pad_down = 64,
    pad_left = 128,
    pad_right = 256,
};
// The buttons that a screen reads as its keys; one held as the next screen
// begins reads released there until it is let go, as a screen key does.
constexpr unsigned pad_buttons = pad_a | pad_b | pad_y | pad_back | pad_start;
// The left stick steers once it leaves the middle quarter of its travel.
constexpr int pad_dead_zone = 8192;

struct PadState {
    Sint16 stick_x;  // the left stick: negative to the left
    Sint16 stick_y;  // negative up
    unsigned held;   // PadControl bits
};

// Holds down in keys what the pad's state means on the screen shown; never
// lets a key go.
void press_pad_keys(const PadState &pad, GameScreen shown, Uint8 *keys);

// The held-on-entry rule for the pad, called by begin_screen(): the buttons
// held at the last reading are carried into the new screen.
void begin_pad_screen(GameScreen shown);
// Adds the pad's keys to those read this pass, carried buttons left out.
void merge_pad_keys(const PadState &pad, Uint8 *keys);

// Before SDL_Init: on sdl12-compat, asks for the fixed controller layout
// unless the player has chosen.
void choose_pad_layout();
// After SDL's start-up: the joystick subsystem and the first controller. A
// failure leaves the game on the keyboard.
void start_pad();
// Closes the controller and the joystick subsystem.
void stop_pad();
// The open controller's state, all released when there is none or it has been
// pulled out. On the title screen, while no controller is open, looks again
// for one every 2 s.
PadState read_pad();
// 1 while a controller is open and still there.
int pad_open();
// 1 while the open controller has the fixed layout, so that its Y, Back and
// Start are read beside A and B.
int pad_all_buttons();
