#!/usr/bin/env bash
# Builds a fuzz target with clang (libFuzzer, ASan, UBSan) from the reader's sources and runs it
# for a bounded time from a seed corpus made here. With 0 seconds it only builds (the build step
# does that, so the test's time is the fuzzing alone).
#   fuzz/run.sh OUT_DIR [SECONDS] [wav_reader|png_reader|wavetable_reader]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
src="$here/../src"
out="${1:?usage: fuzz/run.sh OUT_DIR [SECONDS] [wav_reader|png_reader|wavetable_reader]}"
seconds="${2:-60}"
target="${3:-wav_reader}"
mkdir -p "$out"
cxx="${CXX_FUZZ:-clang++}"

wavefile=(
  "$src/wavefile/file_result.cpp" "$src/wavefile/byte_source.cpp" "$src/wavefile/riff_reader.cpp"
  "$src/wavefile/wave_loader.cpp"
  "$src/wavefile/replacing_file.cpp" "$src/wavefile/wave_writer.cpp"
)
case "$target" in
  wav_reader)
    sources=("$here/wav_reader_fuzz.cpp" "${wavefile[@]}")
    libraries=()
    headers=("$src"/wavefile/*.h)
    # The loader holds a file's data whole: up to the largest input, many times over.
    limits=(-rss_limit_mb=2048)
    ;;
  png_reader)
    sources=("$here/png_reader_fuzz.cpp" "$src/picturefile/png_file.cpp" "${wavefile[@]}")
    libraries=(-lpng16 -lz)
    headers=("$src"/wavefile/*.h "$src"/picturefile/*.h "$src"/platform/gdi/rgba_image.h)
    # The target's largest accepted image (256 KiB) and the reader's allowance (16 MiB), with room
    # for libFuzzer's own: any single allocation beyond that is a failure, whatever a chunk claims.
    limits=(-rss_limit_mb=2048 -malloc_limit_mb=24)
    ;;
  wavetable_reader)
    sources=("$here/wavetable_reader_fuzz.cpp" "$src/wavetablefile/wavetable_reader.cpp"
      "${wavefile[@]}")
    libraries=(-lsndfile)
    headers=("$src"/wavefile/*.h "$src"/wavetablefile/*.h)
    # A header may declare up to 64 MiB of samples, but only bytes that are there are read: an
    # allocation anywhere near that size is a failure.
    limits=(-rss_limit_mb=2048 -malloc_limit_mb=64)
    ;;
  *)
    echo "unknown fuzz target $target" >&2
    exit 2
    ;;
esac
binary="$out/${target}_fuzz"
newest="$(ls -t "${sources[@]}" "${headers[@]}" "$here/../tests/support/memory_byte_source.h" "$0" |
  head -1)"
if [ ! -x "$binary" ] || [ "$newest" -nt "$binary" ]; then
  "$cxx" -std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined \
    -fno-sanitize-recover=all -Wall -Wextra -Werror -I"$src" -I"$here/../tests" "${sources[@]}" \
    "${libraries[@]}" -o "$binary"
fi
[ "$seconds" != 0 ] || exit 0

corpus="$out/${target}_corpus"
mkdir -p "$corpus"
python3 - "$corpus" "$target" <<'PY'
import os, struct, sys, zlib
out, target = sys.argv[1], sys.argv[2]

def wav_seeds():
    def chunk(cid, payload, size=None):
        size = len(payload) if size is None else size
        return cid + struct.pack("<I", size) + payload + (b"\0" if len(payload) % 2 else b"")
    def fmt(tag=1, ch=2, rate=44100, bits=16, extra=b""):
        align = ch * bits // 8
        return chunk(b"fmt ", struct.pack("<HHIIHH", tag, ch, rate, rate * align, align, bits) + extra)
    def riff(body, form=b"WAVE", size=None):
        body = form + body
        return b"RIFF" + struct.pack("<I", len(body) if size is None else size) + body
    data = chunk(b"data", bytes(range(64)))
    return {
        "stereo": riff(fmt() + data),
        "mono48k": riff(fmt(ch=1, rate=48000) + data),
        "list_odd": riff(fmt() + chunk(b"LIST", b"INFOabc") + chunk(b"odd ", b"x") + data),
        "extensible": riff(fmt(tag=0xFFFE, extra=struct.pack("<HHI", 22, 16, 3) + bytes(16)) +
                           chunk(b"fact", b"\0\0\0\0") + data),
        "junk_first": chunk(b"JUNK", b"abc") + riff(fmt() + data),
        "data_first": riff(data + fmt()),
        "truncated_data": riff(fmt() + chunk(b"data", b"\1\2\3\4", 1000)),
        "huge_sizes": riff(fmt() + chunk(b"data", b"\1\2", 0xFFFFFFF0), size=0xFFFFFFFF),
        "short_fmt": riff(chunk(b"fmt ", b"\1\0\2\0\x44\xac") + data),
        "eight_bit": riff(fmt(bits=8) + data),
        "zero_rate": riff(fmt(rate=0) + data),
        "three_ch": riff(fmt(ch=3) + data),
    }

def png_seeds():
    def chunk(kind, payload, size=None):
        size = len(payload) if size is None else size
        return struct.pack(">I", size) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))
    def png(w, h, depth, colour, rows, extra=b"", interlace=0):
        head = chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, interlace))
        raw = b"".join(b"\0" + r for r in rows)
        return (b"\x89PNG\r\n\x1a\n" + head + extra + chunk(b"IDAT", zlib.compress(raw)) +
                chunk(b"IEND", b""))
    grey = bytes(range(0, 256, 32))
    return {
        "rgba": png(4, 2, 8, 6, [bytes(range(16)), bytes(range(16, 32))]),
        "rgb16": png(2, 2, 16, 2, [bytes(12), bytes(range(12))]),
        "grey1": png(8, 1, 1, 0, [b"\xa5"]),
        "grey_alpha": png(4, 1, 8, 4, [bytes(range(8))]),
        "palette_trns": png(4, 1, 2, 3, [b"\x1b"],
                            chunk(b"PLTE", bytes(range(12))) + chunk(b"tRNS", b"\x00\x80")),
        "grey_key_gamma": png(8, 1, 8, 0, [grey],
                              chunk(b"tRNS", b"\0\x40") + chunk(b"gAMA", struct.pack(">I", 100000))),
        "interlaced": png(9, 9, 8, 2, [bytes(27)] * 9, interlace=1),
        "text": png(1, 1, 8, 0, [b"\x80"], chunk(b"tEXt", b"k\0v") +
                    chunk(b"zTXt", b"k\0\0" + zlib.compress(b"a" * 4096)) +
                    chunk(b"sRGB", b"\0")),
        "chunk_past_end": png(1, 1, 8, 0, [b"\0"])[:33] + struct.pack(">I", 0x7FFFFFFF) + b"tEXtabc",
        "empty": b"",
    }

def wavetable_seeds():
    def chunk(cid, payload, size=None):
        size = len(payload) if size is None else size
        return cid + struct.pack("<I", size) + payload + (b"\0" if len(payload) % 2 else b"")
    def wav(samples, bits=16, ch=1, tag=1, before=b""):
        align = ch * bits // 8
        fmt = chunk(b"fmt ", struct.pack("<HHIIHH", tag, ch, 44100, 44100 * align, align, bits))
        body = b"WAVE" + fmt + before + chunk(b"data", samples)
        return b"RIFF" + struct.pack("<I", len(body)) + body
    def wt(size, count, flags, data):
        return b"vawt" + struct.pack("<IHH", size, count, flags) + data
    ramp = bytes(range(256)) * 4
    return {
        "marked": wav(ramp, before=chunk(b"clm ", b"<!>64 00000000")),
        "marker_zero": wav(ramp, before=chunk(b"clm ", b"<!>0")),
        "single": wav(ramp[:300]),
        "ask": wav(bytes(2 * 5120)),
        "pcm8": wav(ramp[:64], bits=8),
        "pcm24_stereo": wav(ramp[:96], bits=24, ch=2),
        "float": wav(struct.pack("<4f", 0.5, -1.0, 2.0, float("nan")), bits=32, tag=3),
        "beyond": wav(ramp)[:600],
        "wt16": wt(64, 4, 0x4 | 0x8, ramp[:512]),
        "wt15": wt(32, 2, 0x4, ramp[:128]),
        "wt_float": wt(4, 2, 0, struct.pack("<8f", *range(8))),
        "wt_meta": wt(16, 1, 0x4 | 0x10, ramp[:32] + b"text\0"),
    }

seeds = {"wav_reader": wav_seeds, "png_reader": png_seeds,
         "wavetable_reader": wavetable_seeds}[target]()
for name, b in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(b)
PY

# Found crashes go to OUT_DIR; a crash makes the run, and the test, fail.
exec "$binary" -max_total_time="$seconds" -max_len=4096 -timeout=10 "${limits[@]}" \
  -artifact_prefix="$out/${target}-" -print_final_stats=1 "$corpus"
