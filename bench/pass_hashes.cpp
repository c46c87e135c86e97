// Prints a hash of the world after every pass of a ten-level game, so that
// two builds of level play can be compared pass by pass: amd64 against arm64
// (under qemu-aarch64), glibc's default mathematics against the versions it
// picks on a processor without FMA and AVX2, Linux against Windows (under
// wine). bench/compare_passes.sh builds it for each and counts the passes
// that differ.
//
//   pass_hashes [--seed N] [--levels N] [--fields]
//
// It is the game's own level, run_level() from src/shell/level.cpp with the
// world, the effects and the pacing as the game compiles them, on a stage of
// its own: no SDL library, no window, no sound. What the level shows and
// plays does nothing here; the screen is 640 x 480 and a block of ice 32 x 32,
// as the game's. The clock is the program's: each pass sleeps 40 ms and now
// and then a few more, from a generator of the program's own, so that the
// time factor varies as on a real machine. The keys come from that generator
// too, never from the world: swimming, turning, braking and dashing in runs
// of a few passes, the same in every build, so a build that differs cannot
// steer itself back. The levels have 2, 4, ... 20 fish, each played to its
// end (all fish eaten, or 30 seconds).
//
// Each pass prints "LEVEL PASS HASH": the hash covers the penguin, the fish,
// the seabirds, the ice, the particles, the fish eaten, the clock and the
// game's random numbers (how many were drawn and what they were). --fields
// prints every field after the hash (doubles in hexadecimal, exactly), to
// find which one a differing pass begins with.
#include <SDL.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "audio/audio.h"
#include "base/own_rand.h"
#include "base/platform.h"
#include "effects/particles.h"
#include "presentation/video.h"
#include "shell/demo.h"
#include "shell/shell.h"
#include "world/fish.h"
#include "world/ice.h"
#include "world/penguin.h"
#include "world/seabirds.h"

#ifdef main
#undef main  // SDL_main.h's, for Windows: this program has no SDL to start it
#endif

// What level.cpp draws and text.cpp, backdrop.cpp, sprites.cpp, video.cpp
// and the shell would otherwise define.
void draw_text_centered(const char *, int, int);
void draw_sea();
void draw_sky();
void draw_seabirds(int);
void draw_penguin(double);
void draw_fish(int);
void draw_ice();
void draw_hud(int, int);

