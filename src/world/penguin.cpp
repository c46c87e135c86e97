#include "world/penguin.h"

#include "base/game_math.h"
#include "presentation/video.h"
#include "world/ice.h"

Penguin penguin;

namespace {
// Degrees to radians goes through this seven-digit value, not full pi.
constexpr double pi_7 = 3.141592;
// A move is blocked within this distance of a block's centre; inside the
// smaller one the penguin is pushed back out.
constexpr float move_radius = 40.0f;
constexpr float push_radius = 32.0f;

// A double cut toward zero into 32 bits.
int32_t trunc32(double v) { return static_cast<int32_t>(v); }

double dir_x(double heading) { return game_cos(heading * pi_7 / 180); }
double dir_y(double heading) { return game_sin(heading * pi_7 / -180); }
double degrees(double radians) { return radians * 180 / pi_7; }

// What became of a step against the ice.
enum Move { moved, stuck, bounced_sideways, bounced_vertically };

// Tries the step (sx, sy). A free move is taken; the first blocked move
// steps back off whichever side is in the way; further blocked moves stay put.
Move move_or_bounce(int32_t sx, int32_t sy) {
    Penguin &p = penguin;
    if (!circle_hits_ice(p.x + sx, p.y + sy, move_radius)) {
        p.x += sx;
        p.y += sy;
        p.blocked = 0;
        return moved;
    }
    if (p.blocked == 1) return stuck;
    p.blocked = 1;
    if (circle_hits_ice(p.x + sx, p.y, move_radius)) {
        p.x -= sx;
        return bounced_sideways;
    }
    if (circle_hits_ice(p.x, p.y + sy, move_radius)) {
        p.y -= sy;
        return bounced_vertically;
    }
    return stuck;
}

void swim(double dt, int input_bits, int &turn_rate) {
    Penguin &p = penguin;
    if (p.dash_timer > 0) p.speed = 14.0;

    const int32_t sx = trunc32(dir_x(p.heading) * p.speed * dt);
    const int32_t sy = trunc32(dir_y(p.heading) * p.speed * dt);
    // The bounce reflects the step recorded by the last update.
    switch (move_or_bounce(sx, sy)) {
        case bounced_sideways:
            p.heading = degrees(game_atan2(-p.vy, -p.vx));
            p.speed *= 0.8;
            break;
        case bounced_vertically:
            p.heading = degrees(game_atan2(p.vy, p.vx));
            p.speed *= 0.8;
            break;
        default:
            break;
    }

    // Stuck inside a block: back out by two steps along the heading.
    if (circle_hits_ice(p.x, p.y, push_radius)) {
        p.x = trunc32(p.x - 2 * (dir_x(p.heading) * p.speed * dt));
        p.y = trunc32(p.y - 2 * (dir_y(p.heading) * p.speed * dt));
    }

    p.vx = trunc32(dir_x(p.heading) * p.speed * dt);
    p.vy = trunc32(dir_y(p.heading) * p.speed * dt);

    if (input_bits & input_right) turn_rate = -15;
    if (input_bits & input_left) turn_rate = 15;
    if (input_bits & input_up) {
        p.thrust = 0.5;
    } else if (input_bits & input_down) {
        p.thrust = -2.5;
    } else {
        p.thrust = 0.0;
    }
    if ((input_bits & input_space) && p.dash_timer == 0) p.dash_timer = 100;

    // A dash runs out by 10 per time unit.
    p.dash_timer = trunc32(p.dash_timer - 10.0 * dt);
    if (p.dash_timer < 0) p.dash_timer = 0;

    p.speed = game_exp(-0.05 * dt) * p.speed + p.thrust * dt;
    if (p.speed < 0.0) p.speed = 0.0;
    if (p.speed > 7.0 && p.dash_timer == 0) p.speed = 7.0;
}

// Out of the water the penguin keeps its step; only gravity scales with dt.
void fly(double dt) {
    Penguin &p = penguin;
    p.vy += 4.0 * dt;
    switch (move_or_bounce(trunc32(p.vx), trunc32(p.vy))) {
        case bounced_sideways:
            p.vx = -p.vx;
            p.speed *= 0.8;
            break;
        case bounced_vertically:
            p.vy = -p.vy;
            p.speed *= 0.8;
            break;
        default:
            break;
    }
    p.heading = degrees(game_atan2(-p.vy, p.vx));
    p.thrust = 0.0;
}
}  // namespace

void reset_penguin() {
    penguin = Penguin{};
    penguin.x = 0;
    penguin.y = screen->h / 4;
    penguin.dash_timer = 0;
    penguin.speed = 14.0;
    penguin.vx = 14.0;
    penguin.vy = 0.0;
    penguin.thrust = 0.0;
    penguin.heading = 0.0;
    penguin.blocked = 0;
}

void update_penguin(double dt, int input_bits) {
    const int W = screen->w, H = screen->h;
    Penguin &p = penguin;
    int turn_rate = 0;
    if (p.y > H / 2) {
        swim(dt, input_bits, turn_rate);
    } else {
        fly(dt);
    }

    p.heading += turn_rate * dt;
    if (p.heading < 0.0) p.heading += 360.0;
    if (p.heading >= 360.0) p.heading -= 360.0;

    // Off one side, on at the other.
    if (p.x > W - 1) p.x = 0;
    if (p.x < 0) p.x = W - 1;
    if (p.y < 0) {
        p.vy = 0.0;
        p.y = 0;
    }
    if (p.y > H - 1) {
        p.vy = 0.0;
        p.y = H - 1;
    }
}
