#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test: the normal build (unit,
# behaviour, desktop, end-to-end, fuzz); the core suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer; and the tests that start threads, with the sound-capture program,
# under ThreadSanitizer. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
# One job more than the cores: the end-to-end tests mostly wait for the program, and a compile
# waits for the disk now and then.
jobs="$(($(nproc) + 1))"

# The build folder is shared with scripts/run.sh, which turns the tests off: turn them on again.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DSONOQUILL_DESKTOP=ON \
  -DSONOQUILL_SOUND=ON -DSONOQUILL_BENCHMARKS=ON -DSONOQUILL_SANITIZE= >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure --no-tests=error -j"$jobs"

# The random events run 100 000 in the normal build; 20 000 under the address checks.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSONOQUILL_SANITIZE=address \
  -DSONOQUILL_DESKTOP=OFF -DSONOQUILL_SOUND=OFF -DSONOQUILL_BENCHMARKS=OFF \
  -DSONOQUILL_RANDOM_EVENTS=20000 >/dev/null
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j"$jobs"

# The tests that start threads (label "threads"), the random events among them with 2000 events:
# stereo 決定 draws on the second core.
cmake -S . -B build-thread -DCMAKE_BUILD_TYPE=Debug -DSONOQUILL_SANITIZE=thread \
  -DSONOQUILL_DESKTOP=OFF -DSONOQUILL_SOUND=ON -DSONOQUILL_BENCHMARKS=OFF \
  -DSONOQUILL_RANDOM_EVENTS=2000 >/dev/null
cmake --build build-thread -j"$jobs" --target sonoquill_unit_tests sonoquill_behaviour_tests \
  random_events play_block play_instrument jack_note_recorder
# The reports go to files: the sound device quiets stderr while the sound libraries start.
reports="$PWD/build-thread/thread-sanitizer-reports"
rm -rf "$reports" && mkdir -p "$reports"
if ! TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/thread_sanitizer.supp log_path=$reports/report" \
  ctest --test-dir build-thread --output-on-failure --no-tests=error -j"$jobs" -L threads; then
  cat "$reports"/report.* 2>/dev/null || true
  exit 1
fi
