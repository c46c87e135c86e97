#include "audio/audio.h"
#include "shell/shell.h"

namespace {
bool m_was_down = false;
}  // namespace

int watch_mute_key(const Uint8 *keys) {
    const bool m = keys[SDLK_m] != 0;
    // Let go and pressed again between two readings is a new press too.
    const int toggle = (m && !m_was_down) || key_went_down(SDLK_m) != 0 ? 1 : 0;
    m_was_down = m;
    if (toggle != 0) toggle_mute();
    return toggle;
}
