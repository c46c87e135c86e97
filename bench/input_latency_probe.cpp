// Preloaded into the game by bench/input_latency.sh. It notes the monotonic
// clock (CLOCK_MONOTONIC, the same clock bench/key_presses.cpp stamps its
// presses with) each time SDL_GetKeyState returns, with the state it shows
// for one key (BRINEHOP_PROBE_KEY, an SDLKey number; 32, SPACE, when unset),
// and each time SDL_Flip returns. The marks stay in memory while the game
// runs, so that noting them costs no more than reading the clock; when the
// game exits they go to the file named by BRINEHOP_PROBE_FILE, one a line:
// "key <seconds> <0|1>" for a reading, "flip <seconds>" for a flip.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
struct Mark {
    timespec when;
    signed char key;  // -1 for a flip
};
// Two marks a pass, 25 passes a second: over an hour of play.
constexpr int max_marks = 200000;
Mark marks[max_marks];
int mark_count = 0;
int probe_key = 32;

void mark(signed char key) {
    if (mark_count == max_marks) return;
    Mark &m = marks[mark_count++];
    clock_gettime(CLOCK_MONOTONIC, &m.when);
    m.key = key;
}

template <typename Function>
Function next(const char *name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void loaded() {
    const char *key = getenv("BRINEHOP_PROBE_KEY");
    if (key != nullptr) probe_key = atoi(key);
    if (probe_key < 0 || probe_key > 511) probe_key = 32;
}

__attribute__((destructor)) void report() {
    const char *path = getenv("BRINEHOP_PROBE_FILE");
    FILE *out = path != nullptr ? fopen(path, "w") : nullptr;
    if (out == nullptr) return;
    for (int i = 0; i < mark_count; i++) {
        const Mark &m = marks[i];
        if (m.key < 0)
            fprintf(out, "flip %ld.%09ld\n", static_cast<long>(m.when.tv_sec), m.when.tv_nsec);
        else
            fprintf(out, "key %ld.%09ld %d\n", static_cast<long>(m.when.tv_sec), m.when.tv_nsec,
                    m.key);
    }
    fclose(out);
}
}  // namespace

extern "C" {
unsigned char *SDL_GetKeyState(int *numkeys) {
    static auto real = next<unsigned char *(*)(int *)>("SDL_GetKeyState");
    int count = 0;
    unsigned char *held = real(&count);
    if (numkeys != nullptr) *numkeys = count;
    mark(probe_key < count && held[probe_key] != 0 ? 1 : 0);
    return held;
}

int SDL_Flip(void *surface) {
    static auto real = next<int (*)(void *)>("SDL_Flip");
    const int result = real(surface);
    mark(-1);
    return result;
}
}
