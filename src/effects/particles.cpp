#include "effects/particles.h"

Particle particles[particle_capacity];
int32_t particle_count = 0;
