#!/usr/bin/env bash
# Builds the MIDI reader fuzz target with clang (libFuzzer, ASan, UBSan) from the reader's sources
# and runs it for a bounded time from a seed corpus made here. With 0 seconds it only builds (the
# build step does that, so the test's time is the fuzzing alone).
#   fuzz/run_midi_reader.sh OUT_DIR [SECONDS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
src="$here/../src"
out="${1:?usage: fuzz/run_midi_reader.sh OUT_DIR [SECONDS]}"
seconds="${2:-60}"
mkdir -p "$out"
cxx="${CXX_FUZZ:-clang++}"

sources=("$here/midi_reader_fuzz.cpp" "$src/midifile/midi_result.cpp" "$src/midifile/midi_reader.cpp")
binary="$out/midi_reader_fuzz"
newest="$(ls -t "${sources[@]}" "$src"/midifile/*.h "$0" | head -1)"
if [ ! -x "$binary" ] || [ "$newest" -nt "$binary" ]; then
  "$cxx" -std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined \
    -fno-sanitize-recover=all -Wall -Wextra -Werror -I"$src" "${sources[@]}" -o "$binary"
fi
[ "$seconds" != 0 ] || exit 0

corpus="$out/midi_corpus"
mkdir -p "$corpus"
python3 - "$corpus" <<'PY'
import os, struct, sys
out = sys.argv[1]
def chunk(cid, payload, size=None):
    return cid + struct.pack(">I", len(payload) if size is None else size) + payload
def header(fmt, tracks, division):
    return chunk(b"MThd", struct.pack(">HHH", fmt, tracks, division))
def track(events, size=None):
    return chunk(b"MTrk", events + b"\x00\xff\x2f\x00", size)
def tempo(delta, us):
    return bytes([delta]) + b"\xff\x51\x03" + us.to_bytes(3, "big")
notes = b"\x00\x90\x3c\x64\x60\x3c\x00\x60\x91\x40\x50\x60\xb1\x07\x64\x00\xc2\x05\x00\xe0\x00\x40"
seeds = {
    "format0": header(0, 1, 96) + track(tempo(0, 500000) + notes),
    "format1": header(1, 2, 480) + track(tempo(0, 500000) + tempo(0x60, 250000)) + track(notes),
    "smpte": header(0, 1, 0xE728) + track(notes),
    "drop_frame": header(0, 1, 0xE301) + track(notes),
    "sysex_meta": header(0, 1, 96) + track(b"\x00\xf0\x03\x7e\x7f\xf7\x00\xf7\x01\xf3"
                                           b"\x00\xff\x01\x03abc" + notes),
    "alien_chunk": header(1, 2, 96) + track(b"") + chunk(b"XFIH", b"abc") + track(notes),
    "long_delta": header(0, 1, 1) + track(tempo(0, 0xFFFFFF) + b"\xff\xff\xff\x7f\x90\x3c\x40"),
    "format2": header(2, 1, 96) + track(notes),
    "cut_track": header(0, 1, 96) + track(notes, 1000),
}
for name, b in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(b)
PY

# Found crashes go to OUT_DIR; a crash makes the run, and the test, fail.
exec "$binary" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$out/midi-" -print_final_stats=1 "$corpus"
