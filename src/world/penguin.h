#pragma once
#include <cstdint>

struct Penguin {
    int32_t x;           // centre, wrapped into 0..W-1
    int32_t y;           // centre, clamped into 0..H-1
    int32_t dash_timer;  // 0 when no dash runs
    double speed;
    double vx;  // last swim step, or the flight step in the air
    double vy;
    double thrust;
    double heading;   // degrees, 0 right, 90 up
    int32_t blocked;  // set after a blocked move, cleared by a free one
};
extern Penguin penguin;

// The key bits level play passes in.
enum InputBit { input_up = 1, input_down = 2, input_left = 4, input_right = 8, input_space = 16 };

void reset_penguin();
void update_penguin(double dt, int input_bits);
