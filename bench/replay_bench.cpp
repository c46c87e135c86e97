// What recording costs a pass, and how long a recorded game was played.
//
//   replay_bench cost [readings]   (20000 by default)
//     Times the game's reading of the keys (read_keys(), on SDL's dummy video
//     driver) without a recording and while recording onto a file in /tmp:
//     the clock moves 40 ms a reading and the arrows change now and then, as
//     in play, so each reading writes a clock value and some keys and hands
//     the file to the system. Reports microseconds per reading, the median of
//     five rounds of each, and the difference: what recording adds to a pass.
//
//   replay_bench span FILE
//     Prints the seconds of play the recording covers (its last clock value
//     less its first) and its size, for bench/replay_speed.sh.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/platform.h"
#include "platform/replay_file.h"
#include "shell/replay.h"
#include "shell/shell.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int rounds = 5;

Uint32 bench_now = 1000;
Uint32 bench_ticks() { return bench_now; }
void bench_delay(Uint32 ms) { bench_now += ms; }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Microseconds per reading over `readings` readings: the clock read once as a
// pass does, then the keys; every 25th reading a different arrow is held.
double reading_us(long readings) {
    Uint8 *keys = SDL_GetKeyState(nullptr);
    const Clock::time_point start = Clock::now();
    for (long i = 0; i < readings; i++) {
        bench_now += 40;
        game_ticks();
        if (i % 25 == 0) {
            keys[SDLK_LEFT] = (i / 25) % 2 == 0;
            keys[SDLK_RIGHT] = (i / 25) % 2 == 1;
        }
        read_keys();
    }
    return std::chrono::duration<double>(Clock::now() - start).count() * 1e6 /
           static_cast<double>(readings);
}

int cost(long readings) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || SDL_SetVideoMode(640, 480, 16, 0) == nullptr) {
        fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    clock_hooks = {bench_ticks, bench_delay};
    char path[] = "/tmp/replay_bench.XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        perror("mkstemp");
        return 1;
    }
    close(fd);
    reading_us(1000);  // warm-up
    std::vector<double> off, on;
    long bytes = 0;
    for (int round = 0; round < rounds; round++) {
        off.push_back(reading_us(readings));
        FILE *file = fopen(path, "wb");
        if (file == nullptr) {
            perror(path);
            return 1;
        }
        record_onto(file, 1);
        on.push_back(reading_us(readings));
        stop_recording();
        file = fopen(path, "rb");
        if (file != nullptr && fseek(file, 0, SEEK_END) == 0) bytes = ftell(file);
        if (file != nullptr) fclose(file);
    }
    unlink(path);
    SDL_Quit();
    const double plain = median(off), recording = median(on);
    printf("readings per round:        %ld (x%d rounds, medians reported)\n", readings, rounds);
    printf("a reading, not recording:  %.2f us\n", plain);
    printf("a reading, recording:      %.2f us\n", recording);
    printf("recording adds:            %.2f us a pass (%.4f %% of its 40 ms)\n", recording - plain,
           (recording - plain) / 400.0);
    printf("file written:              %ld bytes, %.1f a reading\n", bytes,
           static_cast<double>(bytes) / static_cast<double>(readings));
    return 0;
}

int span(const char *path) {
    ReplayBytes bytes;
    char error[400];
    if (replay_load(path, &bytes, error, sizeof error) != 0) {
        fprintf(stderr, "%s\n", error);
        return 1;
    }
    ReplayReader reader;
    ReplayHeader header;
    static ReplayRecord record;
    if (replay_open(&reader, bytes.data, bytes.size, &header) != 0) {
        fprintf(stderr, "%s\n", reader.error);
        return 1;
    }
    bool seen = false;
    uint32_t now = 0, first = 0;
    int got;
    while ((got = replay_next(&reader, &record)) == 1)
        if (record.kind == replay_clock) {
            now += static_cast<uint32_t>(record.clock_step);
            if (!seen) first = now;
            seen = true;
        }
    replay_free(&bytes);
    if (got < 0) {
        fprintf(stderr, "%s\n", reader.error);
        return 1;
    }
    printf("%.3f %zu\n", (now - first) / 1000.0, reader.size);
    return 0;
}
}  // namespace

int main(int argc, char **argv) {
    if (argc >= 2 && strcmp(argv[1], "cost") == 0) {
        const long readings = argc > 2 ? atol(argv[2]) : 20000;
        if (readings > 0) return cost(readings);
    } else if (argc == 3 && strcmp(argv[1], "span") == 0) {
        return span(argv[2]);
    }
    fprintf(stderr, "usage: replay_bench cost [readings] | replay_bench span FILE\n");
    return 2;
}
