#!/usr/bin/env bash
# Prints the folder of library sources the builds take before any download
# (CORE-MATH's, and the Windows build's libraries): ../shared/third-party
# beside this checkout, or else beside the checkout this one was cloned from
# when that is a folder on this machine (a fresh clone made elsewhere to test
# in). Prints nothing when neither is there.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
candidates=("$repo/../shared/third-party")
origin=$(git -C "$repo" config --get remote.origin.url 2>/dev/null || true)
origin=${origin#file://}
[[ $origin == /* && -d $origin ]] && candidates+=("$origin/../shared/third-party")
for folder in "${candidates[@]}"; do
  if [ -f "$folder/MANIFEST" ]; then
    (cd "$folder" && pwd)
    exit 0
  fi
done
