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
