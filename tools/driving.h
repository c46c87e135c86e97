#pragma once
// The game's loops driven from outside, by the tests and by tools/make_demo:
// a clock that stands still until it is moved, a hook between two passes and
// SDL's array of held keys. The game itself still reads SDL; these only
// replace what it reads through base/platform.h.
#include <SDL.h>

#include <functional>

// The game's clock, stood still at `start`; advance it by hand. game_delay
// moves it forward too, so pacing never sleeps.
void use_fake_clock(Uint32 start);
void advance_clock(Uint32 ms);
extern Uint32 fake_now;

// Calls `hook` at the end of each loop pass that slept (its sleep comes
// before its reading of the keys): between two frames of a level, two passes
// of the title loop, of the prompt or of the high-score screen. Wraps the
// clock in use, so choose the clock first. A pass that took 40 ms or more does
// not sleep and calls no hook; nor does a pass that leaves its screen before
// its end (a level's last frame, the high scores' last pass). The hook may
// throw to end the game's loops.
void use_pass_hook(std::function<void()> hook);
// Throws from the game's clock once it has been read `limit` times without a
// pass hook in between: a loop that stops sleeping ends the test instead of
// spinning. Wraps the clock in use; call after use_pass_hook.
void use_tick_guard(long limit);

// Gives the real clock and the game's own dice back to the game, and drops
// the pass hook.
void restore_platform();

// SDL's array of held keys; the game reads it after SDL_PumpEvents.
Uint8 *held_keys();
void release_all_keys();
