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
//
// The fish lie where rand() puts them, so now and then the penguin's swim
// passes over both of the first level's fish and the level ends as won before
// any 'q': the prompt then offers the next level, and the same taps of 'q'
// leave it for the title screen and end the game. Either way the level has
// been played. A session that ends any other way reports what the script saw:
// its own phase, the level's outcome and the fish eaten, and when each thing
// happened on SDL's clock.
#include <SDL.h>

#include <cstdio>

#include "base/platform.h"
#include "shell/shell.h"
#include "world/fish.h"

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

enum Phase { on_title, steering_level, tapping_q };
const char *const phase_names[] = {"on the title screen, tapping RETURN", "in the level, steering",
                                   "tapping 'q' to leave"};
const char *const outcome_names[] = {"lost (the level's time ran out)", "won", "quit",
                                     "next level (every fish eaten)"};

// What the script saw, on SDL's clock (milliseconds since SDL started).
struct Seen {
    Uint32 first_read;     // the game's first reading of the clock
    Uint32 last_read;      // its last one
    unsigned long reads;   // how often it read the clock
    Uint32 level_began;    // when the title screen gave way to the level
    Uint32 level_stamps;   // how often the level's start was stamped
    Uint32 last_stamp_at;  // when the last stamp was seen
    Uint32 quit_from;      // when the taps of 'q' began
    Uint32 outcome_at;     // when level_outcome last changed
    LevelOutcome outcome;  // as last seen
    Uint32 fish_eaten_at;  // when the last fish was eaten
    int32_t most_eaten;
    Phase phase;
};
Seen seen = {0, 0, 0, 0, 0, 0, 0, 0, lost, 0, 0, on_title};
Uint32 last_stamp = 0;
size_t next_step = 0;

// Held for the first half of every tap period counted from `since`.
Uint8 tapping(Uint32 now, Uint32 since) { return (now - since) % (2 * tap_ms) < tap_ms; }

void watch(Uint32 now) {
    if (seen.reads++ == 0) {
        seen.first_read = now == 0 ? 1 : now;
        seen.outcome = level_outcome;
    }
    seen.last_read = now;
    if (level_start_ticks != last_stamp) {
        last_stamp = level_start_ticks;
        seen.level_stamps++;
        seen.last_stamp_at = now;
    }
    if (level_outcome != seen.outcome) {
        seen.outcome = level_outcome;
        seen.outcome_at = now;
    }
    if (fish_eaten > seen.most_eaten) {
        seen.most_eaten = fish_eaten;
        seen.fish_eaten_at = now;
    }
}

Uint32 scripted_ticks() {
    const Uint32 now = SDL_GetTicks();
    watch(now);
    Uint8 *keys = SDL_GetKeyState(nullptr);

    // The level's start is stamped as the title screen is left (and again on
    // every pass after it), so its first stamp tells that RETURN was taken.
    if (seen.level_began == 0 && level_start_ticks != 0) {
        seen.level_began = level_start_ticks;
        seen.phase = steering_level;
    }
    if (seen.phase == on_title) {
        keys[SDLK_RETURN] = tapping(now, seen.first_read);
        return now;
    }
    keys[SDLK_RETURN] = 0;
    const Uint32 in_level = now - seen.level_began;
    while (next_step < sizeof steering / sizeof steering[0] &&
           in_level >= steering[next_step].at_ms) {
        keys[steering[next_step].key] = steering[next_step].held;
        next_step++;
    }
    if (in_level >= quit_after_ms) {
        if (seen.phase != tapping_q) seen.quit_from = now;
        seen.phase = tapping_q;
        keys[SDLK_q] = tapping(now, seen.level_began + quit_after_ms);
    }
    return now;
}

// A level was played through to its end by the script's 'q', or by every fish
// of it eaten; and the game went on to end from the title screen.
bool played_its_level() {
    if (seen.level_began == 0 || seen.phase != tapping_q) return false;
    if (level_outcome == quit) return true;
    return level_outcome == next_level && fish_eaten == 2 && fish_count == 0;
}

void report(int status) {
    if (status != 0)
        printf("The game ended with status %d.\n", status);
    else
        printf("The session ended without playing its level.\n");
    printf("  the script was %s; %lu readings of the clock from %u ms to %u ms\n",
           phase_names[seen.phase], seen.reads, seen.first_read, seen.last_read);
    if (seen.level_began == 0) {
        printf("  no level began\n");
        return;
    }
    printf("  the level began at %u ms; its start was stamped %u times, last at %u ms\n",
           seen.level_began, seen.level_stamps, seen.last_stamp_at);
    if (seen.quit_from != 0) printf("  'q' was tapped from %u ms\n", seen.quit_from);
    printf("  the level's outcome: %s", outcome_names[level_outcome]);
    if (seen.outcome_at != 0) printf(", set at %u ms", seen.outcome_at);
    printf("\n  fish eaten: %d, fish left: %d", fish_eaten, fish_count);
    if (seen.fish_eaten_at != 0) printf(", the last eaten at %u ms", seen.fish_eaten_at);
    printf("\n");
}
}  // namespace

int main(int, char **) {
    clock_hooks.ticks = scripted_ticks;
    const int status = game_main();
    if (status != 0 || !played_its_level()) {
        report(status);
        return status != 0 ? status : 1;
    }
    printf("The session played its level: %s.\n", outcome_names[level_outcome]);
    return 0;
}
