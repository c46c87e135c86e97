#!/usr/bin/env python3
"""How close a rendering of the music is to the reference, for bench/music_libraries.sh.

    music_compare.py REFERENCE.raw OTHER.raw

Both are 16-bit little-endian stereo at 22050 Hz, as bench/music_render.cpp
writes them (from the music's first sample). OTHER is first aligned with the
reference: the lag, within a second either way, at which the two mono mixes
correlate best (by FFT). Over the part the two then share it prints:

  lag         frames OTHER is shifted by (0 when both start at the first sample)
  level       OTHER's RMS over the reference's, in dB
  difference  the RMS of OTHER minus the reference, over the reference's RMS,
              in dB (lower is closer; "identical" for the same samples)
  matched     the same with OTHER scaled by the gain that fits it best to the
              reference (least squares): what is left when loudness is set aside
  peak        the largest difference in one sample, of 32768
  differ      the share of samples that differ at all
  L/R         the correlation of the left and right channels, the reference's
              then OTHER's: how wide each one's stereo is (1 is mono)
"""
import math
import sys

import numpy

RATE = 22050


def load(path):
    data = numpy.fromfile(path, dtype="<i2")
    return data[: len(data) // 2 * 2].astype(numpy.float64).reshape(-1, 2)


def best_lag(reference, other, most):
    """Frames to drop from the start of OTHER (negative: from the reference's)."""
    a = reference.mean(axis=1)
    b = other.mean(axis=1)
    size = 1 << (len(a) + len(b)).bit_length()
    spectrum = numpy.fft.rfft(b, size) * numpy.conj(numpy.fft.rfft(a, size))
    correlation = numpy.fft.irfft(spectrum, size)
    lags = numpy.concatenate([numpy.arange(0, most + 1), numpy.arange(-most, 0)])
    values = numpy.concatenate([correlation[: most + 1], correlation[size - most :]])
    return int(lags[numpy.argmax(values)])


def decibels(ratio):
    return "-inf dB" if ratio == 0 else "%.1f dB" % (20 * math.log10(ratio))


def rms(x):
    return math.sqrt(float(numpy.mean(x * x)))


def stereo_correlation(x):
    return float(numpy.corrcoef(x[:, 0], x[:, 1])[0, 1])


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: music_compare.py REFERENCE.raw OTHER.raw")
    reference, other = load(sys.argv[1]), load(sys.argv[2])
    if len(reference) == 0 or len(other) == 0 or rms(reference) == 0:
        print("no sound to compare")
        return
    lag = best_lag(reference, other, RATE)
    if lag >= 0:
        other = other[lag:]
    else:
        reference = reference[-lag:]
    n = min(len(reference), len(other))
    reference, other = reference[:n], other[:n]
    diff = other - reference
    level = rms(other) / rms(reference)
    gain = float(numpy.sum(reference * other) / numpy.sum(other * other)) if rms(other) else 0.0
    if not diff.any():
        difference = "identical"
    else:
        difference = decibels(rms(diff) / rms(reference))
    matched = decibels(rms(reference - gain * other) / rms(reference))
    print(
        "lag %d, level %s, difference %s, matched (gain %.3f) %s, peak %d, differ %.1f%%, "
        "L/R %.2f -> %.2f, %.1f s"
        % (
            lag,
            decibels(level),
            difference,
            gain,
            matched,
            int(numpy.max(numpy.abs(diff))),
            100 * numpy.count_nonzero(diff) / diff.size,
            stereo_correlation(reference),
            stereo_correlation(other),
            n / RATE,
        )
    )


if __name__ == "__main__":
    main()
