#include <cmath>

#include "audio/audio.h"
#include "base/game_math.h"
#include "base/platform.h"
#include "effects/particles.h"
#include "presentation/backdrop.h"
#include "presentation/sprites.h"
#include "presentation/text.h"
#include "presentation/video.h"
#include "shell/demo.h"
#include "shell/shell.h"
#include "world/fish.h"
#include "world/ice.h"
#include "world/penguin.h"
#include "world/seabirds.h"

int32_t next_level_fish = 2;

namespace {
constexpr Uint32 level_ms = 30000;
constexpr Uint32 pass_ms = 40;

// A bubble from the trail 32 pixels behind the penguin, shifted by 0 to 31
// pixels right and down; the x offset is drawn first.
void trail_bubble(double a) {
    int tx = static_cast<int>(penguin.x - game_cos(a) * 32.0 + game_rand() % 32);
    int ty = static_cast<int>(penguin.y + game_sin(a) * 32.0 + game_rand() % 32);
    spawn_bubble(tx, ty);
}

int keys_to_input_bits(const Uint8 *keys) {
    int bits = 0;
    if (keys[SDLK_UP]) bits += input_up;
    if (keys[SDLK_DOWN]) bits += input_down;
    if (keys[SDLK_LEFT]) bits += input_left;
    if (keys[SDLK_RIGHT]) bits += input_right;
    if (keys[SDLK_SPACE]) bits = input_space;
    return bits;
}

int seconds_left() { return 30 - static_cast<int>((game_ticks() - level_start_ticks) / 1000u); }

// The pause keys, read once per press: p, the Pause key, and the pad's Start,
// which holds p down here. One held at the last reading before the level (the
// title's or the prompt's) does not pause it.
bool pause_was_down = false;
bool pause_down(const Uint8 *keys) { return keys[SDLK_p] != 0 || keys[SDLK_PAUSE] != 0; }
void begin_pause_keys() { pause_was_down = pause_down(last_keys()); }
bool pause_pressed(const Uint8 *keys) {
    const bool down = pause_down(keys);
    const bool pressed =
        (down && !pause_was_down) || key_went_down(SDLK_p) != 0 || key_went_down(SDLK_PAUSE) != 0;
    pause_was_down = down;
    return pressed;
}

// Takes `gap` ms out of the level's clock: the 30 seconds, the HUD's seconds
// and the stamps of the time factor then count playing time only. A pause
// begins after the last stamp, so both stamps move and the frames after it
// move as they would have without it.
void skip_time(Uint32 gap, Uint32 &t_prev, Uint32 &t_cur) {
    level_start_ticks += gap;
    t_prev += gap;
    t_cur += gap;
}

// Shows the last frame with "Paused" over it, drawn as the prompts are.
// The level's last pass: its outcome set, the clock given back whole.
int end_level(LevelOutcome outcome) {
    level_outcome = outcome;
    watch_for_stalls(false);
    end_pass(0);
    return 1;
}

void show_paused(SDL_Surface *still) {
    SDL_BlitSurface(still, nullptr, screen, nullptr);
    draw_text_centered("Paused", screen->w / 2, screen->h / 2);
    show_screen();
}

// The level held still: nothing moves and no number is drawn; the music
// waits, and the still picture is all each pass shows. Passes go on at their pace until a pause key
// is pressed again, and answer the keys of that reading; nullptr when the player quit the level or
// closed the window meanwhile. *woke follows the passes' wake-ups.
const Uint8 *hold_paused(Uint32 *woke) {
    pause_music();
    SDL_Surface *still = SDL_DisplayFormat(screen);
    if (still != nullptr) show_paused(still);
    const Uint8 *keys = nullptr;
    for (;;) {
        *woke = wait_for_pass(*woke);
        keys = read_keys();
        if (keys[SDLK_q] || keys[SDLK_ESCAPE] || close_requested != 0) {
            keys = nullptr;
            break;
        }
        if (pause_pressed(keys)) break;
        // Shown again on every pass: a window restored or uncovered, or full
        // screen switched, has lost the picture.
        if (still != nullptr) show_paused(still);
        end_pass();
    }
    if (still != nullptr) SDL_FreeSurface(still);
    if (keys != nullptr)
        resume_music();
    else
        halt_paused_music();  // the main loop stops the music after a quit anyway
    return keys;
}
}  // namespace

