#pragma once
// The game's clock and random numbers. The game reads SDL's millisecond tick
// counter and the C library's rand(); tests swap in their own through these hooks.
#include <SDL.h>

struct ClockHooks {
    Uint32 (*ticks)();
    void (*delay)(Uint32 ms);
};
extern ClockHooks clock_hooks;  // SDL_GetTicks and SDL_Delay unless a test replaced them
extern int (*random_hook)();    // rand unless a test replaced it

// Told as each loop pass of any screen ends, once the keys it read have been
// acted on: goes_on is 1 when the screen draws again, 0 when the pass ends
// the screen (the loop it belongs to returns). Nothing listens but a test
// that drives the game's loops.
extern void (*pass_end_hook)(int goes_on);
void end_pass(int goes_on = 1);

Uint32 game_ticks();
void game_delay(Uint32 ms);
int game_rand();
