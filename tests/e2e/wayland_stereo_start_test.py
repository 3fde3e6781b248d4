#!/usr/bin/env python3
"""Many starts with a stereo file on the command line, under a headless Weston
(weston_session.py): each must reach the end of its Open and show it.

A start opens the file before the compositor has shown either window, shows the right-channel
window in the middle of the Open, and draws both windows' pictures (決定). For each start the
test checks the end state two ways:

- through the accessibility bus, from the widgets themselves: the log ends with "データ処理中...",
  "完了！" and an empty line, and its view is scrolled to that end, and the status bar names the
  file's format; a program that stops answering there has stalled in the command;
- on the screen, from Weston's own screenshot: the part of the main window that no other window
  covers is the same, pixel for pixel, in every start, so a start whose last repaint never
  reached the screen stands out. The output is large, so that the windows, which Weston places
  at random, seldom cover one another.

usage: wayland_stereo_start_test.py PATH/TO/sonoquill [--starts N] [--evidence FOLDER]
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import accessibility  # noqa: E402
from accessibility import AccessibilityError  # noqa: E402
from wayland_title_bar_test import BORDER, stereo_wav  # noqa: E402
from weston_session import WestonError, WestonSession, wait_for  # noqa: E402

MAIN = "Sonoquill"
CLIENT = (742, 498)
END = ["データ処理中...", "完了！", ""]
FORMAT = "16bit 8000Hz ステレオ"


class Failure(Exception):
    pass


def log_state(tree):
    """(lines of the log, its scroll bar's [value, minimum, maximum]) in the main window."""
    main = accessibility.window(tree, MAIN)
    logs = accessibility.find(main, role="text", name="ログ") if main else []
    if len(logs) != 1:
        return None, None
    # The vertical scroll bar is the one that shows: the log never scrolls sideways.
    bars = [n for n in accessibility.find(logs[0], role="scroll bar") if "showing" in n["states"]]
    return logs[0]["text"].split("\n"), bars[0]["value"] if bars else None


def client_area(session, png):
    """The main window's client area on the output: (rows of RGB bytes, and for each row the
    runs of columns (start, end) that no window above it covers)."""
    windows = session.windows()
    titles = [title for title, _ in windows]
    if MAIN not in titles:
        raise Failure("the main window is not on the output: %s" % windows)
    top = titles.index(MAIN)
    x0, y0, x1, y1 = windows[top][1]
    bar = (y1 - y0) - CLIENT[1] - 2 * BORDER
    left, upper = x0 + BORDER, y0 + BORDER + bar
    width, height = CLIENT
    data = subprocess.run(["convert", png, "-crop", "%dx%d+%d+%d" % (width, height, left, upper),
                           "+repage", "-depth", "8", "rgb:-"], capture_output=True,
                          check=True).stdout
    if len(data) != width * height * 3:
        raise Failure("the main window is not wholly on the output: %s" % windows)
    rows = [data[r * width * 3:(r + 1) * width * 3] for r in range(height)]
    runs = []
    for r in range(height):
        y = upper + r
        covering = sorted((max(bx0 - left, 0), min(bx1 - left, width))
                          for _, (bx0, by0, bx1, by1) in windows[:top]
                          if by0 <= y < by1 and bx0 - left < width and bx1 - left > 0)
        free, x = [], 0
        for a, b in covering:
            if a > x:
                free.append((x, a))
            x = max(x, b)
        if x < width:
            free.append((x, width))
        runs.append(free)
    return rows, runs


class Screen:
    """The main window's client area as the starts showed it, each pixel as first seen where no
    other window covered it."""

    def __init__(self):
        self.rows = [bytearray(CLIENT[0] * 3) for _ in range(CLIENT[1])]
        self.seen = [bytearray(CLIENT[0]) for _ in range(CLIENT[1])]

    def first_difference(self, rows, runs):
        """The first row where this start shows other pixels than earlier starts did; and how
        many pixels could be compared."""
        compared = 0
        for r, (row, free) in enumerate(zip(rows, runs)):
            seen, known = self.seen[r], self.rows[r]
            for a, b in free:
                for x in range(a, b):
                    if seen[x]:
                        compared += 1
                        if known[x * 3:x * 3 + 3] != row[x * 3:x * 3 + 3]:
                            return r, compared
        return None, compared

    def record(self, rows, runs):
        for r, (row, free) in enumerate(zip(rows, runs)):
            for a, b in free:
                self.rows[r][a * 3:b * 3] = row[a * 3:b * 3]
                self.seen[r][a:b] = b"\x01" * (b - a)


def settled_client_area(session, index):
    """The main window's client area once two screenshots in a row agree: what the program
    painted last has reached the screen."""
    deadline = time.monotonic() + 10
    shot = session.path("start-%d.png" % index)
    session.screenshot(shot)
    before = client_area(session, shot)
    while True:
        session.screenshot(shot)
        now = client_area(session, shot)
        if now == before:
            return shot, now
        if time.monotonic() > deadline:
            raise Failure("the screen did not settle within 10 s")
        before = now


def one_start(session, program, wav, screen, index, evidence):
    app, requests = session.start([program, wav])
    try:
        def ended(tree):
            lines, _ = log_state(tree)
            return tree if lines is not None and lines[-3:] == END else None
        try:
            tree = accessibility.wait_tree(session.env, app.pid, ended, 20, "the end of the Open")
        except AccessibilityError as failure:
            # Did the command stall, or did its end never reach the log?
            try:
                lines, _ = log_state(accessibility.read_tree(session.env, app.pid, timeout=10))
            except AccessibilityError as silent:
                raise Failure("the program stopped answering in the middle of the Open: %s"
                              % silent)
            raise Failure("the log ends %s: the Open never finished (%s)"
                          % (lines[-3:] if lines else lines, failure))
        lines, scroll = log_state(tree)
        if scroll is None or scroll[0] != scroll[2]:
            raise Failure("the log is not scrolled to its last line: scroll bar at %s" % scroll)
        panels = [p["name"] for p in accessibility.find(accessibility.window(tree, MAIN),
                                                       role="status bar")[0]["children"]]
        if panels[2:] != [FORMAT]:
            raise Failure("the status bar says %s, not the file's format" % panels)
        # The end reached the widgets; now the screen.
        shot, (rows, runs) = settled_client_area(session, index)
        row, compared = screen.first_difference(rows, runs)
        if row is not None:
            if evidence:
                os.makedirs(evidence, exist_ok=True)
                shutil.copy(shot, os.path.join(evidence, "stereo-start-%d.png" % (index + 1)))
            raise Failure("the main window on the screen differs from the earlier starts' from "
                          "row %d of its client area on" % row)
        screen.record(rows, runs)
        return compared
    finally:
        app.kill()
        app.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--starts", type=int, default=12)
    parser.add_argument("--evidence", help="folder for the screenshot of a failed start")
    options = parser.parse_args()
    program = os.path.abspath(options.program)
    screen = Screen()
    compared = []
    with WestonSession(width=2400, height=1600) as session:
        # A folder with a long name, so that the log wraps the file's line.
        folder = session.path("a-folder-with-a-long-name-for-the-log")
        os.makedirs(folder)
        wav = os.path.join(folder, "stereo-take.wav")
        stereo_wav(wav)
        for index in range(options.starts):
            try:
                compared.append(one_start(session, program, wav, screen, index,
                                          options.evidence))
            except (Failure, WestonError, AccessibilityError) as failure:
                print("FAIL start %d of %d: %s" % (index + 1, options.starts, failure),
                      file=sys.stderr)
                sys.exit(1)
    if sum(1 for c in compared if c) < 2:
        print("FAIL: the windows covered the main window in almost every start; nothing to "
              "compare", file=sys.stderr)
        sys.exit(1)
    print("%d stereo starts under Weston: each log ended with 完了！ in view, and the main "
          "window showed the same on the screen each time (%d pixels compared in all)"
          % (options.starts, sum(compared)))


if __name__ == "__main__":
    main()
