#!/usr/bin/env python3
"""On demand, not in CI: what looping playback costs, beside the system's own player.

A private session as the end-to-end tests make it (Xvfb, a PulseAudio null sink on its own
socket, ALSA's `default` device sent to it through the file plug-in). The real program paints a
stroke, "生成", and then, pair by pair and in turn:
  Sonoquill  "再生", the loop measured, "停止";
  aplay      `aplay --buffer-time=100000` (or what --aplay-args says) playing the same second
             from a WAV file, through the same `default`.
Each side's CPU is read from /proc/PID/stat (user + system time, all threads) over the same
seconds of the steady loop, starting one second after the first sample; the wake-ups are the
context switches of all the process's threads over those seconds. The ratio is taken pair by
pair; medians and the spread are printed.

Latency: a recorder on the null sink's monitor timestamps the first sample that is not silence;
for Sonoquill it is timed from the click on "再生", for aplay from starting the process. The
null sink renders a little ahead of the clock and the monitor delivers in pieces of about 10 ms,
so the figure is good to a few tens of milliseconds. The stop is timed from the click on "停止"
to the sound server's event that the program's stream is gone (`pactl subscribe`).

usage: playback_cost_bench.py PATH/TO/sonoquill [--pairs N] [--seconds S] [--aplay-args ARGS]

Targets: Sonoquill's CPU at most 1.2 x aplay's at --buffer-time=100000 (median of the pair
ratios); at most 150 ms from "再生" to the first sample (median).
"""

import argparse
import collections
import os
import shlex
import statistics
import struct
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from desktop_session import DesktopSession, SessionError, wait_for  # noqa: E402
from user_flows import GENERATE, INK_LEFT, INK_RIGHT, PLAY, STOP, User  # noqa: E402

RATE = 44100  # the program's rate at start, mono
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_ticks(pid):
    """User + system time of every thread of `pid`, in clock ticks."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def run_time_ns(pid):
    """Time on a processor of each thread of `pid` so far, in nanoseconds, by thread."""
    times = {}
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                times[task] = int(f.read().split()[0])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return times


def wake_ups(pid):
    """Context switches of every thread of `pid` so far."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches:",
                                        "nonvoluntary_ctxt_switches:")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return total


