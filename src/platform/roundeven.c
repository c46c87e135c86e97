// roundeven() for mingw-w64, whose C library lacks it. CORE-MATH's exp and
// pow round with GCC's __builtin_roundeven, which becomes a call to this
// function where the processor has no instruction for it (x86_64 before
// SSE 4.1). Rounding to the nearest integer, ties to even, is exact: any
// correct roundeven answers the same. Elsewhere the C library's is used.
#if defined(_WIN32)
#include <math.h>

double roundeven(double x) {
    // From 2^52 up every double is an integer; NaN and the infinities too
    // are their own rounding.
    const double big = 0x1p52;
    const double size = fabs(x);
    if (!(size < big)) return x;
    // In [2^52, 2^53) the doubles are the integers: the sum is rounded to one,
    // to the even one on a tie (the rounding mode is the default, to
    // nearest, which the game never changes).
    const double rounded = (size + big) - big;
    return copysign(rounded, x);
}
#endif
