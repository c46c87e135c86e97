#pragma once
// The game's clock and random numbers. The game reads SDL's millisecond tick
// counter and draws from its own copy of glibc's rand() (base/own_rand.h), the
// same on every system; tests swap in their own through these hooks.
#include <SDL.h>

struct ClockHooks {
    Uint32 (*ticks)();
    void (*delay)(Uint32 ms);
};
extern ClockHooks clock_hooks;  // SDL_GetTicks and SDL_Delay unless a test replaced them
extern int (*random_hook)();    // own_rand unless a test replaced it

// Told as each loop pass of any screen ends, once the keys it read have been
// acted on: goes_on is 1 when the screen draws again, 0 when the pass ends
// the screen (the loop it belongs to returns). Nothing listens but a test
// that drives the game's loops.
extern void (*pass_end_hook)(int goes_on);
void end_pass(int goes_on = 1);
// The passes ended so far, counted by end_pass: two things done with the same
// count were done in one pass (two effects asked for in one frame).
extern Uint32 passes_ended;

// The game's clock: the hook's, less the stalls a level has had (below).
Uint32 game_ticks();
void game_delay(Uint32 ms);
int game_rand();

// A level's clock watch. While it is on, a gap of over a second between two
// readings of the game's clock (the machine slept, the process was stopped, a
// debugger held it) is a stall: wherever in a pass it fell, it is taken out
// of the game's clock at the reading that finds it, so nothing that times
// play sees it, and stall_seen is set for the level to pause on. Only the
// readings play makes count, the same ones a recording holds, so a recorded
// game plays back with the same stalls. Turning it on or off forgets the
// stalls: the clock is the hook's again.
void watch_for_stalls(bool on);
// 1 once a stall was taken out since the level last cleared it.
extern int stall_seen;
constexpr Uint32 stall_ms = 1000;
