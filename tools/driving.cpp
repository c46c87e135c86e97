/*
 * Replaces the function pointers in clock_hooks and pass_end_hook, so that the game's loops run on
 * a fake or a wrapped clock. Each clock wrapper keeps the function it displaced and forwards to
 * it. The delay wrapper tells the pass-end wrapper through pass_slept that the pass slept, and
 * both reset the count of clock reads that the tick guard checks.
 */
#include "driving.h"

#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "base/own_rand.h"
#include "base/platform.h"

namespace {
Uint32 fake_ticks() { return fake_now; }
void fake_delay(Uint32 ms) { fake_now += ms; }

std::function<void()> pass_hook;
void (*delay_under_hook)(Uint32) = nullptr;
long ticks_since_hook = 0, tick_limit = 0;
bool pass_slept = false;
void hooked_delay(Uint32 ms) {
    delay_under_hook(ms);
    ticks_since_hook = 0;
    pass_slept = true;
}
// The pass's sleep comes before its reading of the keys; the hook looks in
// once the pass is over.
void hooked_pass_end(int goes_on) {
    if (!goes_on) pass_slept = false;  // the screen's last pass: no look in
    if (!pass_slept) return;
    // Cleared before the hook runs, because a hook that throws never comes back here.
    pass_slept = false;
    ticks_since_hook = 0;
    if (pass_hook) pass_hook();
}

Uint32 (*ticks_under_guard)() = nullptr;
Uint32 guarded_ticks() {
    // With a limit of 3, the fourth read in a row throws.
    if (++ticks_since_hook > tick_limit)
        throw std::runtime_error("the game's clock was read over and over without a pass sleeping");
    return ticks_under_guard();
}
}  // namespace

Uint32 fake_now = 0;

void use_fake_clock(Uint32 start) {
    fake_now = start;
    // Sets both pointers, which drops a pass hook's delay or a tick guard installed earlier.
    clock_hooks = {fake_ticks, fake_delay};
    watch_for_stalls(false);  // a level left by a throw leaves it on
}

void advance_clock(Uint32 ms) { fake_now += ms; }

void use_pass_hook(std::function<void()> hook) {
    // On a second call hooked_delay is already installed; saving it as its own inner function
    // would make it call itself without end.
    if (clock_hooks.delay != hooked_delay) delay_under_hook = clock_hooks.delay;
    pass_hook = std::move(hook);
    pass_slept = false;
    clock_hooks.delay = hooked_delay;
    pass_end_hook = hooked_pass_end;
}

void use_tick_guard(long limit) {
    if (clock_hooks.ticks != guarded_ticks) ticks_under_guard = clock_hooks.ticks;
    tick_limit = limit;
    ticks_since_hook = 0;
    clock_hooks.ticks = guarded_ticks;
}

void restore_platform() {
    clock_hooks = {[] { return SDL_GetTicks(); }, [](Uint32 ms) { SDL_Delay(ms); }};
    watch_for_stalls(false);
    random_hook = own_rand;
    pass_hook = nullptr;
    pass_end_hook = nullptr;
}

Uint8 *held_keys() { return SDL_GetKeyState(nullptr); }

void release_all_keys() {
    int count = 0;
    Uint8 *keys = SDL_GetKeyState(&count);
    for (int k = 0; k < count; k++) keys[k] = 0;
}