class Monitor:
    """Records the null sink's monitor and notes when the first sound arrived there."""

    def __init__(self, session):
        self.process = subprocess.Popen(
            ["parec", "-d", "nullout.monitor", "--raw", "--format=s16le", "--channels=1",
             "--rate=%d" % RATE, "--latency-msec=10"], env=session.env,
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.received = 0
        self.first_sound = None
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()
        wait_for("the monitor recorder", lambda: self.received > 0, 10, 0.01)

    def _read(self):
        fd = self.process.stdout.fileno()
        carry = b""
        while True:
            chunk = os.read(fd, 65536)
            now = time.monotonic()
            if not chunk:
                return
            self.received += len(chunk)
            data = carry + chunk
            whole = len(data) // 2 * 2
            carry = data[whole:]
            samples = data[:whole]
            leading = whole - len(samples.lstrip(b"\0"))
            if leading == whole:
                continue
            # A sample was played as many samples before this read as follow it here.
            if self.first_sound is None:
                self.first_sound = now - (whole - leading) // 2 / RATE

    def wait_sound(self, timeout=10):
        return wait_for("the first sound on the monitor", lambda: self.first_sound, timeout, 0.005)

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.thread.join(timeout=10)


class StreamEvents:
    """The sound server's events, each with the time it arrived (`pactl subscribe`)."""

    def __init__(self, session):
        self.process = subprocess.Popen(["pactl", "subscribe"], env=session.env, text=True,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.events = []
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        for line in self.process.stdout:
            self.events.append((time.monotonic(), line.strip()))

    def wait(self, text, after, timeout=10):
        """The time of the first event holding `text` that arrived after `after`."""
        return wait_for(text, lambda: next((t for t, e in list(self.events)
                                            if t > after and text in e), None), timeout, 0.005)

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.thread.join(timeout=10)


def measure(pid, first_sound, seconds):
    """Over `seconds` of the steady loop, from one second after its first sound: the CPU
    share of one core of `pid` from its ticks, the same from the threads' run time in
    nanoseconds (threads that came or went meanwhile left out), and wake-ups per second."""
    time.sleep(max(0.0, first_sound + 1.0 - time.monotonic()))
    t0, c0, r0, w0 = time.monotonic(), cpu_ticks(pid), run_time_ns(pid), wake_ups(pid)
    time.sleep(seconds)
    t1, c1, r1, w1 = time.monotonic(), cpu_ticks(pid), run_time_ns(pid), wake_ups(pid)
    ran = sum(r1[t] - r0[t] for t in r0.keys() & r1.keys())
    wall = t1 - t0
    return 100.0 * (c1 - c0) / TICKS / wall, 100.0 * ran / 1e9 / wall, (w1 - w0) / wall


Run = collections.namedtuple("Run", "cpu cpu_ns wakes latency stop")


def run_sonoquill(session, user, seconds):
    monitor = Monitor(session)
    events = StreamEvents(session)
    try:
        user.to_front()
        user.move(*PLAY)
        clicked = time.monotonic()
        user.xdotool("click", 1)
        latency = monitor.wait_sound() - clicked
        figures = measure(user.program.pid, monitor.first_sound, seconds)
        user.move(*STOP)
        stopped = time.monotonic()
        user.xdotool("click", 1)
        # The stream is taken away once the device is closed, the last step of a stop.
        stop = events.wait("'remove' on sink-input", stopped) - stopped
        time.sleep(0.3)
    finally:
        events.close()
        monitor.close()
    return Run(*figures, latency, stop)


def run_aplay(session, env, wav, seconds, extra):
    monitor = Monitor(session)
    try:
        started = time.monotonic()
        player = subprocess.Popen(["aplay", "-q", "-D", "default", *extra, wav], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            latency = monitor.wait_sound() - started
            figures = measure(player.pid, monitor.first_sound, seconds)
        finally:
            player.terminate()
            player.wait(timeout=10)
        time.sleep(0.3)
    finally:
        monitor.close()
    return Run(*figures, latency, None)


def wav_bytes(block, repeats):
    """A 16-bit mono WAV file of `block` (raw little-endian samples) repeated."""
    data = block * repeats
    return (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16) + b"data" +
            struct.pack("<I", len(data)) + data)


def spread(values, fmt):
    values = sorted(values)
    return ("median " + fmt + " (min " + fmt + ", max " + fmt + ")") % (
        statistics.median(values), values[0], values[-1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--pairs", type=int, default=11)
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--aplay-args", default="--buffer-time=100000")
    options = parser.parse_args()
    program = os.path.abspath(options.program)
    extra = shlex.split(options.aplay_args)

    with DesktopSession(accessibility=True) as session:
        # aplay writes its own capture through the same kind of route.
        aplay_conf = session.path("aplay-asound.conf")
        with open(aplay_conf, "w") as conf:
            conf.write('pcm.!default {\n  type file\n  slave.pcm { type pulse }\n'
                       '  file "%s"\n  format "raw"\n}\n' % session.path("aplay.raw"))
        aplay_env = dict(session.env, ALSA_CONFIG_PATH=aplay_conf)

        user = User(session, program)
        user.stroke([(INK_LEFT, 200), (120, 40), (260, 180), (380, 60), (INK_RIGHT, 120)])
        user.click(GENERATE)
        # A first loop, not counted: the sound libraries load, and its capture gives the second
        # that aplay plays.
        run_sonoquill(session, user, 1)
        capture = session.read_capture()
        start = len(capture) - len(capture.lstrip(b"\0"))
        start -= start % 2
        block = capture[start:start + 2 * RATE]
        if len(block) != 2 * RATE:
            raise SystemExit("the first loop captured no whole second")
        wav = session.path("second.wav")
        with open(wav, "wb") as f:
            f.write(wav_bytes(block, int(options.seconds) + 4))

        rows = []
        for i in range(options.pairs):
            # The order alternates, so that a drift of the machine falls on both sides alike.
            if i % 2 == 0:
                a = run_aplay(session, aplay_env, wav, options.seconds, extra)
                s = run_sonoquill(session, user, options.seconds)
            else:
                s = run_sonoquill(session, user, options.seconds)
                a = run_aplay(session, aplay_env, wav, options.seconds, extra)
            rows.append((s, a))
            print("pair %2d: Sonoquill %.2f %% (%.2f %%), %.0f wake-ups/s, first sample after "
                  "%.0f ms, stream gone %.0f ms after 停止; aplay %.2f %% (%.2f %%), "
                  "%.0f wake-ups/s, first sample after %.0f ms" % (
                      i + 1, s.cpu, s.cpu_ns, s.wakes, 1000 * s.latency, 1000 * s.stop, a.cpu,
                      a.cpu_ns, a.wakes, 1000 * a.latency), flush=True)
        user.end_with_sigterm()
    report(rows, options)


def report(rows, options):
    print()
    print("%d pairs of %g s; CPU in %% of one core from /proc/PID/stat (%d ticks a second), and "
          "in brackets from the threads' run time in /proc/PID/task/*/schedstat"
          % (len(rows), options.seconds, TICKS))
    for name, side in (("Sonoquill looping", 0), ("aplay " + options.aplay_args, 1)):
        runs = [row[side] for row in rows]
        print("%-36s CPU %s (%s); wake-ups/s %s" % (
            name + ":", spread([r.cpu for r in runs], "%.2f"),
            spread([r.cpu_ns for r in runs], "%.2f"), spread([r.wakes for r in runs], "%.0f")))
    ratios = [s.cpu / a.cpu for s, a in rows if a.cpu > 0]
    ratios_ns = [s.cpu_ns / a.cpu_ns for s, a in rows if a.cpu_ns > 0]
    if ratios:
        ratio = statistics.median(ratios)
        print("ratio Sonoquill / aplay, pair by pair:  %s (%s); target 1.2: %s" % (
            spread(ratios, "%.2f"), spread(ratios_ns, "%.2f"),
            "met" if ratio <= 1.2 else "MISSED"))
    latencies = [1000 * s.latency for s, _ in rows]
    print("from 再生 to the first sample: %s ms; target 150 ms: %s" % (
        spread(latencies, "%.0f"), "met" if statistics.median(latencies) <= 150 else "MISSED"))
    print("from 停止 to the stream's end: %s ms"
          % spread([1000 * s.stop for s, _ in rows], "%.0f"))
    print("aplay from its start to the first sample: %s ms"
          % spread([1000 * a.latency for _, a in rows], "%.0f"))


if __name__ == "__main__":
    try:
        main()
    except SessionError as failure:
        raise SystemExit("FAIL: %s" % failure)
