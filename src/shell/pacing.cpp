#include <cstdint>

#include "base/platform.h"
#include "shell/shell.h"

namespace {
constexpr Uint32 pass_ms = 40;  // one design frame: dt = 1.0
}

Uint32 wait_for_pass(Uint32 last_wake) {
    const Uint32 now = game_ticks();
#ifndef BRINEHOP_NO_PACING
    // Signed: a sleep may end a moment before the pass was due, and the
    // pass's work may take less than a millisecond, so now can come before
    // the last wake-up.
    const int32_t spent = static_cast<int32_t>(now - last_wake);
    if (spent <= static_cast<int32_t>(pass_ms)) {  // due now: a sleep of nothing
        game_delay(static_cast<Uint32>(static_cast<int32_t>(pass_ms) - spent));
        // The next pass counts from when this one was due, not from when the
        // sleep happened to end: the period stays 40 ms.
        return last_wake + pass_ms;
    }
#endif
    // Overran, or not paced at all: no backlog of passes is made up, the next
    // one counts from now.
    return now;
}
