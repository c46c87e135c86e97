// Preloaded into the game by bench/startup.sh. It notes the wall-clock time
// and the processor time used so far (all threads) at four points of the
// start-up: when the libraries are loaded (this library's constructor runs),
// when SDL_Init and SDL_SetVideoMode return, and when the first SDL_Flip
// returns (the first title screen is then in the window). At that flip it
// writes them to the file named by BRINEHOP_PROBE_FILE, one line each,
// "<point> <wall seconds> <processor seconds>" with the points `loaded`,
// `sdl_init`, `video_mode` and `first_flip`; when the game exits it adds the
// peak resident set size (VmHWM) as "peak_rss_kb <kB>".
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {
struct Mark {
    const char *point;
    timespec wall, processor;
};
Mark marks[4];
int mark_count = 0;

void mark(const char *point) {
    if (mark_count == 4) return;
    Mark &m = marks[mark_count++];
    m.point = point;
    clock_gettime(CLOCK_REALTIME, &m.wall);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &m.processor);
}

FILE *open_report(const char *mode) {
    const char *path = getenv("BRINEHOP_PROBE_FILE");
    return path != nullptr ? fopen(path, mode) : nullptr;
}

long peak_rss_kb() {
    FILE *status = fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    long kb = -1;
    while (fgets(line, sizeof line, status) != nullptr)
        if (strncmp(line, "VmHWM:", 6) == 0) kb = atol(line + 6);
    fclose(status);
    return kb;
}

template <typename Function>
Function next(const char *name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void loaded() { mark("loaded"); }

__attribute__((destructor)) void report_peak() {
    FILE *out = open_report("a");
    if (out == nullptr) return;
    fprintf(out, "peak_rss_kb %ld\n", peak_rss_kb());
    fclose(out);
}
}  // namespace

extern "C" {
int SDL_Init(unsigned flags) {
    static auto real = next<int (*)(unsigned)>("SDL_Init");
    const int result = real(flags);
    if (mark_count == 1) mark("sdl_init");
    return result;
}

void *SDL_SetVideoMode(int width, int height, int bits, unsigned flags) {
    static auto real = next<void *(*)(int, int, int, unsigned)>("SDL_SetVideoMode");
    void *result = real(width, height, bits, flags);
    if (mark_count == 2) mark("video_mode");
    return result;
}

int SDL_Flip(void *surface) {
    static auto real = next<int (*)(void *)>("SDL_Flip");
    const int result = real(surface);
    if (mark_count == 3) {
        mark("first_flip");
        FILE *out = open_report("w");
        if (out == nullptr) return result;
        for (const Mark &m : marks)
            fprintf(out, "%s %ld.%09ld %ld.%09ld\n", m.point, static_cast<long>(m.wall.tv_sec),
                    m.wall.tv_nsec, static_cast<long>(m.processor.tv_sec), m.processor.tv_nsec);
        fclose(out);
    }
    return result;
}
}
