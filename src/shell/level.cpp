#include <cmath>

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

int32_t next_level_fish = 2;

namespace {
constexpr Uint32 level_ms = 30000;

// A bubble from the trail 32 pixels behind the penguin, shifted by 0 to 31
// pixels right and down; the x offset is drawn first.
void trail_bubble(double a) {
    int tx = static_cast<int>(penguin.x - cos(a) * 32.0 + game_rand() % 32);
    int ty = static_cast<int>(penguin.y + sin(a) * 32.0 + game_rand() % 32);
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
}  // namespace

void emit_penguin_effects(double dt) {
    const double q = floor(penguin.heading / 15.0) * 15.0;

    // A bubble at the beak now and then.
    int bx = static_cast<int>(cos(q * 3.141592 / 180.0) * 32.0 + penguin.x);
    int by = static_cast<int>(sin(q * 3.141592 / -180.0) * 32.0 + penguin.y - 16.0);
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
    int seconds_left = 30 - static_cast<int>((game_ticks() - level_start_ticks) / 1000u);
    draw_hud(fish_eaten, seconds_left);
    draw_particles(screen, 0, 0);  // drawn before they move
    update_bubbles(dt);
    update_droplets(dt);
    SDL_Flip(screen);
}

void move_world(double dt, int input_bits) {
    update_penguin(dt, input_bits);
    update_fish(dt);
    update_seabirds(dt);
    emit_penguin_effects(dt);
}

int run_level() {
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

    for (;;) {
        const Uint32 frame_start = game_ticks();
        show_frame(dt);

        const Uint8 *keys = read_keys();
        if (keys[SDLK_q] || keys[SDLK_ESCAPE] || close_requested != 0) {
            level_outcome = quit;
            return 1;
        }
        move_world(dt, keys_to_input_bits(keys));

        // The factor lags two frames behind. The first real stamp can come
        // before the made-up one of the set-up; that frame counts as a whole one.
        const int32_t elapsed = static_cast<int32_t>(t_cur - t_prev);
        dt = elapsed < 0 ? 1.0 : elapsed / 40.0;
        t_prev = t_cur;
        t_cur = game_ticks();

        if (game_ticks() - level_start_ticks > level_ms) {
            level_outcome = lost;
            return 1;
        }
        if (fish_count == 0) {
            level_outcome = next_level_fish <= 20 ? next_level : won;
            return 1;
        }
        pace_pass(frame_start);
    }
}
