#!/usr/bin/env python3
"""The real program as a native Wayland client, under a headless Weston of its own
(weston_session.py).

On Wayland the program draws its windows' title bars itself, and Qt's own title bar would offer
a maximise button; both windows therefore wear a title bar of ours instead (system menu,
minimise, close). The program starts with a stereo file, so that both windows show, and the test
checks for each window, "Sonoquill" and "Sonoquill - Rch":

- from its Wayland requests (WAYLAND_DEBUG): it asks for one fixed size, minimum and maximum the
  same; its window geometry is exactly that size from the surface's corner (no decoration of Qt's
  surrounds it); and that size is the window's client area with a title bar above it and a
  one-pixel border round both, so a window without the bar fails; its app id is the name of the
  desktop entry, org.sonoquill.Sonoquill, by which the desktop ties the window to its launcher
  and icon;
- through the accessibility bus: the bar is there, named after its window, with the buttons
  システムメニュー, 最小化 and 閉じる and nothing else.

Then it closes both windows through their bars' 閉じる buttons, pressed as a screen reader
presses them: the right-channel window only hides, and the main window ends the program, which
must exit by itself with code 0 (the program's own way out on Wayland).

usage: wayland_title_bar_test.py PATH/TO/sonoquill
"""
import os
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import accessibility  # noqa: E402
from accessibility import AccessibilityError  # noqa: E402
from weston_session import WestonError, WestonSession, wait_for  # noqa: E402

# The client areas of the two windows, and the border round the frame.
CLIENTS = {"Sonoquill": (742, 498), "Sonoquill - Rch": (742, 431)}
BORDER = 1
BUTTONS = ["システムメニュー", "最小化", "閉じる"]
APP_ID = "org.sonoquill.Sonoquill"


class Failure(Exception):
    pass


def stereo_wav(path, seconds=2, rate=8000):
    frames = seconds * rate
    data = b"".join(struct.pack("<hh", (i * 37) % 20000 - 10000, (i * 53) % 20000 - 10000)
                    for i in range(frames))
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " +
                struct.pack("<IHHIIHH", 16, 1, 2, rate, rate * 4, 4, 16) +
                b"data" + struct.pack("<I", len(data)) + data)


def check_requests(title, state):
    """The window's own requests: one fixed size, no decoration of Qt's, room for our bar."""
    size = state.get("min")
    if size is None or size != state.get("max"):
        raise Failure("%s is not of one fixed size: minimum %s, maximum %s"
                      % (title, size, state.get("max")))
    if state["geometry"] != (0, 0) + size:
        raise Failure("%s's geometry %s is not its own size %s: a decoration of Qt's surrounds "
                      "it" % (title, state["geometry"], size))
    if state.get("app_id") != APP_ID:
        raise Failure("%s's app id is %r, not the desktop entry's %s" % (title, state.get("app_id"),
                                                                       APP_ID))
    width, height = CLIENTS[title]
    bar = size[1] - height - 2 * BORDER
    if size[0] != width + 2 * BORDER or bar < 16:
        raise Failure("%s is %s: not its client area %s under a title bar" % (title, size,
                                                                           (width, height)))
    return size, bar


def check_bar(tree, title):
    """The bar of the window, as a screen reader finds it."""
    window = accessibility.window(tree, title)
    if window is None:
        raise Failure("no window %r on the accessibility bus" % title)
    bars = accessibility.find(window, role="tool bar", name=title)
    if len(bars) != 1:
        raise Failure("%s has %d title bars of ours" % (title, len(bars)))
    buttons = [(b["role"], b["name"], b["actions"]) for b in bars[0]["children"]]
    if buttons != [("push button", name, ["Press"]) for name in BUTTONS]:
        raise Failure("%s's bar offers %s" % (title, buttons))


def main():
    program = os.path.abspath(sys.argv[1])
    with WestonSession() as session:
        stereo = session.path("stereo.wav")
        stereo_wav(stereo)
        app, requests = session.start([program, stereo], wayland_debug=True)
        try:
            def both_windows():
                if app.poll() is not None:
                    raise Failure("the program ended with %d before its windows came up"
                                  % app.returncode)
                tops = requests.toplevels()
                return tops if all("geometry" in tops.get(t, {}) for t in CLIENTS) else None

            toplevels = wait_for("both windows on Wayland", both_windows, 60)
            sizes = {title: check_requests(title, toplevels[title]) for title in CLIENTS}
            tree = accessibility.wait_tree(
                session.env, app.pid,
                lambda tree: tree if all(accessibility.window(tree, t) for t in CLIENTS) else None,
                30, "both windows on the accessibility bus")
            for title in CLIENTS:
                check_bar(tree, title)

            # 閉じる on the right-channel window hides it; the program runs on.
            accessibility.do(session.env, app.pid, "Sonoquill - Rch", "Press", "push button",
                             "閉じる")
            accessibility.wait_tree(
                session.env, app.pid,
                lambda tree: accessibility.window(tree, "Sonoquill - Rch") is None or
                "showing" not in accessibility.window(tree, "Sonoquill - Rch")["states"],
                10, "the right-channel window to hide")
            if app.poll() is not None:
                raise Failure("closing the right-channel window ended the program")

            # 閉じる on the main window ends the program, which exits by itself.
            accessibility.do(session.env, app.pid, "Sonoquill", "Press", "push button", "閉じる")
            try:
                code = wait_for("the program to end", lambda: app.poll() is not None, 15) and \
                    app.returncode
            except WestonError:
                raise Failure("the program did not end after 閉じる on its main window")
            if code != 0:
                raise Failure("the program ended with %d after 閉じる" % code)
        except (Failure, WestonError, AccessibilityError) as failure:
            print("FAIL: %s" % failure, file=sys.stderr)
            print("--- program, last lines ---\n" + requests.text()[-4000:], file=sys.stderr)
            print("--- weston, last lines ---\n" + session.weston_log()[-2000:], file=sys.stderr)
            sys.exit(1)
    for title, (size, bar) in sizes.items():
        print("Wayland: %s is %dx%d with a title bar of ours %d pixels high and no decoration "
              "of Qt's" % (title, size[0], size[1], bar))
    print("Wayland: both windows closed through their bars; the program ended with 0")


if __name__ == "__main__":
    main()