void emit_penguin_effects(double dt) {
    const double q = floor(penguin.heading / 15.0) * 15.0;

    // A bubble at the beak now and then.
    int bx = static_cast<int>(game_cos(q * 3.141592 / 180.0) * 32.0 + penguin.x);
    int by = static_cast<int>(game_sin(q * 3.141592 / -180.0) * 32.0 + penguin.y - 16.0);
    if (game_rand() % 10 == 0) spawn_bubble(bx, by);

    // A splash where the penguin went through the water line.
    const int water = screen->h / 2;
    const double y = penguin.y, before = y - penguin.vy;
    bool entered = y > water && before + 4.0 * dt <= water;
    bool left = y <= water && before > water;
    if (entered || left) {
        play_sound(splash);
        spawn_splash(penguin.x, penguin.y);
        for (int i = 0; i < 5; i++) {
            int rx = game_rand() % 32;
            int ry = game_rand() % 32;
            spawn_bubble(penguin.x + rx - 16, water + ry);
        }
    }

    // The trail: three bubbles while dashing, one more while fast.
    const double a = q * 3.141592 / 180.0;
    if (penguin.dash_timer > 0)
        for (int i = 0; i < 3; i++) trail_bubble(a);
    if (penguin.speed > 4.0) trail_bubble(a);
}

void show_frame(double dt) {
    draw_sea();
    draw_sky();
    if (game_rand() % 250 == 0) spawn_seabird();
    draw_seabirds(seabird_count);
    draw_penguin(penguin.heading);
    eat_fish_near(penguin.x, penguin.y, 20);  // between the penguin and the fish
    draw_fish(fish_count);
    draw_ice();
    draw_hud(fish_eaten, seconds_left());
    draw_particles(screen, 0, 0);  // drawn before they move
    update_bubbles(dt);
    update_droplets(dt);
    draw_demo_mark();
    show_screen();
}

void move_world(double dt, int input_bits) {
    update_penguin(dt, input_bits);
    update_fish(dt);
    update_seabirds(dt);
    emit_penguin_effects(dt);
}

int run_level() {
    // The level's clock leaves out the stalls from its first reading on.
    watch_for_stalls(true);
    Uint32 t_prev = game_ticks();
    Uint32 t_cur = t_prev + 40;
    double dt = 1.0;

    if (level_outcome != next_level) next_level_fish = 2;
    const int N = next_level_fish;
    fish_count = N;
    next_level_fish += 2;
    build_ice_grid(N);
    reset_penguin();
    spawn_fish();
    begin_screen(level_screen);
    begin_pause_keys();

    // The first frame's turn is due at once: the key that started the level
    // was read a moment ago, and the first frame's stamp keeps its place
    // before the made-up one of the set-up.
    Uint32 woke = t_prev - pass_ms;
    for (;;) {
        show_frame(dt);

        woke = wait_for_pass(woke);
        const Uint8 *keys = read_keys();
        if (keys[SDLK_q] || keys[SDLK_ESCAPE] || close_requested != 0) {
            return end_level(quit);
        }
        // A stall (the machine slept, the process was stopped) was taken out
        // of the clock where it fell; it pauses the level at the first reading
        // of the keys that follows.
        const bool stalled = stall_seen != 0;
        stall_seen = 0;
        if (pause_pressed(keys) || focus_lost != 0 || stalled) {
            const Uint32 paused_at = woke;
            keys = hold_paused(&woke);
            if (keys == nullptr) return end_level(quit);
            stall_seen = 0;  // a stall while paused is part of the pause
            skip_time(woke - paused_at, t_prev, t_cur);
            // Where in its pass a stall fell is not known: the stamps may hold
            // any part of it. The factors due next are made whole frames'.
            if (stalled) {
                t_cur = woke - pass_ms;
                t_prev = t_cur - pass_ms;
            }
        }
        move_world(dt, keys_to_input_bits(keys));

        // The factor lags two frames behind. The first real stamp can come
        // before the made-up one of the set-up; that frame counts as a whole one.
        const int32_t elapsed = static_cast<int32_t>(t_cur - t_prev);
        dt = elapsed < 0 ? 1.0 : elapsed / 40.0;
        t_prev = t_cur;
        t_cur = game_ticks();

        if (game_ticks() - level_start_ticks > level_ms) return end_level(lost);
        if (fish_count == 0) return end_level(next_level_fish <= 20 ? next_level : won);
        end_pass();
    }
}
