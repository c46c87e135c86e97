#pragma once
// The game's mathematics, with one answer on every system it runs on. Each
// function answers the correctly rounded value, the exact one rounded to the
// nearest double, as CORE-MATH's functions compute it (cmake/core_math.cmake).
// The C library's sin, cos, atan2, exp and pow answer differently from one
// library to another (glibc, mingw-w64), and glibc's differently from one
// processor to another (with and without FMA and AVX2), in the last bit and
// now and then by more; a last bit is enough for a recorded game to play
// another way. Level play, and everything that decides what a recording
// holds, calls these instead.

extern "C" {
double cr_sin(double x);
double cr_cos(double x);
double cr_atan2(double y, double x);
double cr_exp(double x);
double cr_pow(double x, double y);
}

inline double game_sin(double x) { return cr_sin(x); }
inline double game_cos(double x) { return cr_cos(x); }
inline double game_atan2(double y, double x) { return cr_atan2(y, x); }
inline double game_exp(double x) { return cr_exp(x); }
// A square is x * x rounded once, which is the correctly rounded square:
// the same answer without the general power's cost.
inline double game_pow(double x, double y) { return y == 2.0 ? x * x : cr_pow(x, y); }
