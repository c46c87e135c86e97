// The real game on SDL's dummy drivers, played by a script for valgrind: the
// title screen, one level steered with the arrows and SPACE, then three taps
// of 'q': the first quits the level, the second leaves the quit prompt for the
// title screen, the third ends the game.
//
// Keys are pressed by writing SDL's table of held keys from the game's clock
// hook, which the game reads at least once on every pass of every loop; the
// script runs on the wall clock from the first pass of the main loop.
#include <SDL.h>

#include <cstdio>

#include "base/platform.h"
#include "shell/shell.h"

namespace {
struct Step {
    Uint32 at_ms;
    SDLKey key;
    Uint8 held;
};

const Step script[] = {
    {1500, SDLK_RETURN, 1}, {1800, SDLK_RETURN, 0},  // play
    {2000, SDLK_UP, 1},                              // swim
    {2600, SDLK_LEFT, 1},   {3000, SDLK_LEFT, 0},    // turn
    {3400, SDLK_SPACE, 1},  {3600, SDLK_SPACE, 0},   // dash
    {4200, SDLK_RIGHT, 1},  {4500, SDLK_RIGHT, 0},   //
    {5500, SDLK_DOWN, 1},   {5800, SDLK_DOWN, 0},    // brake
    {6500, SDLK_UP, 0},     {7000, SDLK_q, 1},       // quit the level,
    {7300, SDLK_q, 0},      {7600, SDLK_q, 1},       // leave the prompt
    {7900, SDLK_q, 0},      {8200, SDLK_q, 1},       // and end the game
};

Uint32 first_pass = 0;
size_t next_step = 0;

Uint32 scripted_ticks() {
    const Uint32 now = SDL_GetTicks();
    if (first_pass == 0) first_pass = now == 0 ? 1 : now;
    Uint8 *keys = SDL_GetKeyState(nullptr);
    while (next_step < sizeof script / sizeof script[0] &&
           now - first_pass >= script[next_step].at_ms) {
        keys[script[next_step].key] = script[next_step].held;
        next_step++;
    }
    return now;
}
}  // namespace

int main(int, char **) {
    clock_hooks.ticks = scripted_ticks;
    const int status = game_main();
    if (status == 0 && level_outcome != quit) {
        printf("The session ended without playing its level.\n");
        return 1;
    }
    return status;
}
