#!/usr/bin/env python3
"""The instrument through the default device, captured by ALSA's file plug-in in front of a
private PulseAudio null sink (desktop_session.py): notes posted for given frames of the stream
must start exactly on those frames, at their pitch, and end in silence.

usage: instrument_capture_test.py PLAY_INSTRUMENT
"""

import array
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import DesktopSession, SessionError  # noqa: E402
from tone import frequency  # noqa: E402

RATE = 48000  # the stream's rate when the instrument opens it on the default device
NOTES = [(12000, 69, 12000), (36000, 76, 12000)]  # (frame, note, frames)


def main():
    play = os.path.abspath(sys.argv[1])
    args = [play, "--seconds", "2"]
    for frame, note, frames in NOTES:
        args += ["--note", "%d:%d:%d" % (frame, note, frames)]
    with DesktopSession(display=False) as session:
        run = subprocess.run(args, env=session.env, capture_output=True, text=True, timeout=60)
        print(run.stdout.strip())
        if run.returncode != 0:
            print("FAIL: play_instrument ended with %d: %s" % (run.returncode, run.stderr))
            return 1
        samples = array.array("h")
        samples.frombytes(session.read_capture())
    left = samples[0::2]
    faults = []
    if len(left) < NOTES[-1][0] + NOTES[-1][2] + 4000:
        return print("FAIL: only %d frames captured" % len(left)) or 1
    # The stream's frames land in the capture from its first: a note due at frame F sounds from
    # frame F on, and not one frame before.
    for frame, note, frames in NOTES:
        if any(left[frame - 2000:frame]):
            faults.append("note %d: sound before its frame %d" % (note, frame))
        if left[frame] == 0:
            faults.append("note %d: silent on its frame %d (first sound at %s)" % (
                note, frame, next((i for i in range(frame, frame + 4000) if left[i]), None)))
        expected = 440.0 * 2 ** ((note - 69) / 12)
        measured = frequency(left[frame + 1000:frame + 9000], RATE)
        if abs(measured / expected - 1) > 0.003:
            faults.append("note %d: %.2f Hz, expected %.2f Hz" % (note, measured, expected))
        # 30 ms of release, then silence.
        after = left[frame + frames + RATE * 35 // 1000:frame + frames + RATE * 100 // 1000]
        if any(after):
            faults.append("note %d: still sounding 35 ms after its release" % note)
    for fault in faults:
        print("FAIL: " + fault)
    if not faults:
        print("PASS: every note on its frame, at pitch, and silent after its release")
    return 1 if faults else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except SessionError as failure:
        print("FAIL: " + str(failure))
        sys.exit(1)
