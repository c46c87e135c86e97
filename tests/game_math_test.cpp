// The game's mathematics (src/base/game_math.h) answers the correctly rounded
// value, the one every system must agree on. The cases are arguments from the
// game's own ranges where a C library answers otherwise: glibc 2.36 on amd64
// with FMA and AVX2 or without them (GLIBC_TUNABLES=glibc.cpu.hwcaps=-FMA,-AVX2),
// and mingw-w64's x87 code under Windows. Each expected value is the exact
// one rounded to the nearest double (worked out to 400 bits).
#include "base/game_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

namespace {
uint64_t bits(double v) {
    uint64_t b;
    memcpy(&b, &v, sizeof b);
    return b;
}

struct Case {
    const char *what;
    double (*function)(double, double);
    double a, b;
    double expected;
};

double sin_of(double a, double) { return game_sin(a); }
double cos_of(double a, double) { return game_cos(a); }
double atan2_of(double y, double x) { return game_atan2(y, x); }
double exp_of(double a, double) { return game_exp(a); }

const Case cases[] = {
    // Met in play: a fish turning from a block 24 and 79 pixels off (glibc,
    // FMA or not, rounds up), and 8 and 69 pixels off.
    {"atan2(24, 79)", atan2_of, 24.0, 79.0, 0x1.2e03faf889453p-2},
    {"atan2(8, 69)", atan2_of, 8.0, 69.0, 0x1.d8c9a035cc8efp-4},
    // Headings of 450 and 360 degrees in the game's radians (3.141592 / 180):
    // next to a zero of cos and of sin, where mingw-w64 is 48 and 38 last
    // places off.
    {"cos(450 degrees)", cos_of, 450 * 3.141592 / 180, 0, 0x1.b69ddf1960246p-20},
    {"sin(360 degrees)", sin_of, 360 * 3.141592 / 180, 0, -0x1.5ee4b27919f48p-20},
    {"sin(-360 degrees)", sin_of, -360 * 3.141592 / 180, 0, 0x1.5ee4b27919f48p-20},
    // Where all three C libraries round the wrong way.
    {"sin(1.2376)", sin_of, 0x1.3cd422a299a9p+0, 0, 0x1.e3d7c85ed05bbp-1},
    {"sin(6.3654)", sin_of, 0x1.97626fe253746p+2, 0, 0x1.504da12b18c65p-4},
    {"sin(6.0630)", sin_of, 0x1.8407a85a5620ep+2, 0, -0x1.bf5eab997fe3fp-3},
    {"cos(-4.4835)", cos_of, -0x1.1ef24110c6712p+2, 0, -0x1.d09c4226b44bdp-3},
    {"cos(-6.9646)", cos_of, -0x1.bdbbd4f76b01cp+2, 0, 0x1.8daa319d12e8fp-1},
    {"cos(5.0177)", cos_of, 0x1.41214a18caf9cp+2, 0, 0x1.33c3065e6a513p-2},
    {"atan2(5.5193, -3.2885)", atan2_of, 0x1.613ac5ca57408p+2, -0x1.a4eee5e5740fp+1,
     0x1.0dd7c98a2a275p+1},
    {"atan2(-8.6445, -15.8896)", atan2_of, -0x1.149f9c6e5374cp+3, -0x1.fc7a0639443aep+3,
     -0x1.525943dca38e1p+1},
    {"atan2(0.3302, -2.4657)", atan2_of, 0x1.521a842d459p-2, -0x1.3b9d25a055fc8p+1,
     0x1.8115c9735de59p+1},
    // The penguin's drag, exp(-0.05 dt), for time factors of a loaded machine.
    {"exp(-0.01427)", exp_of, -0x1.d38b33b46a8p-7, 0, 0x1.f8bf1a95f427bp-1},
    {"exp(-0.14166)", exp_of, -0x1.221b6833f3dc7p-3, 0, 0x1.bc6039df4f873p-1},
    {"exp(-0.06004)", exp_of, -0x1.ebe95fc106384p-5, 0, 0x1.e2290f6318e45p-1},
};

TEST(GameMath, AnswersTheCorrectlyRoundedValueWhereCLibrariesDiffer) {
    for (const Case &c : cases) {
        const double answer = c.function(c.a, c.b);
        EXPECT_EQ(bits(c.expected), bits(answer))
            << c.what << ": " << std::hexfloat << answer << ", correctly rounded " << c.expected;
    }
}

// The square is taken as x * x: that must be what the power itself answers,
// for the distances of the ice test (whole pixels) and for any double.
TEST(GameMath, SquaresAsThePowerDoes) {
    for (int d = -1000; d <= 1000; d++)
        ASSERT_EQ(bits(cr_pow(d, 2.0)), bits(game_pow(d, 2.0))) << d;
    std::mt19937_64 generator(20261217);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(-500, 500);
    for (int i = 0; i < 100000; i++) {
        const double x = std::ldexp(mantissa(generator), exponent(generator)) * (i % 2 ? -1 : 1);
        ASSERT_EQ(bits(cr_pow(x, 2.0)), bits(game_pow(x, 2.0))) << std::hexfloat << x;
    }
}

// The ice layouts' column bits are 2 to the power of the column, exactly.
TEST(GameMath, PowersOfTwoAreExact) {
    for (int c = 0; c < 31; c++) EXPECT_EQ(std::ldexp(1.0, c), game_pow(2.0, c)) << c;
}
}  // namespace
