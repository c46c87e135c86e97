/*
 * Keeps bubbles and droplets together in one fixed array, the live ones in slots 0 to
 * particle_count - 1. A particle added to a full array is dropped.
 */
#pragma once
#include <SDL.h>

#include <cstdint>

enum ParticleKind : uint8_t { particle_bubble = 1, particle_droplet = 2 };

struct Particle {
    double x;
    double y;
    double vx;
    double vy;
    uint32_t born;
    uint32_t life;  // ms
    uint8_t kind;
    uint8_t r;
    uint8_t g;
    uint8_t b;
};

constexpr int particle_capacity = 5000;
extern Particle particles[particle_capacity];
extern int32_t particle_count;

void add_particle(const Particle &p);
// Moves the last particle into slot i, so a loop must look at i again.
void remove_particle(int i);
void spawn_bubble(int x, int y);
void spawn_splash(int x, int y);
void update_bubbles(double dt);
void update_droplets(double dt);
void draw_particles(SDL_Surface *target, int ox, int oy);
uint16_t map_rgb16(const SDL_PixelFormat *fmt, uint8_t r, uint8_t g, uint8_t b);
