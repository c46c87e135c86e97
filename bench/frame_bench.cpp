// How long one frame of level play takes to draw and simulate, without a
// window (SDL's dummy video driver), without the keyboard and without pacing:
// the game's own drawing and update functions, in the order of a level's
// frame, with a fixed time factor of 1.0 (a 40 ms step of a clock the bench
// moves itself). The figure is set beside the time of one screen-sized
// memcpy measured in the same run, which gives a machine-independent ratio.
//
//   frame_bench [frames]    (3000 by default)
#include <SDL.h>
#include <SDL_ttf.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/audio.h"
#include "base/platform.h"
#include "effects/particles.h"
#include "presentation/backdrop.h"
#include "presentation/sprites.h"
#include "presentation/text.h"
#include "presentation/video.h"
#include "shell/shell.h"
#include "world/fish.h"
#include "world/ice.h"
#include "world/penguin.h"
#include "world/seabirds.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr int level_fish = 20;        // the busiest level
constexpr Uint32 frame_ms = 40;       // dt = 1.0
constexpr Uint32 level_frames = 750;  // 30 seconds
constexpr int rounds = 5;             // the median of these is reported

Uint32 bench_now = 1000;
Uint32 bench_ticks() { return bench_now; }
void bench_delay(Uint32 ms) { bench_now += ms; }

Uint32 frame_in_level = 0;
long levels_started = 0;

void start_level() {
    level_start_ticks = bench_now;
    frame_in_level = 0;
    levels_started++;
    fish_count = level_fish;
    build_ice_grid(level_fish);
    reset_penguin();
    spawn_fish();
}

// A player that swims, turns both ways and dashes now and then, so that the
// penguin leaps, splashes and trails bubbles as in real play.
int scripted_input(Uint32 frame) {
    const Uint32 t = frame % 200;
    if (t == 170 || t == 20) return input_space;
    if (t >= 60 && t < 85) return input_up | input_left;
    if (t >= 150 && t < 165) return input_up | input_right;
    if (t >= 185) return input_down;
    return input_up;
}

// One frame of level play, in its order, minus the keyboard and the pacing.
void level_frame(Uint32 frame) {
    const double dt = 1.0;
    show_frame(dt);
    move_world(dt, scripted_input(frame));
    bench_now += frame_ms;
    if (++frame_in_level == level_frames || fish_count == 0) start_level();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
}  // namespace

int main(int argc, char **argv) {
    const long frames = argc > 1 ? atol(argv[1]) : 3000;
    if (frames <= 0) {
        fprintf(stderr, "usage: frame_bench [frames]\n");
        return 2;
    }
    // The game finds data/ and font.ttf from its run-time folder.
    if (chdir(BRINEHOP_RUN_DIR) != 0) {
        perror(BRINEHOP_RUN_DIR);
        return 1;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    atexit(TTF_Quit);
    atexit(SDL_Quit);
    if (init_graphics() != 0) return 1;
    // No mixer: the sounds a frame asks for are refused at once. The mixing
    // itself runs on SDL's audio thread, outside the frame.
    clock_hooks = {bench_ticks, bench_delay};
    srand(1);
    start_level();

    for (Uint32 frame = 0; frame < 200; frame++) level_frame(frame);  // warm-up
    std::vector<double> frame_us, copy_us;
    const size_t bytes = static_cast<size_t>(screen->pitch) * screen->h;
    std::vector<Uint8> from(bytes, 1), to(bytes);
    long peak_particles = 0;
    for (int round = 0; round < rounds; round++) {
        Clock::time_point start = Clock::now();
        for (long frame = 0; frame < frames; frame++) {
            level_frame(static_cast<Uint32>(frame));
            peak_particles = std::max<long>(peak_particles, particle_count);
        }
        frame_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                           frames);

        // The same number of screen-sized copies, each of different bytes.
        start = Clock::now();
        for (long i = 0; i < frames; i++) {
            from[static_cast<size_t>(i) % bytes] = static_cast<Uint8>(i);
            memcpy(to.data(), from.data(), bytes);
            asm volatile("" : : "r"(to.data()) : "memory");  // the copy counts as used
        }
        copy_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                          frames);
    }

    const double frame = median(frame_us), copy = median(copy_us);
    printf("frames per round:     %ld (x%d rounds, median reported)\n", frames, rounds);
    printf("level frame:          %.1f us\n", frame);
    printf("screen memcpy:        %.1f us (%zu bytes)\n", copy, bytes);
    printf("frame / memcpy:       %.1f\n", frame / copy);
    printf("frame budget used:    %.2f %% of 40 ms\n", frame / 400.0);
    printf("most particles alive: %ld\n", peak_particles);
    printf("levels, fish eaten:   %ld, %d\n", levels_started, fish_eaten);
    free_graphics();
    return 0;
}
