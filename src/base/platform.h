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

Uint32 game_ticks();
void game_delay(Uint32 ms);
int game_rand();
