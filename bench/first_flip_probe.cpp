// Preloaded into the game by bench/startup.sh: notes the wall-clock time at
// which the first SDL_Flip returns (the first title screen is then in the
// window) and the processor time the process had used by then, all threads;
// when the game exits, writes them and the peak resident set size (VmHWM) to
// the file named by BRINEHOP_PROBE_FILE as "first_flip_end <seconds>",
// "first_flip_cpu <seconds>" and "peak_rss_kb <kB>".
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {
timespec first_flip_end = {0, 0}, first_flip_cpu = {0, 0};
bool flipped = false;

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

__attribute__((destructor)) void report() {
    const char *path = getenv("BRINEHOP_PROBE_FILE");
    if (path == nullptr) return;
    FILE *out = fopen(path, "w");
    if (out == nullptr) return;
    if (flipped) {
        fprintf(out, "first_flip_end %ld.%09ld\n", static_cast<long>(first_flip_end.tv_sec),
                first_flip_end.tv_nsec);
        fprintf(out, "first_flip_cpu %ld.%09ld\n", static_cast<long>(first_flip_cpu.tv_sec),
                first_flip_cpu.tv_nsec);
    }
    fprintf(out, "peak_rss_kb %ld\n", peak_rss_kb());
    fclose(out);
}
}  // namespace

extern "C" int SDL_Flip(void *surface) {
    static auto real = reinterpret_cast<int (*)(void *)>(dlsym(RTLD_NEXT, "SDL_Flip"));
    const int result = real(surface);
    if (!flipped) {
        clock_gettime(CLOCK_REALTIME, &first_flip_end);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &first_flip_cpu);
        flipped = true;
    }
    return result;
}
