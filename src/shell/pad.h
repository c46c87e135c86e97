#pragma once
// The gamepad, read beside the keyboard: on each screen it holds down the keys
// the keyboard would, so everything after read_keys() sees only keys. The
// device, its layouts and its controls are platform/pad_device.h's.
#include <SDL.h>

#include "platform/pad_device.h"
#include "shell/shell.h"

// The buttons that a screen reads as its keys; one held as the next screen
// begins reads released there until it is let go, as a screen key does.
constexpr unsigned pad_buttons = pad_a | pad_b | pad_y | pad_back | pad_start;
// The left stick steers once it leaves the middle quarter of its travel.
constexpr int pad_dead_zone = 8192;

// Holds down in keys what the pad's state means on the screen shown; never
// lets a key go.
void press_pad_keys(const PadState &pad, GameScreen shown, Uint8 *keys);

// The held-on-entry rule for the pad, called by begin_screen(): the buttons
// held at the last reading are carried into the new screen.
void begin_pad_screen(GameScreen shown);
// Adds the pad's keys to those read this pass, carried buttons left out.
void merge_pad_keys(const PadState &pad, Uint8 *keys);

// The pad's state (read_pad_device). On the title screen, while no controller
// is open, it looks again for one every 2 s; a level, the prompts and the high
// scores do not look.
PadState read_pad();
