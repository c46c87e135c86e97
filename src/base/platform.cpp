#include "base/platform.h"

#include <cstdint>

#include "base/own_rand.h"

namespace {
Uint32 sdl_ticks() { return SDL_GetTicks(); }
void sdl_delay(Uint32 ms) { SDL_Delay(ms); }
}  // namespace

ClockHooks clock_hooks = {sdl_ticks, sdl_delay};
int (*random_hook)() = own_rand;
void (*pass_end_hook)(int) = nullptr;
Uint32 passes_ended = 0;

void end_pass(int goes_on) {
    passes_ended++;
    if (pass_end_hook != nullptr) pass_end_hook(goes_on);
}

int stall_seen = 0;

namespace {
bool watching = false;
bool have_reading = false;
Uint32 last_reading = 0;
Uint32 stalled = 0;  // ms taken out of the clock since the watch began
}  // namespace

void watch_for_stalls(bool on) {
    watching = on;
    have_reading = false;
    stalled = 0;
    stall_seen = 0;
}

Uint32 game_ticks() {
    const Uint32 now = clock_hooks.ticks();
    if (!watching) return now;
    // Signed: a sleep may end a moment early, and a clock put back is no stall.
    const int32_t gap = static_cast<int32_t>(now - last_reading);
    if (have_reading && gap > static_cast<int32_t>(stall_ms)) {
        stalled += static_cast<Uint32>(gap);
        stall_seen = 1;
    }
    have_reading = true;
    last_reading = now;
    return now - stalled;
}
void game_delay(Uint32 ms) { clock_hooks.delay(ms); }
int game_rand() { return random_hook(); }
