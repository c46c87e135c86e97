// The real game on SDL's dummy drivers, played by a script for valgrind: the
// title screen, one level steered with the arrows and SPACE, then 'q' until the
// game ends: the first 'q' the level sees quits it, the next leaves the quit
// prompt for the title screen, and one there ends the game.
//
// Keys are pressed by writing SDL's table of held keys from the game's clock
// hook, which the game reads at least once on every pass of every loop. Under
// valgrind a pass can take far longer than 40 ms and start-up far longer than
// on a plain run, so the script follows what the game shows rather than a
// fixed timetable: it taps RETURN until a level has begun, steers on the
// level's own clock, then taps 'q' until the game is over. Each tap is held
// and released long enough for a slow pass to see it; a tap a screen missed,
// or one held as that screen began, is simply followed by the next.
#include <SDL.h>

#include <cstdio>

#include "base/platform.h"
#include "shell/shell.h"

namespace {
constexpr Uint32 tap_ms = 400;  // held this long, then released as long

struct Step {
    Uint32 at_ms;  // from the level's start
    SDLKey key;
    Uint8 held;
};

const Step steering[] = {
    {200, SDLK_UP, 1},                             // swim
    {800, SDLK_LEFT, 1},   {1200, SDLK_LEFT, 0},   // turn
    {1600, SDLK_SPACE, 1}, {1800, SDLK_SPACE, 0},  // dash
    {2400, SDLK_RIGHT, 1}, {2700, SDLK_RIGHT, 0},  //
    {3700, SDLK_DOWN, 1},  {4000, SDLK_DOWN, 0},   // brake
    {4700, SDLK_UP, 0},
};
constexpr Uint32 quit_after_ms = 5200;

Uint32 first_read = 0;
Uint32 level_began = 0;  // when the title screen gave way to the level
size_t next_step = 0;

// Held for the first half of every tap period counted from `since`.
Uint8 tapping(Uint32 now, Uint32 since) { return (now - since) % (2 * tap_ms) < tap_ms; }

Uint32 scripted_ticks() {
    const Uint32 now = SDL_GetTicks();
    if (first_read == 0) first_read = now == 0 ? 1 : now;
    Uint8 *keys = SDL_GetKeyState(nullptr);

    // The level's start is stamped as the title screen is left (and again on
    // every pass after it), so its first stamp tells that RETURN was taken.
    if (level_began == 0) level_began = level_start_ticks;
    if (level_began == 0) {  // still on the title screen: play
        keys[SDLK_RETURN] = tapping(now, first_read);
        return now;
    }
    keys[SDLK_RETURN] = 0;
    const Uint32 in_level = now - level_began;
    while (next_step < sizeof steering / sizeof steering[0] &&
           in_level >= steering[next_step].at_ms) {
        keys[steering[next_step].key] = steering[next_step].held;
        next_step++;
    }
    if (in_level >= quit_after_ms) keys[SDLK_q] = tapping(now, level_began + quit_after_ms);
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
