#pragma once
// The gamepad as a device: SDL 1.2's first joystick, opened at start-up, looked
// for again while none is open, let go of when it is pulled out, and read as
// the controls the game knows.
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

struct PadState {
    Sint16 stick_x;  // the left stick: negative to the left
    Sint16 stick_y;  // negative up
    unsigned held;   // PadControl bits
};

// Before SDL_Init: on sdl12-compat, asks for the fixed controller layout
// unless the player has chosen.
void choose_pad_layout();
// After SDL's start-up: the joystick subsystem and the first controller. A
// failure leaves the game on the keyboard.
void start_pad();
// Closes the controller and the joystick subsystem.
void stop_pad();
// The open controller's state, all released when there is none or it has been
// pulled out. While no controller is open and may_look_again is 1, looks again
// for one every 2 s of the game's clock.
PadState read_pad_device(int may_look_again);
// 1 while a controller is open and still there.
int pad_open();
// 1 while the open controller has the fixed layout, so that its Y, Back and
// Start are read beside A and B.
int pad_all_buttons();
