#!/usr/bin/env bash
# Open and Save of a large 16-bit stereo 48 kHz WAV file, warm cache, each beside what the disk and
# the page cache allow for the same file:
#   Open + Save (wavcheck resave: load, then a synced save renamed into place) beside
#       dd bs=64k conv=fsync and dd bs=8M conv=fsync (one read, one write, one sync; the small
#       block, which stays in the processor's cache, is the faster copy here) and sox in out + sync;
#   Open alone (wavcheck load) beside dd bs=8M of=/dev/null;
# and both beside dd with the whole file as its block (bs=SIZE), which holds the file in memory at
# once as Open does: the floor of any program that holds it, since the first touch of that much
# fresh memory is a cost of its own, which dd's reused 8 MiB block never pays.
# It runs once on the disk and once on tmpfs, where the disk is out of the way and what is left
# is the processor's and the memory's share.
#
# The commands are interleaved: each round runs every command once, in an order shuffled anew
# each round (the same orders from run to run), so that a drift of the machine (other work, the
# disk's own moods) falls on every command alike and no command always follows the same one.
# Each ratio is taken within a round; the medians are printed with the quartiles and the
# extremes. Every writer writes a new file, removed after its run so that the page cache holds
# no more than one output at a time; the removal is synced before the next clock starts. Then the
# saved data is compared with the input's, and the peak resident memory of Open and of Open +
# Save with the file's size.
#
# Before each command the benchmark waits $LARGE_FILE_BENCH_PAUSE seconds (default 3). A virtual
# machine that hands its free memory back to the host does so a moment after it is freed, and
# memory handed back costs a fault in the host at its first touch: without the pause, a command
# may take up the memory the command before it freed, as a user who opens a file seldom does.
#
#   bench/large_file_bench.sh [SIZE] [ROUNDS] [WAVCHECK] [OTHER_WAVCHECK]
#
# SIZE: megabytes of sample data (default 1000), or "max" for the largest data chunk a WAV file
# can hold (4294967256 bytes). ROUNDS: default 21. The disk run's files go to
# $LARGE_FILE_BENCH_DIR (default $TMPDIR or /tmp), which needs twice the size free and should lie
# on the disk to be measured; the tmpfs run's to $LARGE_FILE_BENCH_TMPFS (default /dev/shm).
# $LARGE_FILE_BENCH_PLACES chooses the runs: "disk tmpfs" (the default), "disk" or "tmpfs".
# OTHER_WAVCHECK, a wavcheck of another build (say, one kept from before a change), adds its Open
# and its Open + Save to every round, and the ratios of the two builds round by round.
#
# Targets: on the disk, Open + Save at most 1.3 x dd bs=64k conv=fsync and 1.3 x dd bs=8M
# conv=fsync, Open at most 1.5 x dd bs=8M; on tmpfs, where the disk is out of the way, against dd
# holding the file (bs=SIZE): Open + Save and Open each at most 1.0 x. The memory of Open + Save at
# most the file + 64 MiB on both.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
size="${1:-1000}"
rounds="${2:-21}"
wavcheck="${3:-$root/build/tests/tools/wavcheck}"
[ -x "$wavcheck" ] || { echo "build the wavcheck target first ($wavcheck)" >&2; exit 2; }
other="${4:-}"
pause="${LARGE_FILE_BENCH_PAUSE:-3}"
[ -z "$other" ] || [ -x "$other" ] || { echo "no wavcheck at $other" >&2; exit 2; }
for tool in sox dd cmp /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 2; }
done
[[ "$rounds" =~ ^[0-9]+$ ]] && [ "$rounds" -ge 1 ] || { echo "ROUNDS is a count" >&2; exit 2; }

if [ "$size" = max ]; then
  # The RIFF size field (data + 36) must fit 32 bits: 1073741814 frames of 4 bytes.
  frames=1073741814
else
  [[ "$size" =~ ^[0-9]+$ ]] && [ "$size" -ge 1 ] && [ "$size" -le 4294 ] ||
    { echo "SIZE is 1 to 4294 (MB) or max" >&2; exit 2; }
  frames=$((size * 1000000 / 4))
fi
data_bytes=$((frames * 4))

