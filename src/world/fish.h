#pragma once
#include <cstdint>

struct Fish {
    int32_t x;
    int32_t y;
    double speed;  // 8.0 for every fish
    double vx;
    double vy;
    double heading;
    int32_t blocked;  // 1 while the fish keeps touching ice
};

constexpr int fish_capacity = 20;
extern Fish fish[fish_capacity];
extern int32_t fish_count;  // live fish are fish[0] .. fish[fish_count - 1]
extern int32_t fish_eaten;  // the score of the current game

void spawn_fish();
void update_fish(double dt);
void eat_fish_near(int x, int y, int radius);
void remove_fish(int i);
int ice_contact(int x, int y, float radius, int *cell_x, int *cell_y);
int near_penguin(int x, int y, float radius);
