#!/usr/bin/env python3
"""How close two renderings of the music are, for bench/music_libraries.sh.

    music_compare.py REFERENCE.raw OTHER.raw SECONDS

Both are 16-bit stereo at 22050 Hz as SDL's disk audio driver wrote them. Each
is taken from its first sample that is not silence (the players open the
device before the music starts, after differing numbers of silent buffers),
then SECONDS of it are compared: the signal-to-difference ratio in dB (the
reference's power over the power of the difference; higher is closer,
"identical" when they are the same samples), the largest difference in a
sample, and the share of samples that differ.
"""
import math
import struct
import sys


def samples(path, seconds):
    data = open(path, "rb").read()
    values = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
    start = next((i for i, v in enumerate(values) if v != 0), len(values))
    start -= start % 2
    return values[start : start + seconds * 22050 * 2]


def main():
    reference, other = samples(sys.argv[1], int(sys.argv[3])), samples(sys.argv[2], int(sys.argv[3]))
    n = min(len(reference), len(other))
    if n == 0:
        print("no sound to compare")
        return
    power = sum(v * v for v in reference[:n]) / n
    diffs = [a - b for a, b in zip(reference[:n], other[:n])]
    noise = sum(d * d for d in diffs) / n
    differing = sum(1 for d in diffs if d != 0) / n
    largest = max(abs(d) for d in diffs)
    ratio = "identical" if noise == 0 else "%.1f dB" % (10 * math.log10(power / noise))
    print("%s, largest difference %d, %.1f%% of samples differ, %.1f s compared"
          % (ratio, largest, 100 * differing, n / 2 / 22050))


if __name__ == "__main__":
    main()
