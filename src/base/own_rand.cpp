/*
 * Fills a ring of 31 words from the seed, then makes each number by adding two words three places
 * apart. Seeding also puts both taps back and discards 310 steps.
 */
#include "base/own_rand.h"

namespace {
constexpr int words = 31;  // the degree of the generator
constexpr int gap = 3;     // the distance between its two taps
int32_t state[words];
int front = gap;
int rear = 0;
bool seeded = false;

int32_t step() {
    // Added unsigned, since signed overflow is undefined.
    state[front] = static_cast<int32_t>(static_cast<uint32_t>(state[front]) +
                                        static_cast<uint32_t>(state[rear]));
    // Dropping the lowest bit keeps the answer non-negative; the ring keeps the full sum.
    const int32_t result = static_cast<int32_t>(static_cast<uint32_t>(state[front]) >> 1);
    front = (front + 1) % words;
    rear = (rear + 1) % words;
    return result;
}
}  // namespace

void seed_own_rand(uint32_t seed) {
    int32_t word = static_cast<int32_t>(seed == 0 ? 1 : seed);
    state[0] = word;
    for (int i = 1; i < words; i++) {
        // 16807 * word mod (2^31 - 1), without overflowing 31 bits.
        const int32_t hi = word / 127773;
        const int32_t lo = word % 127773;
        // For word 127774, hi and lo are both 1, giving 16807 - 2836 = 13971.
        word = 16807 * lo - 2836 * hi;
        if (word < 0) word += 2147483647;
        state[i] = word;
    }
    front = gap;
    rear = 0;
    seeded = true;
    for (int i = 0; i < words * 10; i++) step();
}

int own_rand() {
    if (!seeded) seed_own_rand(1);
    return step();
}
