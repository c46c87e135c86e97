#pragma once
#include <cstdint>

struct Seabird {
    int32_t x;  // the right edge of the drawn bird
    int32_t y;  // vertical centre
    double speed;
    double vx;  // last horizontal step; its sign is the facing
    double heading;
    uint32_t born;  // tick stamp at spawn: the phase of the wing beat
};

constexpr int seabird_capacity = 5;
extern Seabird seabirds[seabird_capacity];
extern int32_t seabird_count;

void spawn_seabird();
void update_seabirds(double dt);
void remove_seabird(int i);
