#!/usr/bin/env python3
"""The instrument live through real JACK clients: a JACK server with its dummy back end, the
sequencer example client (jack_midiseq) playing four notes into Sonoquill's MIDI input, the
looping block playing beside them, and a recorder taking Sonoquill's output on JACK's own frame
clock. The notes must come out in order, at their pitches, each starting on the first frame of
the period that plays it, and the loop must stay sample-exact around them. When the server then
goes away, the player says so and ends instead of waiting for it.

usage: instrument_live_test.py PLAY_INSTRUMENT JACK_NOTE_RECORDER
"""

import array
import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from jack_session import JackError, JackSession  # noqa: E402
from tone import frequency  # noqa: E402

RATE = 48000
PERIOD = 256
# The sequencer's loop of one second: four notes of 6000 frames, a quarter second apart.
NOTES = [(0, 60), (12000, 64), (24000, 67), (36000, 72)]
NOTE_FRAMES = 6000
RECORD_SECONDS = 8


def loop_value(k):
    return (((k * 2654435761) & 0xFFFFFFFF) >> 16) % 2001 - 1000


def loop_phase(values, at):
    """Where in the loop's block the recording stands at frame `at`, from 64 samples."""
    first = values[at:at + 64]
    phases = [p for p in range(RATE) if loop_value(p) == first[0]
              and [loop_value((p + i) % RATE) for i in range(64)] == first]
    return phases[0] if len(phases) == 1 else None


def analyse(notes, sound, xruns):
    """Each note is judged against the loop's phase found in the quiet before it: the loop must
    be exact there, and what remains once the loop is taken away is the note.

    RtMidi hands a JACK MIDI event over without its frame within the server's cycle, so a note
    starts on the first frame of the period that plays it: of the cycle that carried it, or of
    the next one when the sound client ran before the MIDI client in that cycle."""
    values = [round(x * 32768) for x in sound]
    faults = []
    latencies = []
    judged = 0
    for frame, note in notes:
        if frame < 4000 or frame + NOTE_FRAMES + 4000 > len(values):
            continue
        quiet = frame - 4000
        # A late cycle of the server may have lost anyone's sound: such a stretch says nothing.
        if any(quiet - PERIOD <= x <= frame + NOTE_FRAMES + 3000 + PERIOD for x in xruns):
            continue
        judged += 1
        phase = loop_phase(values, quiet)
        if phase is None:
            faults.append("before note %d (frame %d) the loop is not found" % (note, frame))
            continue
        rest = [values[i] - loop_value((i - quiet + phase) % RATE)
                for i in range(quiet, frame + NOTE_FRAMES + 3000)]
        cycle = frame - frame % PERIOD - quiet
        if any(rest[:cycle]):
            faults.append("before note %d the loop is not exact: %d of %d samples differ"
                          % (note, sum(1 for v in rest[:cycle] if v), cycle))
            continue
        onset = next((i for i in range(cycle, cycle + 8 * PERIOD) if rest[i] != 0), None)
        if onset is None:
            faults.append("note %d sent at frame %d: no sound within 8 periods" % (note, frame))
            continue
        if onset not in (cycle, cycle + PERIOD):
            faults.append("note %d sent at frame %d starts %d frames after its cycle's start"
                          % (note, frame, onset - cycle))
        latencies.append(onset + quiet - frame)
        expected = 440.0 * 2 ** ((note - 69) / 12)
        measured = frequency(rest[onset + 1000:onset + 5000], RATE)
        if abs(measured / expected - 1) > 0.003:
            faults.append("note %d: %.2f Hz, expected %.2f Hz" % (note, measured, expected))
        # After the note and its release, only the loop again, sample for sample.
        after = rest[onset + NOTE_FRAMES + 2 * PERIOD + 1500:]
        if any(after):
            faults.append("after note %d the loop is not exact: %d of %d samples differ"
                          % (note, sum(1 for v in after if v), len(after)))
    if judged < 4:
        faults.append("only %d note-ons could be judged: %s" % (judged, notes))
    print("%d of %d notes judged (the others overlap a late cycle)" % (judged, len(notes)))
    if latencies:
        print("from the note-on's frame to the note's first frame: %d to %d frames (period %d)"
              % (min(latencies), max(latencies), PERIOD))
    return faults


def main():
    play, recorder = (os.path.abspath(p) for p in sys.argv[1:3])
    with tempfile.TemporaryDirectory() as work, JackSession(RATE, PERIOD) as jack:
        player = jack.start([play, "--seconds", "60", "--loop"], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)
        ready = player.stdout.readline().split()
        print("play_instrument:", " ".join(ready))
        if not ready or ready[0] != "ready" or ready[2] != "jack":
            print("FAIL: the instrument is not on JACK: %s" % ready)
            return 1
        for port in ("Sonoquill:out_1", "Sonoquill:out_2", "Sonoquill MIDI:Sonoquill"):
            jack.wait_for_port(port, 10)
        prefix = os.path.join(work, "take")
        record = jack.start([recorder, "recorder", str(RECORD_SECONDS), prefix])
        jack.wait_for_port("recorder:midi_in", 10)
        sequence = []
        for frame, note in NOTES:
            sequence += [str(frame), str(note), str(NOTE_FRAMES)]
        jack.start(["jack_midiseq", "sequencer", str(RATE)] + sequence)
        jack.wait_for_port("sequencer:out", 10)
        jack.connect("Sonoquill:out_1", "recorder:audio_in")
        jack.connect("sequencer:out", "Sonoquill MIDI:Sonoquill")
        jack.connect("sequencer:out", "recorder:midi_in")
        if record.wait(RECORD_SECONDS + 60) != 0:
            print("FAIL: the recorder did not record %d s" % RECORD_SECONDS)
            return 1
        with open(prefix + ".notes") as f:
            notes = [tuple(int(x) for x in line.split()) for line in f if line.strip()]
        sound = array.array("f")
        with open(prefix + ".f32", "rb") as f:
            sound.frombytes(f.read())
        with open(prefix + ".xruns") as f:
            xruns = [int(line) for line in f if line.strip()]
        print("the server ran %d cycles late while it recorded" % len(xruns))
        # The sequencer loops from before the recording starts: any note may come first, and
        # each note sent a step after another is the next of the loop (a late cycle of the
        # server may drop a note-on).
        order = [n for _, n in NOTES]
        step = NOTES[1][0] - NOTES[0][0]
        for (f0, n0), (f1, n1) in zip(notes, notes[1:]):
            if f1 - f0 == step and order[(order.index(n0) + 1) % 4] != n1:
                print("FAIL: the note-ons came in another order: %s" % notes)
                return 1
        faults = analyse(notes, sound, xruns)
        # The server goes away while the loop plays: the player says so and ends, nothing hangs.
        jack.server.terminate()
        try:
            player.wait(20)
            said = player.stderr.read()
            if player.returncode != 1 or "the JACK server went away" not in said:
                faults.append("with the server gone the player ended with %s: %r"
                              % (player.returncode, said))
        except subprocess.TimeoutExpired:
            faults.append("with the server gone the player hung")
    for fault in faults:
        print("FAIL: " + fault)
    if not faults:
        print("PASS: the notes in order and at pitch, the loop exact beside them")
    return 1 if faults else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except JackError as failure:
        print("FAIL: " + str(failure))
        sys.exit(1)
