#!/usr/bin/env python3
"""On demand, not in CI: what the instrument costs while nothing sounds. The real program under
Xvfb with its sound on a private PulseAudio null sink; the processor time of the process over
ROUNDS stretches of SECONDS each, alternately without the instrument (the main window alone) and
with the window 鍵盤 open after a few notes (so that its stream has been opened, played and has
come to rest). Medians and the difference, in percent of one core.

usage: instrument_idle_bench.py PATH/TO/sonoquill [--rounds N] [--seconds S]

Goal: the window open and silent costs at most 0.2 % of a core more than the program without it.
"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from desktop_session import DesktopSession  # noqa: E402
from user_flows import User  # noqa: E402
from playback_cost_bench import TICKS, cpu_ticks  # noqa: E402


def cpu_seconds(pid):
    return cpu_ticks(pid) / TICKS


def idle_share(pid, seconds):
    c0, t0 = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return 100 * (cpu_seconds(pid) - c0) / (time.monotonic() - t0)


def run(program, with_window, seconds):
    with DesktopSession(accessibility=True) as session:
        user = User(session, program)
        if with_window:
            before = user.visible_windows()
            user.shortcut("ctrl+k")
            keyboard = user.wait_new_window(before, "the window 鍵盤")
            user.xdotool("windowfocus", "--sync", keyboard)
            for key in "zcb":
                user.xdotool("key", key)
        time.sleep(4)  # the notes end and the stream comes to rest
        share = idle_share(user.program.pid, seconds)
        user.end_with_sigterm()
    return share


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=20)
    options = parser.parse_args()
    program = os.path.abspath(options.program)
    without, with_ = [], []
    for round_ in range(options.rounds):
        for window in ([False, True] if round_ % 2 == 0 else [True, False]):
            (with_ if window else without).append(run(program, window, options.seconds))
        print("round %d: without %.2f %%, with the window %.2f %%" % (
            round_ + 1, without[-1], with_[-1]), flush=True)
    a, b = statistics.median(without), statistics.median(with_)
    print("idle: without the instrument %.2f %% of a core; the window 鍵盤 open and silent "
          "%.2f %%; difference %.2f %%" % (a, b, b - a))


if __name__ == "__main__":
    main()