declare -A folders=(
  [disk]="${LARGE_FILE_BENCH_DIR:-${TMPDIR:-/tmp}}"
  [tmpfs]="${LARGE_FILE_BENCH_TMPFS:-/dev/shm}"
)
read -r -a places <<<"${LARGE_FILE_BENCH_PLACES:-disk tmpfs}"
for place in "${places[@]}"; do
  base="${folders[$place]:-}"
  [ -n "$base" ] || { echo "unknown place $place: disk or tmpfs" >&2; exit 2; }
  free_kb=$(df -Pk "$base" | awk 'NR == 2 {print $4}')
  if [ $((free_kb * 1024)) -lt $((data_bytes * 2 + 100000000)) ]; then
    echo "$base has $((free_kb / 1024)) MiB free; $(((data_bytes * 2 + 100000000) / 1048576))" \
      "MiB needed" >&2
    exit 2
  fi
  fs=$(stat -f -c %T "$base")
  if [ "$place" = disk ] && [ "$fs" = tmpfs ]; then
    echo "$base is on tmpfs: point LARGE_FILE_BENCH_DIR at a folder on the disk" >&2
    exit 2
  fi
  if [ "$place" = tmpfs ] && [ "$fs" != tmpfs ]; then
    echo "$base is not on tmpfs: point LARGE_FILE_BENCH_TMPFS at a tmpfs folder" >&2
    exit 2
  fi
done

works=()
trap 'rm -rf "${works[@]}"' EXIT

info_paths=()
for place in "${places[@]}"; do info_paths+=("${folders[$place]}"); done
"$root/bench/machine_info.sh" "${info_paths[@]}"
[ -n "$other" ] && echo "the other build: $other"
echo "wavcheck: $wavcheck"

declare -A names=(
  [resave]="Open + Save (wavcheck resave IN OUT)"
  [dd_fsync]="dd if=IN of=OUT bs=8M conv=fsync"
  [dd64_fsync]="dd if=IN of=OUT bs=64k conv=fsync"
  [sox_sync]="sox IN OUT, then sync OUT"
  [load]="Open (wavcheck load IN)"
  [other_resave]="the other build: Open + Save"
  [other_load]="the other build: Open"
  [dd_null]="dd if=IN of=/dev/null bs=8M"
  [held_fsync]="dd if=IN of=OUT bs=SIZE conv=fsync"
  [held_null]="dd if=IN of=/dev/null bs=SIZE"
)
commands=(resave dd64_fsync dd_fsync sox_sync held_fsync load dd_null held_null)
[ -n "$other" ] && commands+=(other_resave other_load)

# Values in a list, sorted: median, first and third quartiles, min and max (nearest rank).
stats() {
  tr ' ' '\n' | grep . | sort -g | awk '
    function at(p) { i = int(p * (NR - 1) + 0.5) + 1; return a[i] }
    {a[NR] = $1}
    END {print at(0.5), at(0.25), at(0.75), a[1], a[NR]}'
}

