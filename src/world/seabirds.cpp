#include "world/seabirds.h"

#include <cmath>

#include "base/game_math.h"
#include "base/platform.h"
#include "presentation/video.h"

Seabird seabirds[seabird_capacity];
int32_t seabird_count = 0;

namespace {
// Degrees to radians goes through this seven-digit value, not full pi.
constexpr double pi_7 = 3.141592;
}  // namespace

void spawn_seabird() {
    if (seabird_count > seabird_capacity - 1) return;  // the flock is full
    const int W = screen->w, H = screen->h;
    Seabird &bird = seabirds[seabird_count];
    // Two draws, in this order: the edge, then the height.
    const int edge = game_rand() % 2;
    const int height = game_rand() % 200;
    bird.x = edge * W;
    bird.y = H / 4 + height - 100;
    bird.speed = 4.0;
    bird.heading = (bird.x * 180) / W;
    bird.born = game_ticks();
    // vx stays as the slot holds it until the bird's first update.
    seabird_count++;
}

void update_seabirds(double dt) {
    const int W = screen->w;
    for (int i = 0; i < seabird_count; i++) {
        Seabird &bird = seabirds[i];
        const double step = floor(game_cos(bird.heading * pi_7 / 180) * bird.speed * dt);
        bird.x = static_cast<int32_t>(bird.x + step);
        bird.vx = step;
        // Past the far edge: gone. The bird moved into slot i waits for the next frame.
        if (bird.x > W || bird.x < 0) remove_seabird(i);
    }
}

void remove_seabird(int i) {
    seabirds[i] = seabirds[seabird_count - 1];
    seabird_count--;
}
