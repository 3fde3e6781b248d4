#!/usr/bin/env python3
"""Checks that every include under src/ runs one way through the layers, and that no files
include one another in a circle.

The layers, from the bottom; folders on one line are peers, and none includes another:

    platform/gdi
    platform/ui
    platform/audio, platform/os
    synth, render, wavefile, midifile  algorithms
    picturefile, wavetablefile, instrument  algorithms
    sound                              the output stream and the MIDI input
    words                              the choice of language and the catalogue
    state
    editor
    commands
    app, cli
    desktop

A file may include headers of its own folder and of the layers below its own. Algorithms take
plain inputs: besides algorithms of their own folder and of the algorithm layers below, they
include nothing but pictures (platform/gdi), the sound records (platform/audio/wave_format.h,
sample_vector.h, interleaved.h), the source that the output stream pulls and the sink the MIDI
input feeds (source.h, instrument_host.h): no form, no control, no state. Qt headers appear in desktop/ alone; the sound libraries' headers
(PortAudio, ALSA, JACK, RtMidi) in sound/ and desktop/. A project header written with angle
brackets is checked like one in quotes.

A header and its source file are one unit; when units include one another, directly or through
others, they call one another in a circle, and the circle is named.

    include_order.py [SRC]      exits 1 and names every include against the order
"""
import pathlib
import re
import sys

TIERS = [
    ["platform/gdi"],
    ["platform/ui"],
    ["platform/audio", "platform/os"],
    ["synth", "render", "wavefile", "midifile"],
    ["picturefile", "wavetablefile", "instrument"],
    ["sound"],
    ["words"],
    ["state"],
    ["editor"],
    ["commands"],
    ["app", "cli"],
    ["desktop"],
]
RANK = {folder: rank for rank, folders in enumerate(TIERS) for folder in folders}
ALGORITHMS = {
    "synth", "render", "wavefile", "midifile", "picturefile", "wavetablefile", "instrument"
}
ALGORITHM_MAY_INCLUDE = (
    "platform/gdi/",
    "platform/audio/wave_format.h",
    "platform/audio/sample_vector.h",
    "platform/audio/interleaved.h",
    "platform/audio/source.h",
    "platform/audio/instrument_host.h",
)
FRONT_END_ONLY = re.compile(r"^(Q[A-Za-z]*|qdrawutil\.h)$")
SOUND_ONLY = re.compile(r"^(portaudio\.h|pa_[a-z_]*\.h|alsa/.*|jack/.*|rtmidi/.*)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(relative):
    """The layer folder a path under src/ belongs to: the longest listed prefix."""
    best = None
    for folder in RANK:
        if relative == folder or relative.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def unit_of(relative):
    """A header and its source file are one unit."""
    return relative.rsplit(".", 1)[0]


def order_faults(relative, own, target):
    """What is wrong with `relative` (in folder `own`) including the project header `target`."""
    theirs = folder_of(target)
    if theirs is None:
        return [f"a header outside the layer folders"]
    if RANK[theirs] > RANK[own]:
        return [f"{theirs}/ comes after {own}/ in the layer order"]
    if RANK[theirs] == RANK[own] and theirs != own:
        return [f"{theirs}/ and {own}/ are peers"]
    if own in ALGORITHMS and not (theirs in ALGORITHMS or target.startswith(ALGORITHM_MAY_INCLUDE)):
        return ["an algorithm includes no form, control or state"]
    return []


def circles(edges):
    """The groups of units that include one another (strongly connected, more than one)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(unit):
        index[unit] = low[unit] = len(index)
        stack.append(unit)
        on_stack.add(unit)
        for other in sorted(edges.get(unit, ())):
            if other not in index:
                visit(other)
                low[unit] = min(low[unit], low[other])
            elif other in on_stack:
                low[unit] = min(low[unit], index[other])
        if low[unit] == index[unit]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == unit:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    for unit in sorted(edges):
        if unit not in index:
            visit(unit)
    return found


def check(src):
    faults = []
    edges = {}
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
            if quote == "<" and not (src / target).is_file():
                if FRONT_END_ONLY.match(target) and own != "desktop":
                    faults.append(f"{where}: a front-end header below desktop/")
                if SOUND_ONLY.match(target) and own not in ("sound", "desktop"):
                    faults.append(f"{where}: a sound library's header outside sound/")
                continue
            faults.extend(f"{where}: {fault}" for fault in order_faults(relative, own, target))
            if unit_of(target) != unit_of(relative):
                edges.setdefault(unit_of(relative), set()).add(unit_of(target))
    for group in circles(edges):
        faults.append(f"{', '.join(group)}: include one another in a circle")
    return faults


def main():
    default = pathlib.Path(__file__).parents[2] / "src"
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else default)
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
