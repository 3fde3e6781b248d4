#!/usr/bin/env python3
"""Where the right-channel window shows, under a real window manager (openbox) on a private X
server of the given size, at the given scale (QT_SCALE_FACTOR).

The program starts in mono; the user chooses ステレオ, which shows the right-channel window for
the first time; then closes it with the window manager and shows it again with the main window's
popup item "Rch". Each time the window's frame (its client area with the frame extents the
window manager gives) must lie whole on the screen, the window must be the active one and on top
of the stacking order, and, where the screen has room for it beside, below, left of or above the
main window's frame, it must not cover the main window. A window wider or higher than the screen
keeps its top-left corner on it.

usage: right_window_placement_test.py PATH/TO/sonoquill WIDTHxHEIGHT SCALE [--shot PNG]
"""
import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import DesktopSession, SessionError, wait_for  # noqa: E402
from user_flows import STEREO, FlowFailure, User  # noqa: E402

RIGHT_TITLE = "Sonoquill - Rch"
# The main window's popup item "Rch", counted from the top without the separators.
MENU_RCH = 6


class Failure(Exception):
    pass


def client(user, window):
    """The window's client area on the screen: (x, y, width, height)."""
    info = subprocess.run(["xwininfo", "-id", str(window)], env=user.session.env,
                          capture_output=True, text=True).stdout
    values = {}
    for line in info.splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    return tuple(int(values[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y",
                                          "Width", "Height"))


def frame(user, window):
    """The window's frame on the screen: (left, top, right, bottom), right and bottom outside."""
    x, y, w, h = client(user, window)
    extents = user.xprop(window, "_NET_FRAME_EXTENTS").partition("=")[2]
    left, right, top, bottom = (int(v) for v in extents.split(",")) if extents else (0, 0, 0, 0)
    return (x - left, y - top, x + w + right, y + h + bottom)


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def top_of_stack(user):
    stacking = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"],
                              env=user.session.env, capture_output=True, text=True).stdout
    ids = stacking.partition("#")[2].replace(",", " ").split()
    return int(ids[-1], 16) if ids else None


def check_shown(user, right, screen, what):
    main_frame, right_frame = frame(user, user.main), frame(user, right)
    width, height = screen
    # A window larger than the screen keeps its top-left corner on it.
    def whole(start, end, length):
        return start >= 0 and (end <= length or (end - start > length and start < length))
    if not (whole(right_frame[0], right_frame[2], width) and
            whole(right_frame[1], right_frame[3], height)):
        raise Failure("%s: the right-channel window's frame %s runs off the %dx%d screen"
                      % (what, right_frame, width, height))
    size = (right_frame[2] - right_frame[0], right_frame[3] - right_frame[1])
    room = [(main_frame[2], main_frame[1]), (main_frame[0], main_frame[3]),
            (main_frame[0] - size[0], main_frame[1]), (main_frame[0], main_frame[1] - size[1])]
    fits = any(x >= 0 and y >= 0 and x + size[0] <= width and y + size[1] <= height
               for x, y in room)
    if fits and overlap(main_frame, right_frame):
        raise Failure("%s: the right-channel window %s covers the main window %s although the "
                      "screen has room beside it" % (what, right_frame, main_frame))
    active = wait_for("a window to be active", lambda: user.xdotool("getactivewindow").strip(),
                      10)
    if int(active) != int(right) or top_of_stack(user) != int(right):
        raise Failure("%s: the right-channel window is not in front (active %s, top %s, "
                      "the window %s)" % (what, active, top_of_stack(user), right))
    return main_frame, right_frame


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("screen")
    parser.add_argument("scale")
    parser.add_argument("--shot", help="a screenshot of the screen after the second showing")
    args = parser.parse_args()
    width, height = (int(v) for v in args.screen.split("x"))
    os.environ["QT_SCALE_FACTOR"] = args.scale
    with DesktopSession(sound=False, accessibility=True,
                        screen="%dx%dx24" % (width, height)) as session:
        session.spawn(["openbox", "--sm-disable"], log="openbox.log")
        wait_for("openbox to manage the screen", lambda: "window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=session.env,
            capture_output=True, text=True).stdout, 20)
        try:
            user = User(session, os.path.abspath(args.program))
            # The user's places are in the client area's own pixels, which the scale enlarges.
            user.left, user.top = client(user, user.main)[:2]
            scale = float(args.scale)
            before = user.visible_windows()
            user.click((round(STEREO[0] * scale), round(STEREO[1] * scale)))
            right = user.wait_new_window(before, "the right-channel window")
            time.sleep(0.5)
            first = check_shown(user, right, (width, height), "chosen ステレオ")

            # Closed as a user closes it, through the window manager (openbox binds Alt+F4).
            # A key pressed while openbox is still taking the window's activation may go to no
            # one on a busy machine: pressed again, as a user would.
            for attempt in range(3):
                user.xdotool("windowactivate", "--sync", right)
                user.keys("alt+F4")
                try:
                    wait_for("the right-channel window to hide",
                             lambda: right not in user.visible_windows(), 5)
                    break
                except SessionError:
                    if attempt == 2:
                        raise
            user.xdotool("windowactivate", "--sync", user.main)
            user.menu(MENU_RCH)
            wait_for("the right-channel window again", lambda: right in user.visible_windows(),
                     10)
            time.sleep(0.5)
            second = check_shown(user, right, (width, height), "the item Rch")
            if args.shot:
                subprocess.run(["import", "-window", "root", args.shot], env=session.env)
        except (Failure, FlowFailure, SessionError) as failure:
            if args.shot:
                subprocess.run(["import", "-window", "root", args.shot], env=session.env)
            print("FAIL: %s" % failure, file=sys.stderr)
            sys.exit(1)
    for what, (main_frame, right_frame) in (("first", first), ("again", second)):
        print("%s at scale %s, shown %s: main window %s, right-channel window %s" %
              (args.screen, args.scale, what, main_frame, right_frame))


if __name__ == "__main__":
    main()
