#!/usr/bin/env python3
"""Times the same benchmarks of two builds pair by pair, in turn, and prints each build's median
and the median of the per-pair ratios with their spread. On a shared machine whose speed drifts,
only ratios taken pair by pair mean anything.

usage: bench/compare_builds.py BASE_BUILD NEW_BUILD BENCH_PROGRAM FILTER [PAIRS]
  e.g. bench/compare_builds.py ../old/build build synth_bench 'BM_GenerateStereo100ms' 9
"""
import json
import statistics
import subprocess
import sys


def times(build, program, pattern):
    """Real time of each benchmark (the median of its repetitions where it repeats)."""
    out = subprocess.run([f"{build}/bench/{program}", f"--benchmark_filter={pattern}",
                          "--benchmark_format=json"], check=True, capture_output=True,
                         text=True).stdout
    found = {}
    for b in json.loads(out)["benchmarks"]:
        name = b["run_name"]
        if b.get("aggregate_name") == "median" or (b["run_type"] == "iteration"
                                                   and b.get("repetitions", 1) <= 1):
            found[name] = b["real_time"]
    return found


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    base, new, program, pattern = sys.argv[1:5]
    pairs = int(sys.argv[5]) if len(sys.argv) > 5 else 9
    runs = {}
    for _ in range(pairs):
        before, after = times(base, program, pattern), times(new, program, pattern)
        for name in after.keys() & before.keys():
            runs.setdefault(name, []).append((before[name], after[name]))
    for name, measured in sorted(runs.items()):
        ratios = sorted(a / b for b, a in measured)
        print("%-45s base %9.3f  new %9.3f  new/base %.2f (%.2f-%.2f, %d pairs)" % (
            name, statistics.median(b for b, _ in measured),
            statistics.median(a for _, a in measured), statistics.median(ratios), ratios[0],
            ratios[-1], len(ratios)))


if __name__ == "__main__":
    main()
