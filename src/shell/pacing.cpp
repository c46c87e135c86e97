#include "base/platform.h"
#include "shell/shell.h"

namespace {
constexpr Uint32 pass_ms = 40;  // one design frame: dt = 1.0
}

void pace_pass(Uint32 pass_start) {
#ifdef BRINEHOP_NO_PACING
    (void)pass_start;
#else
    Uint32 spent = game_ticks() - pass_start;
    if (spent < pass_ms) game_delay(pass_ms - spent);
#endif
}

Uint32 wait_for_pass(Uint32 last_wake) {
    const Uint32 now = game_ticks();
#ifndef BRINEHOP_NO_PACING
    const Uint32 spent = now - last_wake;
    if (spent <= pass_ms) {  // due now: a sleep of nothing
        game_delay(pass_ms - spent);
        // The next pass counts from when this one was due, not from when the
        // sleep happened to end: the period stays 40 ms.
        return last_wake + pass_ms;
    }
#endif
    // Overran, or not paced at all: no backlog of passes is made up, the next
    // one counts from now.
    return now;
}
