#!/usr/bin/env python3
"""Checks that every include under src/ runs one way through the layers.

A file may include headers of its own folder and of the folders below it, in this order from
the bottom:

    platform/gdi, platform/ui, platform/audio and platform/os, state, editor, app,
    the command folders synth/, playback/ and wavefile/, desktop

The command folders are peers: none includes another. Within them, only the *_commands.cpp
files are handlers (members of the main window, which include its header); every other file
is an algorithm over pictures, spans and numbers, and includes nothing but pictures
(platform/gdi), the sound records (platform/audio/wave_format.h, sample_vector.h) and
algorithms of its own folder. Qt and PortAudio headers appear in desktop/ alone.

    include_order_test.py [SRC]      exits 1 and names every include against the order
"""
import pathlib
import re
import sys

LAYERS = [
    ("platform/gdi", 0),
    ("platform/ui", 1),
    ("platform/audio", 2),
    ("platform/os", 2),
    ("state", 3),
    ("render", 3),
    ("editor", 4),
    ("app", 5),
    ("synth", 6),
    ("playback", 6),
    ("wavefile", 6),
    ("desktop", 7),
]
COMMAND_FOLDERS = {"synth", "playback", "wavefile", "render"}
ALGORITHM_MAY_INCLUDE = (
    "platform/gdi/", "platform/audio/wave_format.h", "platform/audio/sample_vector.h")
FRONT_END_ONLY = re.compile(r"^(Q[A-Za-z]*|qdrawutil\.h|portaudio\.h|alsa/.*)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(relative):
    """The layer folder a path under src/ belongs to: the longest listed prefix."""
    best = None
    for folder, _ in LAYERS:
        if relative == folder or relative.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def rank(folder):
    return dict(LAYERS)[folder]


def is_algorithm(relative):
    folder = folder_of(relative)
    return folder in COMMAND_FOLDERS and not relative.endswith("_commands.cpp")


def check(src):
    faults = []
    files = sorted(p for p in src.rglob("*") if p.suffix in (".h", ".cpp"))
    for path in files:
        relative = path.relative_to(src).as_posix()
        own = folder_of(relative)
        if own is None:
            faults.append(f"{relative}: lies in no layer folder")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            quote, target = match.groups()
            where = f"{relative}:{number}: includes {target}"
            if quote == "<":
                if FRONT_END_ONLY.match(target) and own != "desktop":
                    faults.append(f"{where}: a front-end header below desktop/")
                continue
            theirs = folder_of(target)
            if theirs is None:
                faults.append(f"{where}: a header outside the layer folders")
            elif rank(theirs) > rank(own):
                faults.append(f"{where}: {theirs}/ comes after {own}/ in the layer order")
            elif rank(theirs) == rank(own) and theirs != own:
                faults.append(f"{where}: {theirs}/ and {own}/ are peers")
            elif is_algorithm(relative) and not (
                target.startswith(ALGORITHM_MAY_INCLUDE)
                or (theirs == own and is_algorithm(target))
            ):
                faults.append(f"{where}: an algorithm includes no form or state")
    return faults


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parents[2] / "src")
    faults = check(src)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layer order")
        return 1
    print("every include runs one way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