namespace {
SDL_Surface stage_screen;
SDL_Surface stage_ice;
Uint8 keys[SDLK_LAST];

// The program's own generator, for the clock's jitter and the keys:
// nothing of the game draws from it.
uint64_t stage_state = 0x9e3779b97f4a7c15ull;
uint32_t stage_next() {
    stage_state = stage_state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(stage_state >> 33);
}

Uint32 now = 100000;
Uint32 stage_ticks() { return now; }
// A pass sleeps what it asks and, one time in four, 1 to 6 ms more.
void stage_delay(Uint32 ms) {
    now += ms;
    if (stage_next() % 4 == 0) now += 1 + stage_next() % 6;
}

// The game's random numbers, counted and folded into a hash as they are drawn.
uint64_t draws = 0;
uint64_t draws_hash = 14695981039346656037ull;
int counted_rand() {
    const int value = own_rand();
    draws++;
    draws_hash = (draws_hash ^ static_cast<uint32_t>(value)) * 1099511628211ull;
    return value;
}

// The keys of one run: a few passes of one gesture.
enum Gesture {
    coast,
    ahead,
    brake,
    left,
    right,
    ahead_left,
    ahead_right,
    brake_left,
    brake_right,
    dash,
    gestures
};
int gesture = coast;
int gesture_left = 0;
void next_keys() {
    if (gesture_left == 0) {
        // Ahead, alone or turning, half of the time.
        const uint32_t pick = stage_next() % 20;
        gesture = pick < 10 ? (pick % 3 == 0   ? ahead
                               : pick % 3 == 1 ? ahead_left
                                               : ahead_right)
                            : static_cast<int>(pick - 10);
        if (gesture >= gestures) gesture = coast;
        gesture_left = 3 + static_cast<int>(stage_next() % 30);
    }
    gesture_left--;
    for (SDLKey key : {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_SPACE}) keys[key] = 0;
    keys[SDLK_UP] = gesture == ahead || gesture == ahead_left || gesture == ahead_right;
    keys[SDLK_DOWN] = gesture == brake || gesture == brake_left || gesture == brake_right;
    keys[SDLK_LEFT] = gesture == left || gesture == ahead_left || gesture == brake_left;
    keys[SDLK_RIGHT] = gesture == right || gesture == ahead_right || gesture == brake_right;
    keys[SDLK_SPACE] = gesture == dash;
}

// FNV-1a over each field's value.
struct Hash {
    uint64_t h = 14695981039346656037ull;
    void bytes(uint64_t value, int count) {
        for (int i = 0; i < count; i++) {
            h ^= (value >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    }
};

bool print_fields = false;
int level = 0;
int pass = 0;

// Each field into the hash, and printed when --fields asks.
struct Fields {
    Hash hash;
    char text[1 << 16];
    size_t used = 0;
    void note(const char *format, ...) __attribute__((format(printf, 2, 3))) {
        if (!print_fields || used >= sizeof text) return;
        va_list args;
        va_start(args, format);
        const int n = vsnprintf(text + used, sizeof text - used, format, args);
        va_end(args);
        if (n > 0) used += static_cast<size_t>(n);
    }
    void i32(const char *name, int32_t v) {
        hash.bytes(static_cast<uint32_t>(v), 4);
        note(" %s=%" PRId32, name, v);
    }
    void u32(const char *name, uint32_t v) {
        hash.bytes(v, 4);
        note(" %s=%" PRIu32, name, v);
    }
    void u64(const char *name, uint64_t v) {
        hash.bytes(v, 8);
        note(" %s=%016" PRIx64, name, v);
    }
    void f64(const char *name, double v) {
        uint64_t bits;
        memcpy(&bits, &v, sizeof bits);
        hash.bytes(bits, 8);
        note(" %s=%a", name, v);
    }
};
Fields fields;

void print_pass(int goes_on) {
    Fields &f = fields;
    f = Fields{};
    f.i32("level", level);
    f.u32("clock", now);
    f.i32("penguin.x", penguin.x);
    f.i32("penguin.y", penguin.y);
    f.i32("penguin.dash", penguin.dash_timer);
    f.f64("penguin.speed", penguin.speed);
    f.f64("penguin.vx", penguin.vx);
    f.f64("penguin.vy", penguin.vy);
    f.f64("penguin.thrust", penguin.thrust);
    f.f64("penguin.heading", penguin.heading);
    f.i32("penguin.blocked", penguin.blocked);
    f.i32("fish", fish_count);
    f.i32("eaten", fish_eaten);
    for (int i = 0; i < fish_count && i < fish_capacity; i++) {
        const Fish &fish_i = fish[i];
        f.note(" |fish%d", i);
        f.i32("x", fish_i.x);
        f.i32("y", fish_i.y);
        f.f64("speed", fish_i.speed);
        f.f64("vx", fish_i.vx);
        f.f64("vy", fish_i.vy);
        f.f64("heading", fish_i.heading);
        f.i32("blocked", fish_i.blocked);
    }
    f.i32("birds", seabird_count);
    for (int i = 0; i < seabird_count && i < seabird_capacity; i++) {
        const Seabird &b = seabirds[i];
        f.note(" |bird%d", i);
        f.i32("x", b.x);
        f.i32("y", b.y);
        f.f64("speed", b.speed);
        f.f64("vx", b.vx);
        f.f64("heading", b.heading);
        f.u32("born", b.born);
    }
    // The ice changes only as a level begins: hashed, not printed.
    const bool fields_wanted = print_fields;
    print_fields = false;
    for (const IceCell &cell : ice_cells) {
        f.i32("x", cell.x);
        f.i32("y", cell.y);
        f.u32("placed", cell.placed_at);
    }
    print_fields = fields_wanted;
    f.i32("particles", particle_count);
    for (int i = 0; i < particle_count && i < particle_capacity; i++) {
        const Particle &p = particles[i];
        f.hash.bytes(p.kind, 1);
        f.hash.bytes(p.r, 1);
        f.hash.bytes(p.g, 1);
        f.hash.bytes(p.b, 1);
        f.hash.bytes(p.born, 4);
        f.hash.bytes(p.life, 4);
        uint64_t bits[4];
        const double xyv[4] = {p.x, p.y, p.vx, p.vy};
        memcpy(bits, xyv, sizeof bits);
        for (uint64_t b : bits) f.hash.bytes(b, 8);
    }
    f.u64("draws", draws);
    f.u64("drawn", draws_hash);
    printf("%d %d %016" PRIx64 "%.*s\n", level, pass, f.hash.h, static_cast<int>(f.used), f.text);
    (void)goes_on;
}
}  // namespace

// The stage: what the level reads of the screen, the ice's picture and the
// shell, and what it draws and plays, which does nothing here.
SDL_Surface *screen = &stage_screen;
SDL_Surface *ice_image = &stage_ice;
LevelOutcome level_outcome = next_level;
uint32_t level_start_ticks = 0;
int close_requested = 0;
int focus_lost = 0;

void begin_screen(GameScreen) {}
const Uint8 *read_keys() {
    pass++;
    next_keys();
    return keys;
}
const Uint8 *last_keys() { return keys; }
int key_went_down(SDLKey) { return 0; }
void show_screen() {}
void draw_demo_mark() {}
void draw_text_centered(const char *, int, int) {}
void draw_sea() {}
void draw_sky() {}
void draw_seabirds(int) {}
void draw_penguin(double) {}
void draw_fish(int) {}
void draw_ice() {}
void draw_hud(int, int) {}
void play_sound(SoundEffect) {}
void pause_music() {}
void resume_music() {}
void halt_paused_music() {}

// SDL's functions that the linked code names. Drawing the particles finds
// the screen unlockable and draws nothing; a level never pauses here, so
// the still picture of a pause is never made.
extern "C" {
Uint32 SDL_GetTicks() { return now; }
void SDL_Delay(Uint32) {}
int SDL_LockSurface(SDL_Surface *) { return -1; }
void SDL_UnlockSurface(SDL_Surface *) {}
SDL_Surface *SDL_DisplayFormat(SDL_Surface *) { return nullptr; }
void SDL_FreeSurface(SDL_Surface *) {}
int SDL_UpperBlit(SDL_Surface *, SDL_Rect *, SDL_Surface *, SDL_Rect *) { return 0; }
}

int main(int argc, char **argv) {
    unsigned seed = 20261216;
    int levels = 10;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seed = static_cast<unsigned>(strtoul(argv[++i], nullptr, 10));
        } else if (strcmp(argv[i], "--levels") == 0 && i + 1 < argc) {
            levels = atoi(argv[++i]);
        } else if (strcmp(argv[i], "--fields") == 0) {
            print_fields = true;
        } else {
            fprintf(stderr, "usage: pass_hashes [--seed N] [--levels 1-10] [--fields]\n");
            return 2;
        }
    }
    if (levels < 1 || levels > 10) {
        fprintf(stderr, "pass_hashes: --levels takes 1 to 10\n");
        return 2;
    }
    stage_screen.w = 640;
    stage_screen.h = 480;
    stage_ice.w = 32;
    stage_ice.h = 32;
    clock_hooks = {stage_ticks, stage_delay};
    seed_own_rand(seed);
    random_hook = counted_rand;
    pass_end_hook = print_pass;

    // As the main loop plays a game whose every level goes on to the next.
    next_level_fish = 2;
    for (level = 1; level <= levels; level++) {
        pass = 0;
        level_outcome = next_level;
        level_start_ticks = game_ticks();
        run_level();
        // The prompt between two levels: a second and a half.
        now += 1500;
    }
    fflush(stdout);
    return 0;
}
