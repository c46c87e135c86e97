#pragma once
// The C library's rand() as glibc computes it (its additive feedback
// generator of 31 words), in a state of the game's own. Seeded with the same
// number it answers what glibc's rand() answers after srand(), but no library
// the game uses can draw from it in between, and it answers the same on every
// system (the C library of Windows has another generator): the game's dice,
// in play and in recorded games alike.
#include <cstdint>

// Starts the sequence that srand(seed) starts (a seed of 0 counts as 1).
void seed_own_rand(uint32_t seed);
// The next number of the sequence, 0 .. 2^31 - 1, as rand() answers it;
// before any seed, the sequence of seed 1, as rand()'s before srand().
int own_rand();
