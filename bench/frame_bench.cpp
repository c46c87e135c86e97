// How long one frame of level play takes, without a window (SDL's dummy video
// driver), without the keyboard and without pacing: the game's own drawing and
// update functions, in the order of a level's frame, with a fixed time factor
// of 1.0 (a 40 ms step of a clock the bench moves itself).
//
// The frame is reported in two parts: the game's own work (everything but the
// flip) and the flip, which is SDL's (on the dummy driver sdl12-compat converts
// the 16-bit screen to its 32-bit window surface). Each is set beside the time
// of one screen-sized memcpy measured in the same run, warm (both buffers in
// the caches, copied over and over) and cold (both flushed from the caches
// before each copy), which gives machine-independent ratios.
//
//   frame_bench [frames]    (3000 by default)
#include <SDL.h>
#include <SDL_ttf.h>
#include <unistd.h>
#include <x86intrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/audio.h"
#include "base/own_rand.h"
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

// The flip is timed apart: the build links every call to SDL_Flip, the game's
// included, to this wrapper (-Wl,--wrap=SDL_Flip).
double flip_seconds = 0.0;
}  // namespace

extern "C" int __real_SDL_Flip(SDL_Surface *surface);
extern "C" int __wrap_SDL_Flip(SDL_Surface *surface) {
    const Clock::time_point start = Clock::now();
    const int result = __real_SDL_Flip(surface);
    flip_seconds += std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

namespace {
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

void flush_from_caches(const Uint8 *bytes, size_t size) {
    for (size_t i = 0; i < size; i += 64) _mm_clflush(bytes + i);
    _mm_mfence();
}

// Microseconds per screen-sized copy, over `copies` copies each of different
// bytes; with `cold`, both buffers leave the caches before each copy (the
// flushing itself is not timed).
double copy_us(std::vector<Uint8> &from, std::vector<Uint8> &to, long copies, bool cold) {
    const size_t bytes = from.size();
    double seconds = 0.0;
    for (long i = 0; i < copies; i++) {
        from[static_cast<size_t>(i) % bytes] = static_cast<Uint8>(i);
        if (cold) {
            flush_from_caches(from.data(), bytes);
            flush_from_caches(to.data(), bytes);
        }
        const Clock::time_point start = Clock::now();
        memcpy(to.data(), from.data(), bytes);
        asm volatile("" : : "r"(to.data()) : "memory");  // the copy counts as used
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    return seconds * 1e6 / copies;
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
    seed_own_rand(1);
    start_level();

    for (Uint32 frame = 0; frame < 200; frame++) level_frame(frame);  // warm-up
    std::vector<double> own_us, flip_us, warm_us, cold_us;
    const size_t bytes = static_cast<size_t>(screen->pitch) * screen->h;
    std::vector<Uint8> from(bytes, 1), to(bytes);
    long peak_particles = 0;
    for (int round = 0; round < rounds; round++) {
        flip_seconds = 0.0;
        const Clock::time_point start = Clock::now();
        for (long frame = 0; frame < frames; frame++) {
            level_frame(static_cast<Uint32>(frame));
            peak_particles = std::max<long>(peak_particles, particle_count);
        }
        const double all = std::chrono::duration<double>(Clock::now() - start).count();
        own_us.push_back((all - flip_seconds) * 1e6 / frames);
        flip_us.push_back(flip_seconds * 1e6 / frames);

        // The copies, in the same round: as many warm ones as frames, and a
        // tenth as many cold ones (each needs both buffers flushed first).
        warm_us.push_back(copy_us(from, to, frames, false));
        cold_us.push_back(copy_us(from, to, std::max(frames / 10, 1L), true));
    }

    const double own = median(own_us), flip = median(flip_us);
    const double warm = median(warm_us), cold = median(cold_us);
    printf("frames per round:      %ld (x%d rounds, medians reported)\n", frames, rounds);
    printf("screen memcpy, warm:   %.1f us (%zu bytes)\n", warm, bytes);
    printf("screen memcpy, cold:   %.1f us\n", cold);
    printf("own frame work:        %.1f us = %.1f x warm memcpy = %.1f x cold memcpy\n", own,
           own / warm, own / cold);
    printf("flip (dummy driver):   %.1f us = %.1f x warm memcpy = %.1f x cold memcpy\n", flip,
           flip / warm, flip / cold);
    printf("whole frame:           %.1f us, %.2f %% of its 40 ms\n", own + flip,
           (own + flip) / 400.0);
    printf("own work, round range: %.1f - %.1f us\n",
           *std::min_element(own_us.begin(), own_us.end()),
           *std::max_element(own_us.begin(), own_us.end()));
    printf("HUD numbers rendered:  %ld in %ld frames\n", hud_renders(),
           static_cast<long>(rounds) * frames + 200);
    printf("most particles alive:  %ld\n", peak_particles);
    printf("levels, fish eaten:    %ld, %d\n", levels_started, fish_eaten);
    free_graphics();
    return 0;
}
