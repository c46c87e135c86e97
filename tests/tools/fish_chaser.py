#!/usr/bin/env python3
"""Plays a level of the running game through its window: reads where the
penguin and the fish are from the game's memory (/proc/PID/mem, at the
addresses `nm` gives for its globals) and holds the arrow keys with xdotool to
swim at the nearest fish, until the level has no fish left or the time given
runs out. Used to record real games under Xvfb (tests/tools/record_games.sh).

    fish_chaser.py EXE PID WINDOW SECONDS
"""
import math
import struct
import subprocess
import sys
import time

exe, pid, window, seconds = sys.argv[1], int(sys.argv[2]), sys.argv[3], float(sys.argv[4])


def symbols():
    found = {}
    for line in subprocess.run(["nm", exe], capture_output=True, text=True, check=True).stdout.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[2] in ("penguin", "fish", "fish_count"):
            found[parts[2]] = int(parts[0], 16)
    return found


def load_base():
    # The first mapping of the executable is where its address 0 lies (PIE).
    real = subprocess.run(["readlink", "-f", exe], capture_output=True, text=True).stdout.strip()
    with open(f"/proc/{pid}/maps") as maps:
        for line in maps:
            if line.rstrip().endswith(real):
                return int(line.split("-")[0], 16)
    raise SystemExit("the game's executable is not mapped")


where = symbols()
base = load_base()
mem = open(f"/proc/{pid}/mem", "rb", buffering=0)


def read(address, size):
    mem.seek(base + address)
    return mem.read(size)


def world():
    px, py = struct.unpack("<ii", read(where["penguin"], 8))
    # struct Penguin: x, y, dash_timer, then doubles from byte 16; heading is the fifth.
    heading = struct.unpack("<d", read(where["penguin"] + 48, 8))[0]
    count = struct.unpack("<i", read(where["fish_count"], 4))[0]
    fish = []
    # struct Fish: two int32, four doubles, an int32: 48 bytes with padding.
    for i in range(max(0, min(count, 20))):
        fx, fy = struct.unpack("<ii", read(where["fish"] + 48 * i, 8))
        fish.append((fx, fy))
    return px, py, heading, fish


held = set()


def hold(keys):
    for key in held - keys:
        subprocess.run(["xdotool", "keyup", key])
    for key in keys - held:
        subprocess.run(["xdotool", "keydown", key])
    held.clear()
    held.update(keys)


subprocess.run(["xdotool", "windowfocus", "--sync", window])
end = time.time() + seconds
stuck_since, last = None, None
try:
    while time.time() < end:
        px, py, heading, fish = world()
        if not fish:
            break
        fx, fy = min(fish, key=lambda f: (f[0] - px) ** 2 + (f[1] - py) ** 2)
        want = math.degrees(math.atan2(-(fy - py), fx - px)) % 360
        turn = (want - heading + 540) % 360 - 180
        keys = {"Up"}
        if turn > 10:
            keys.add("Left")
        elif turn < -10:
            keys.add("Right")
        # Caught on ice: turn away for a moment.
        if last == (px, py):
            stuck_since = stuck_since or time.time()
            if time.time() - stuck_since > 0.5:
                keys = {"Up", "Left"}
        else:
            stuck_since = None
        last = (px, py)
        hold(keys)
        time.sleep(0.04)
finally:
    hold(set())
