#include "effects/particles.h"

#include "base/platform.h"
#include "presentation/video.h"

Particle particles[particle_capacity];
int32_t particle_count = 0;

namespace {
int water_line() { return screen->h / 2; }

// A particle is past its time once more than `life` ms have gone by since it
// was made; the difference is unsigned, so a wrapped tick counter still ages it.
bool expired(const Particle &p) { return static_cast<uint32_t>(game_ticks() - p.born) > p.life; }

// Whole pixels per time unit: the velocity is cut toward zero before it moves anything.
double whole(double v) { return static_cast<double>(static_cast<int32_t>(v)); }

Particle bubble_at(int x, int y, uint32_t now, uint32_t life) {
    Particle p{};
    p.x = x;
    p.y = y;
    p.vx = 0.0;
    // The rise starts from rest: r mod 5 is below 10, so the integer quotient is 0.
    p.vy = static_cast<double>(-((game_rand() % 5) / 10));
    p.born = now;
    p.life = life;
    p.kind = particle_bubble;
    p.r = 255;
    p.g = 255;
    p.b = 255;
    return p;
}
}  // namespace

void add_particle(const Particle &p) {
    if (particle_count <= particle_capacity - 1) {
        particles[particle_count] = p;
        particle_count++;
    }
}

void remove_particle(int i) {
    particles[i] = particles[particle_count - 1];
    particle_count--;
}

void spawn_bubble(int x, int y) {
    const uint32_t now = game_ticks();
    const uint32_t life = static_cast<uint32_t>(game_rand() % 1000);
    if (game_rand() % 2 == 0) {
        // A four-pixel bubble only forms under water.
        if (y < water_line()) return;
        const int corners[4][2] = {{x, y}, {x + 2, y}, {x, y + 2}, {x + 2, y + 2}};
        for (const auto &corner : corners) add_particle(bubble_at(corner[0], corner[1], now, life));
    } else {
        add_particle(bubble_at(x, y, now, life));
    }
}

void spawn_splash(int x, int /*y*/) {
    const uint32_t now = game_ticks();
    const uint32_t life = static_cast<uint32_t>(game_rand() % 1000);
    const int yw = water_line();
    for (int droplet = 0; droplet < 40; droplet++) {
        const int bx = x + game_rand() % 8 - 4;
        const int by = yw - game_rand() % 8 - 1;
        const int dvx = game_rand() % 10 - 5;
        const int dvy = -(game_rand() % 15);
        int s = game_rand() % 64;
        int e = 0;
        if (game_rand() % 25 == 0) {
            s = 95;
            e = 128;
        }
        Particle p{};
        p.vx = dvx;
        p.vy = dvy;
        p.born = now;
        p.life = life;
        p.kind = particle_droplet;
        p.r = static_cast<uint8_t>(s + e + 32);
        p.g = static_cast<uint8_t>(s + 160);
        p.b = static_cast<uint8_t>(s + 160);
        const int block[4][2] = {{bx, by}, {bx + 1, by}, {bx, by - 1}, {bx + 1, by - 1}};
        for (const auto &pixel : block) {
            p.x = pixel[0];
            p.y = pixel[1];
            add_particle(p);
        }
    }
}

void update_bubbles(double dt) {
    int i = 0;
    while (i < particle_count) {
        Particle &p = particles[i];
        if (p.kind != particle_bubble) {
            i++;
            continue;
        }
        p.y += whole(p.vy) * dt;
        p.vy -= 0.25 * dt;
        if (p.y < water_line() || expired(p)) {
            remove_particle(i);  // slot i now holds a record not yet seen
        } else {
            i++;
        }
    }
}

void update_droplets(double dt) {
    int i = 0;
    while (i < particle_count) {
        Particle &p = particles[i];
        if (p.kind != particle_droplet) {
            i++;
            continue;
        }
        p.y += whole(p.vy) * dt;
        p.x += whole(p.vx) * dt;
        p.vy += 4.0 * dt;
        if (p.y > water_line() || expired(p)) {
            remove_particle(i);
        } else {
            i++;
        }
    }
}

void draw_particles(SDL_Surface *target, int ox, int oy) {
    if (SDL_LockSurface(target) != 0) return;
    const int W = screen->w, H = screen->h;
    const Uint16 pitch = target->pitch;
    auto *const base = static_cast<Uint8 *>(target->pixels);
    for (int i = 0; i < particle_count; i++) {
        const Particle &p = particles[i];
        const int px = static_cast<int32_t>(p.x - static_cast<double>(ox));
        const int py = static_cast<int32_t>(p.y - static_cast<double>(oy));
        if (px < 0 || px >= W || py < 0 || py >= H) continue;
        // A target smaller than the screen keeps its plots inside its own rows.
        if (px >= target->w || py >= target->h) continue;
        auto *const row = reinterpret_cast<Uint16 *>(base + py * pitch);
        row[px] = map_rgb16(target->format, p.r, p.g, p.b);
    }
    SDL_UnlockSurface(target);
}

uint16_t map_rgb16(const SDL_PixelFormat *fmt, uint8_t r, uint8_t g, uint8_t b) {
    const unsigned value = (static_cast<unsigned>(r >> fmt->Rloss) << fmt->Rshift) +
                           (static_cast<unsigned>(g >> fmt->Gloss) << fmt->Gshift) +
                           (static_cast<unsigned>(b >> fmt->Bloss) << fmt->Bshift);
    return static_cast<uint16_t>(value & 0xFFFFu);
}
