#!/usr/bin/env python3
"""The instrument on a JACK route beside fluidsynth on the same route: a private JACK server with
its dummy back end at 48000 Hz in periods of 256 frames, and the same notes from jack_midiseq.

- Latency, in JACK's own frames: from the frame at which jack_midiseq sends a note-on to the first
  frame of that note at the synthesizer's output port, both taken by jack_note_recorder.
- Cost: the processor time of the synthesizer's process while 16 notes sound, per second.

Each round runs both, in alternating order; the figures are the medians over the rounds.

usage: instrument_live_bench.py PLAY_INSTRUMENT JACK_NOTE_RECORDER [--rounds N]
"""

import argparse
import array
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from jack_session import JackSession  # noqa: E402
from playback_cost_bench import TICKS, cpu_ticks  # noqa: E402

RATE = 48000
PERIOD = 256
SOUND_FONT = "/usr/share/sounds/sf2/TimGM6mb.sf2"
ORGAN = os.path.join(tempfile.gettempdir(), "sonoquill-bench-organ.txt")


def synthesizers(play):
    """How to start each synthesizer, its MIDI input and its left output."""
    return {
        "sonoquill": ([play, "--seconds", "60", "--wave", "saw", "--position", "1.5"],
                      "Sonoquill MIDI:Sonoquill", "Sonoquill:out_1"),
        # Reverb and chorus off; no shell; nothing connected by itself; an organ, which holds
        # its notes as the drawn cycles do.
        "fluidsynth": (["fluidsynth", "-a", "jack", "-m", "jack", "-i", "-s", "-R", "0", "-C", "0",
                        "-o", "midi.autoconnect=0", "-o", "audio.jack.autoconnect=0",
                        "-o", "synth.sample-rate=%d" % RATE, "-f", ORGAN, SOUND_FONT],
                       "fluidsynth-midi:midi_00", "fluidsynth-midi:left"),
    }


def server_name():
    """A server name of its own for each session: a server that has just ended may still hold
    its name for a moment."""
    server_name.count = getattr(server_name, "count", 0) + 1
    return "sonoquill-bench-%d-%d" % (os.getpid(), server_name.count)


def cpu_seconds(pid):
    return cpu_ticks(pid) / TICKS


def start(jack, command, midi, out):
    process = jack.start(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         stdin=subprocess.DEVNULL)
    jack.wait_for_port(midi, 20)
    jack.wait_for_port(out, 20)
    return process


def latency(name, command, midi, out, recorder, work):
    """Median frames from a note-on's frame to its first sound, over the notes of 6 s."""
    with JackSession(RATE, PERIOD, name=server_name()) as jack:
        start(jack, command, midi, out)
        prefix = os.path.join(work, name)
        record = jack.start([recorder, "recorder", "6", prefix], stdout=subprocess.DEVNULL)
        jack.wait_for_port("recorder:midi_in", 10)
        jack.start(["jack_midiseq", "sequencer", str(RATE // 2), "0", "60", "6000"])
        jack.wait_for_port("sequencer:out", 10)
        jack.connect(out, "recorder:audio_in")
        jack.connect("sequencer:out", midi)
        jack.connect("sequencer:out", "recorder:midi_in")
        record.wait(70)
        with open(prefix + ".notes") as f:
            notes = [int(line.split()[0]) for line in f if line.strip()]
        with open(prefix + ".xruns") as f:
            xruns = [int(line) for line in f if line.strip()]
        sound = array.array("f")
        with open(prefix + ".f32", "rb") as f:
            sound.frombytes(f.read())
    delays = []
    for frame in notes:
        begin = frame - frame % PERIOD
        if any(begin - PERIOD <= x <= begin + 8 * PERIOD for x in xruns) or begin < 4000:
            continue
        if any(sound[begin - 2000:begin]):  # the last note's tail: not a clean start
            continue
        onset = next((i for i in range(begin, min(begin + 16 * PERIOD, len(sound)))
                      if sound[i] != 0.0), None)
        if onset is not None:
            delays.append(onset - frame)
    return statistics.median(delays) if delays else None


def cost(name, command, midi, out):
    """Processor seconds per second while 16 notes sound (a chord held for the whole loop)."""
    with JackSession(RATE, PERIOD, name=server_name()) as jack:
        process = start(jack, command, midi, out)
        # The chord starts 3 s into the sequencer's loop, once it is connected, and holds.
        chord = []
        for k in range(16):
            chord += [str(RATE * 3), str(48 + 2 * k), str(RATE * 30)]
        jack.start(["jack_midiseq", "sequencer", str(RATE * 40)] + chord)
        jack.wait_for_port("sequencer:out", 10)
        jack.connect("sequencer:out", midi)
        time.sleep(5)
        c0, t0 = cpu_seconds(process.pid), time.monotonic()
        time.sleep(10)
        c1, t1 = cpu_seconds(process.pid), time.monotonic()
    return (c1 - c0) / (t1 - t0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("play_instrument")
    parser.add_argument("recorder")
    parser.add_argument("--rounds", type=int, default=3)
    options = parser.parse_args()
    with open(ORGAN, "w") as f:
        f.write("prog 0 19\n")  # church organ on channel 1
    synths = synthesizers(os.path.abspath(options.play_instrument))
    recorder = os.path.abspath(options.recorder)
    latencies = {name: [] for name in synths}
    costs = {name: [] for name in synths}
    with tempfile.TemporaryDirectory() as work:
        for round_ in range(options.rounds):
            order = list(synths) if round_ % 2 == 0 else list(reversed(list(synths)))
            for name in order:
                command, midi, out = synths[name]
                value = latency(name, command, midi, out, recorder, work)
                if value is not None:
                    latencies[name].append(value)
                costs[name].append(cost(name, command, midi, out))
            print("round %d: latency %s frames; cost %s %% of a core" % (
                round_ + 1, {n: v[-1] if v else None for n, v in latencies.items()},
                {n: round(100 * v[-1], 2) for n, v in costs.items()}), flush=True)
    print("JACK at %d Hz, periods of %d frames (%.1f ms)" % (RATE, PERIOD, 1000 * PERIOD / RATE))
    for name in synths:
        lat = statistics.median(latencies[name]) if latencies[name] else float("nan")
        print("%-10s latency median %6.0f frames (%.1f ms); 16 voices cost %.2f %% of a core" % (
            name, lat, 1000 * lat / RATE, 100 * statistics.median(costs[name])))
    s, f = statistics.median(costs["sonoquill"]), statistics.median(costs["fluidsynth"])
    print("cost ratio sonoquill / fluidsynth: %.2f" % (s / f if f else float("nan")))


if __name__ == "__main__":
    main()
