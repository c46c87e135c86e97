#include "world/fish.h"

#include <cmath>
#include <cstdlib>

#include "audio/audio.h"
#include "base/game_math.h"
#include "base/platform.h"
#include "effects/particles.h"
#include "presentation/video.h"
#include "world/ice.h"
#include "world/penguin.h"

Fish fish[fish_capacity];
int32_t fish_count = 0;
int32_t fish_eaten = 0;

namespace {
constexpr double pi_approx = 3.141592;
constexpr float spawn_clearance = 64.0f;  // a new fish keeps this far from every block
constexpr float ice_reach = 48.0f;        // a fish touches a block this close
constexpr float fright_reach = 96.0f;     // a fish may bolt from a penguin this close

double dir_x(double heading) { return game_cos(heading * pi_approx / 180.0); }
double dir_y(double heading) { return game_sin(heading * pi_approx / -180.0); }
double degrees(double radians) { return radians * 180.0 / pi_approx; }
int32_t trunc32(double v) { return static_cast<int32_t>(v); }

// Strict circle test on whole-pixel differences, in double.
bool within(int x, int y, int cx, int cy, double radius) {
    const double dx = abs(x - cx), dy = abs(y - cy);
    return dx * dx + dy * dy < radius * radius;
}

// Sets the velocity to the heading at cruising speed, scaled by this frame's dt.
void aim(Fish &f, double dt) {
    f.vx = dir_x(f.heading) * f.speed * dt;
    f.vy = dir_y(f.heading) * f.speed * dt;
}

void swim_one(Fish &f, double dt) {
    const int W = screen->w, H = screen->h, yw = H / 2;

    // Wander: now and then a turn of up to 45 degrees either way.
    const int wander = game_rand();
    const int divisor = trunc32(floor(50.0 * dt));
    if (divisor >= 1 && wander % divisor == 0) {
        f.heading += game_rand() % 90 - 45;
        aim(f, dt);
    }

    // Feel ahead for ice along each part of the step; the y probe has the last word.
    const int sx = trunc32(dir_x(f.heading) * f.speed * dt);
    const int sy = trunc32(dir_y(f.heading) * f.speed * dt);
    int cx = 0, cy = 0;
    const int touch_x = ice_contact(f.x + sx, f.y, ice_reach, &cx, &cy);
    const int touch_y = ice_contact(f.x, f.y + sy, ice_reach, &cx, &cy);

    if (!touch_x && !touch_y) {
        f.x = trunc32(f.x + f.vx * dt);
        f.y = trunc32(f.y + f.vy * dt);
        f.blocked = 0;
    } else {
        // Turn straight away from the block.
        f.heading = degrees(game_atan2(cy - f.y, f.x - cx));
        aim(f, dt);
        if (f.blocked == 0) {
            // First touch: back onto the rim of the block's reach, on the new side.
            f.blocked = 1;
            f.x = static_cast<int32_t>(cx + floor(ice_reach * dir_x(f.heading)));
            f.y = static_cast<int32_t>(cy + floor(ice_reach * dir_y(f.heading)));
        } else {
            f.x = trunc32(f.x + floor(f.vx * dt));
            f.y = trunc32(f.y + floor(f.vy * dt));
        }
    }

    // Reversals look one velocity ahead; each always takes its number.
    const int flip_y = game_rand();
    if (f.y + f.vy < yw || f.y + f.vy > H || flip_y % 75 == 0) f.vy = -f.vy;
    const int flip_x = game_rand();
    if (f.x + f.vx < 0.0 || f.x + f.vx > W || flip_x % 75 == 0) f.vx = -f.vx;

    // Fright: a fish near the penguin may bolt straight away from it.
    const int fright = game_rand();
    if (fright % 3 == 0 && near_penguin(f.x, f.y, fright_reach)) {
        f.heading = degrees(game_atan2(penguin.y - f.y, f.x - penguin.x));
        spawn_bubble(f.x, f.y);
        aim(f, dt);
    }

    // Stay in the sea, off the bottom and the sides.
    if (f.y < yw) f.y = yw;
    if (f.y > H - 32) f.y = H - 32;
    if (f.x < 32) f.x = 32;
    if (f.x > W - 32) f.x = W - 32;

    f.heading = degrees(game_atan2(-f.vy, f.vx));

    // Never faster than cruising speed.
    if (f.vx * f.vx + f.vy * f.vy > f.speed * f.speed) {
        f.vy = dir_y(f.heading) * f.speed;
        f.vx = dir_x(f.heading) * f.speed;
    }
}
}  // namespace

void spawn_fish() {
    for (Fish &f : fish) {
        do {
            const int W = screen->w, H = screen->h;
            f.x = game_rand() % W;
            f.y = (game_rand() % H) / 2 + H / 2;
            f.speed = 8.0;
            f.vx = (2 * (game_rand() % 3) - 2) * f.speed;
            f.vy = (game_rand() % 3) - f.speed;
            f.heading = degrees(game_atan2(-f.vy, f.vx));
            f.blocked = 0;
        } while (circle_hits_ice(f.x, f.y, spawn_clearance));
    }
}

void update_fish(double dt) {
    for (int i = 0; i < fish_count; i++) swim_one(fish[i], dt);
}

void eat_fish_near(int x, int y, int radius) {
    for (int i = 0; i < fish_count; i++) {
        // The fish moved into slot i by a removal waits for the next call.
        if (!within(fish[i].x, fish[i].y, x, y, radius)) continue;
        remove_fish(i);
        play_sound(gulp);
        if (fish_count == 0) play_sound(burp);
    }
}

void remove_fish(int i) {
    if (i != fish_count - 1) fish[i] = fish[fish_count - 1];
    fish_count--;
    fish_eaten++;
}

int ice_contact(int x, int y, float radius, int *cell_x, int *cell_y) {
    for (const IceCell &cell : ice_cells) {
        if (static_cast<int32_t>(cell.placed_at) <= 0) continue;
        if (!within(x, y, cell.x, cell.y, radius)) continue;
        *cell_x = cell.x;
        *cell_y = cell.y;
        return 1;
    }
    return 0;
}

int near_penguin(int x, int y, float radius) {
    // The penguins, a table of one.
    const Penguin *const penguins = &penguin;
    const int penguin_total = 1;
    for (int i = 0; i < penguin_total; i++) {
        if (within(penguins[i].x, penguins[i].y, x, y, radius)) return 1;
    }
    return 0;
}
