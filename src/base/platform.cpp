#include "base/platform.h"

#include <cstdlib>

namespace {
Uint32 sdl_ticks() { return SDL_GetTicks(); }
void sdl_delay(Uint32 ms) { SDL_Delay(ms); }
int c_rand() { return rand(); }
}  // namespace

ClockHooks clock_hooks = {sdl_ticks, sdl_delay};
int (*random_hook)() = c_rand;
void (*pass_end_hook)(int) = nullptr;

void end_pass(int goes_on) {
    if (pass_end_hook != nullptr) pass_end_hook(goes_on);
}

Uint32 game_ticks() { return clock_hooks.ticks(); }
void game_delay(Uint32 ms) { clock_hooks.delay(ms); }
int game_rand() { return random_hook(); }