# One place: the input made (or copied from the disk's), then the rounds, then the figures.
run_place() {
  local place=$1 base=$2 work in file_bytes
  work="$(mktemp -d "$base/sonoquill-large.XXXXXX")"
  works+=("$work")
  in="$work/in.wav"
  if [ -n "${made:-}" ]; then
    cp "$made" "$in"
  else
    sox -D -n -r 48000 -c 2 -b 16 -e signed-integer "$in" synth "${frames}s" whitenoise
    made="$in"
  fi
  file_bytes=$(stat -c %s "$in")
  cat "$in" >/dev/null
  echo
  local fs
  fs=$(findmnt -no FSTYPE -T "$work" 2>/dev/null | head -n 1)
  echo "== on $place: $file_bytes bytes ($data_bytes of samples), 16-bit stereo 48000 Hz, in" \
    "$work ($fs); $rounds rounds, warm cache, $pause s of rest before each command"

  out_of() { echo "$work/out-$1.wav"; }
  run_one() {
    case "$1" in
      resave) "$wavcheck" resave "$in" "$(out_of resave)" ;;
      dd_fsync) dd if="$in" of="$(out_of dd_fsync)" bs=8M conv=fsync status=none ;;
      dd64_fsync) dd if="$in" of="$(out_of dd64_fsync)" bs=64k conv=fsync status=none ;;
      sox_sync) sox "$in" "$(out_of sox_sync)" && sync "$(out_of sox_sync)" ;;
      load) "$wavcheck" load "$in" ;;
      other_resave) "$other" resave "$in" "$(out_of other_resave)" ;;
      other_load) "$other" load "$in" ;;
      dd_null) dd if="$in" of=/dev/null bs=8M status=none ;;
      held_fsync)
        dd if="$in" of="$(out_of held_fsync)" bs="$file_bytes" iflag=fullblock conv=fsync \
          status=none
        ;;
      held_null) dd if="$in" of=/dev/null bs="$file_bytes" iflag=fullblock status=none ;;
    esac
  }
  declare -A times=()
  local n=${#commands[@]} i k t start end
  local order j swap
  RANDOM=20
  for ((i = 0; i < rounds; i++)); do
    order=("${commands[@]}")
    for ((k = n - 1; k > 0; k--)); do
      j=$((RANDOM % (k + 1)))
      swap=${order[k]} && order[k]=${order[j]} && order[j]=$swap
    done
    for t in "${order[@]}"; do
      rm -f "$(out_of "$t")"
      sync
      sleep "$pause"
      start=$(date +%s%N)
      run_one "$t"
      end=$(date +%s%N)
      times[$t]+="$(((end - start) / 1000)) "
      rm -f "$(out_of "$t")"
    done
  done

  # Round-by-round ratios of two commands' lists.
  ratios() {
    paste <(echo "${times[$1]}" | tr ' ' '\n' | grep .) \
      <(echo "${times[$2]}" | tr ' ' '\n' | grep .) | awk '{printf "%.4f ", $1 / $2}'
  }
  echo
  printf '%-40s %9s %9s %9s %9s %9s\n' "command, ms" "median" "quart 1" "quart 3" "min" "max"
  for t in "${commands[@]}"; do
    echo "${times[$t]}" | stats | awk -v n="${names[$t]}" '{
      printf "%-40s %9.1f %9.1f %9.1f %9.1f %9.1f\n", n, $1 / 1000, $2 / 1000, $3 / 1000,
             $4 / 1000, $5 / 1000}'
  done
  echo
  printf '%-40s %9s %9s %9s %9s %9s %7s\n' "ratio, round by round" "median" "quart 1" "quart 3" \
    "min" "max" "target"
  local pair a b goal label
  # The goals differ by place: on tmpfs only dd holding the file is a fair floor.
  local disk_goal=1.3 open_goal=1.5 held_goal=- held_open_goal=-
  if [ "$place" = tmpfs ]; then
    disk_goal=- open_goal=- held_goal=1.0 held_open_goal=1.0
  fi
  local pairs=("resave dd64_fsync $disk_goal Open + Save / dd bs=64k conv=fsync"
    "resave sox_sync - Open + Save / sox + sync"
    "resave dd_fsync $disk_goal Open + Save / dd bs=8M conv=fsync"
    "resave held_fsync $held_goal Open + Save / dd bs=SIZE conv=fsync"
    "load dd_null $open_goal Open / dd of=/dev/null"
    "load held_null $held_open_goal Open / dd bs=SIZE of=/dev/null")
  [ -n "$other" ] && pairs+=("resave other_resave - Open + Save / the other build"
    "load other_load - Open / the other build"
    "other_resave dd_fsync - the other: Open + Save / dd fsync"
    "other_load dd_null - the other: Open / dd")
  for pair in "${pairs[@]}"; do
    read -r a b goal label <<<"$pair"
    ratios "$a" "$b" | stats | awk -v l="$label" -v g="$goal" '{
      verdict = g == "-" ? "" : ($1 <= g ? "met" : "MISSED")
      printf "%-40s %9.2f %9.2f %9.2f %9.2f %9.2f %7s\n", l, $1, $2, $3, $4, $5, verdict}'
  done

  echo
  rm -f "$(out_of resave)"
  local load_kb resave_kb
  load_kb=$(/usr/bin/time -f %M "$wavcheck" load "$in" 2>&1 >/dev/null | tail -1)
  resave_kb=$(/usr/bin/time -f %M "$wavcheck" resave "$in" "$(out_of resave)" 2>&1 >/dev/null |
    tail -1)
  awk -v f="$file_bytes" -v l="$load_kb" -v r="$resave_kb" 'BEGIN {
    over = r / 1024 - f / 1048576
    printf "peak resident memory: Open %.1f MiB, Open + Save %.1f MiB; the file %.1f MiB;\n",
           l / 1024, r / 1024, f / 1048576
    printf "  Open + Save holds the file + %.1f MiB (target 64 MiB: %s)\n", over,
           over <= 64 ? "met" : "MISSED"
  }'
  if cmp -s <(tail -c +45 "$in") <(tail -c +45 "$(out_of resave)") &&
    [ "$(stat -c %s "$(out_of resave)")" = "$file_bytes" ]; then
    echo "check: the saved data equals the input's"
  else
    echo "check FAILED: the saved file differs from the input" >&2
    return 1
  fi
  rm -f "$(out_of resave)"
}

made=""
for place in "${places[@]}"; do
  run_place "$place" "${folders[$place]}"
done
