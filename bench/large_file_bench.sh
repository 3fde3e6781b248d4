#!/usr/bin/env bash
# Open and Save of a large 16-bit stereo 48 kHz WAV file, warm cache, each beside what the disk and
# the page cache allow for the same file:
#   Open + Save (wavcheck resave: load, then a synced save renamed into place) beside
#       dd bs=8M conv=fsync (one read, one write, one sync) and sox in out + sync;
#   Open alone (wavcheck load) beside dd bs=8M of=/dev/null.
# The commands run in turn, A B A B ..., and each ratio is taken pair by pair; the medians are
# printed with the spread. Every writer writes a new file, removed after its run so that the page
# cache holds no more than one output at a time; the removal is synced before the next clock
# starts. Then the saved data is compared with the input's, and the peak resident memory of Open
# and of Open + Save with the file's size.
#   bench/large_file_bench.sh [SIZE] [RUNS] [WAVCHECK]
# SIZE: megabytes of sample data (default 1000), or "max" for the largest data chunk a WAV file
# can hold (4294967256 bytes). RUNS: pairs (default 11). The file and the outputs go to
# $LARGE_FILE_BENCH_DIR (default $TMPDIR or /tmp), which needs twice the size free; it should lie
# on the disk to be measured, not on tmpfs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
size="${1:-1000}"
runs="${2:-11}"
wavcheck="${3:-$root/build/tests/tools/wavcheck}"
[ -x "$wavcheck" ] || { echo "build the wavcheck target first ($wavcheck)" >&2; exit 2; }
for tool in sox dd cmp /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 2; }
done

if [ "$size" = max ]; then
  # The RIFF size field (data + 36) must fit 32 bits: 1073741814 frames of 4 bytes.
  frames=1073741814
else
  [[ "$size" =~ ^[0-9]+$ ]] && [ "$size" -ge 1 ] && [ "$size" -le 4294 ] ||
    { echo "SIZE is 1 to 4294 (MB) or max" >&2; exit 2; }
  frames=$((size * 1000000 / 4))
fi
data_bytes=$((frames * 4))

base="${LARGE_FILE_BENCH_DIR:-${TMPDIR:-/tmp}}"
free_kb=$(df -Pk "$base" | awk 'NR == 2 {print $4}')
if [ $((free_kb * 1024)) -lt $((data_bytes * 2 + 100000000)) ]; then
  echo "$base has $((free_kb / 1024)) MiB free; $(((data_bytes * 2 + 100000000) / 1048576)) MiB needed" >&2
  exit 2
fi
work="$(mktemp -d "$base/sonoquill-large.XXXXXX")"
trap 'rm -rf "$work"' EXIT
in="$work/in.wav"
sox -D -n -r 48000 -c 2 -b 16 -e signed-integer "$in" synth "${frames}s" whitenoise
file_bytes=$(stat -c %s "$in")
cat "$in" >/dev/null
echo "input: $file_bytes bytes ($data_bytes of samples), 16-bit stereo 48000 Hz, on" \
  "$(stat -f -c %T "$work") ($(df -P "$work" | awk 'NR == 2 {print $1}')); $runs pairs, warm cache"

declare -A names=(
  [resave]="Open + Save (wavcheck resave IN OUT)"
  [dd_fsync]="dd if=IN of=OUT bs=8M conv=fsync"
  [sox_sync]="sox IN OUT, then sync OUT"
  [load]="Open (wavcheck load IN)"
  [dd_null]="dd if=IN of=/dev/null bs=8M"
)
order=(resave dd_fsync sox_sync load dd_null)
out_of() { echo "$work/out-$1.wav"; }
run_one() {
  case "$1" in
    resave) "$wavcheck" resave "$in" "$(out_of resave)" ;;
    dd_fsync) dd if="$in" of="$(out_of dd_fsync)" bs=8M conv=fsync status=none ;;
    sox_sync) sox "$in" "$(out_of sox_sync)" && sync "$(out_of sox_sync)" ;;
    load) "$wavcheck" load "$in" ;;
    dd_null) dd if="$in" of=/dev/null bs=8M status=none ;;
  esac
}
declare -A times
for ((i = 0; i < runs; i++)); do
  for t in "${order[@]}"; do
    rm -f "$(out_of "$t")"
    sync
    start=$(date +%s%N)
    run_one "$t"
    end=$(date +%s%N)
    times[$t]+="$(((end - start) / 1000)) "
    rm -f "$(out_of "$t")"
  done
done

# Values in a list, sorted: median (and min, max) of a space-separated list.
stats() { tr ' ' '\n' | grep . | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)], a[1], a[NR]}'; }
# Pair-by-pair ratios of two lists.
ratios() {
  paste <(echo "${times[$1]}" | tr ' ' '\n' | grep .) <(echo "${times[$2]}" | tr ' ' '\n' | grep .) |
    awk '{printf "%.4f ", $1 / $2}'
}
echo
printf '%-40s %10s %10s %10s\n' "command" "median ms" "min" "max"
for t in "${order[@]}"; do
  read -r med lo hi <<<"$(echo "${times[$t]}" | stats)"
  awk -v n="${names[$t]}" -v m="$med" -v a="$lo" -v b="$hi" \
    'BEGIN {printf "%-40s %10.1f %10.1f %10.1f\n", n, m / 1000, a / 1000, b / 1000}'
done
echo
printf '%-40s %10s %10s %10s\n' "ratio, pair by pair" "median" "min" "max"
for pair in "resave dd_fsync Open + Save / dd conv=fsync" "resave sox_sync Open + Save / sox + sync" \
  "load dd_null Open / dd of=/dev/null"; do
  read -r a b label <<<"$pair"
  read -r med lo hi <<<"$(ratios "$a" "$b" | stats)"
  printf '%-40s %10.2f %10.2f %10.2f\n' "$label" "$med" "$lo" "$hi"
done

echo
rm -f "$(out_of resave)"
load_kb=$(/usr/bin/time -f %M "$wavcheck" load "$in" 2>&1 >/dev/null | tail -1)
resave_kb=$(/usr/bin/time -f %M "$wavcheck" resave "$in" "$(out_of resave)" 2>&1 >/dev/null | tail -1)
awk -v f="$file_bytes" -v l="$load_kb" -v r="$resave_kb" 'BEGIN {
  printf "peak resident memory: Open %.1f MiB, Open + Save %.1f MiB; the file %.1f MiB;\n",
         l / 1024, r / 1024, f / 1048576
  printf "  Open + Save holds the file + %.1f MiB\n", r / 1024 - f / 1048576
}'
if cmp -s <(tail -c +45 "$in") <(tail -c +45 "$(out_of resave)") &&
  [ "$(stat -c %s "$(out_of resave)")" = "$file_bytes" ]; then
  echo "check: the saved data equals the input's"
else
  echo "check FAILED: the saved file differs from the input" >&2
  exit 1
fi
