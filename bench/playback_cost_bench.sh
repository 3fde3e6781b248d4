#!/usr/bin/env bash
# On demand, not in CI: the CPU of looping playback beside `aplay --buffer-time=100000` on the
# same route (a private PulseAudio null sink, ALSA's `default` sent to it), pair by pair, and the
# time from "再生" to the first sample. See playback_cost_bench.py for how it measures.
#
#   bench/playback_cost_bench.sh [BUILD_DIR|PROGRAM] [PAIRS] [SECONDS] [-- MORE OPTIONS]
#
# Defaults: build, 11 pairs of 10 s. Targets: at most 1.2 x aplay's CPU (the median of the pair
# ratios); at most 150 ms to the first sample.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=${1:-$here/../build}
pairs=${2:-11}
seconds=${3:-10}
shift $(($# < 3 ? $# : 3))
[ "${1:-}" = -- ] && shift
program=$build/src/desktop/sonoquill
# A program file instead of a build folder: that program (a build kept from before a change).
[ -f "$build" ] && program=$build
[ -x "$program" ] ||
  { echo "build the program first: cmake --build $build --target sonoquill" >&2; exit 2; }
for tool in aplay parec pactl pulseaudio Xvfb xdotool; do
  command -v "$tool" >/dev/null ||
    { echo "$tool is needed (scripts/install-deps.sh test)" >&2; exit 2; }
done
"$here/machine_info.sh"
echo "program: $program"
exec python3 "$here/playback_cost_bench.py" "$program" --pairs "$pairs" --seconds "$seconds" "$@"
