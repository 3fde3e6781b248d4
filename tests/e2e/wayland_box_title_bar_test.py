#!/usr/bin/env python3
"""A message box of the real program on Wayland, under a headless Weston of its own
(weston_session.py), wears the windows' title bar of ours, not Qt's: Qt's offers a maximise
button on a box of fixed size and draws its title small at any scale.

The box is the one a second start shows ("すでに起動しています。"), at scale 2. The test checks
from the second program's Wayland requests that the box asks for one fixed size with its window
geometry exactly that size (no decoration of Qt's round it), and through the accessibility bus
that its bar, named after the box's title, offers システムメニュー and 閉じる and nothing else;
then it presses 閉じる, and the second start must end with 0.

usage: wayland_box_title_bar_test.py PATH/TO/sonoquill
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import accessibility  # noqa: E402
from accessibility import AccessibilityError  # noqa: E402
from weston_session import WestonError, WestonSession, wait_for  # noqa: E402

TITLE = "Sonoquill"
BUTTONS = ["システムメニュー", "閉じる"]


class Failure(Exception):
    pass


def main():
    program = os.path.abspath(sys.argv[1])
    with WestonSession() as session:
        session.env["QT_SCALE_FACTOR"] = "2"
        first, _ = session.start([program])
        accessibility.wait_tree(session.env, first.pid,
                                lambda tree: accessibility.window(tree, TITLE), 60,
                                "the first start's main window")
        second, requests = session.start([program], wayland_debug=True)
        try:
            box = wait_for("the second start's box on Wayland",
                           lambda: requests.toplevels().get(TITLE, {}).get("geometry"), 60)
            state = requests.toplevels()[TITLE]
            if state.get("min") is None or state.get("min") != state.get("max"):
                raise Failure("the box is not of one fixed size: minimum %s, maximum %s"
                              % (state.get("min"), state.get("max")))
            if box != (0, 0) + state["min"]:
                raise Failure("the box's geometry %s is not its own size %s: a decoration of "
                              "Qt's surrounds it" % (box, state["min"]))
            tree = accessibility.wait_tree(
                session.env, second.pid,
                lambda tree: tree if accessibility.window(tree, TITLE) else None, 30,
                "the box on the accessibility bus")
            bars = accessibility.find(accessibility.window(tree, TITLE), role="tool bar",
                                      name=TITLE)
            if len(bars) != 1:
                raise Failure("the box has %d title bars of ours" % len(bars))
            offered = [(b["role"], b["name"]) for b in bars[0]["children"]]
            if offered != [("push button", name) for name in BUTTONS]:
                raise Failure("the box's bar offers %s" % offered)
            accessibility.do(session.env, second.pid, TITLE, "Press", "push button", "閉じる")
            try:
                wait_for("the second start to end", lambda: second.poll() is not None, 15)
            except WestonError:
                raise Failure("the second start did not end after 閉じる on its box")
            if second.returncode != 0:
                raise Failure("the second start ended with %d" % second.returncode)
        except (Failure, WestonError, AccessibilityError) as failure:
            print("FAIL: %s" % failure, file=sys.stderr)
            print("--- second start, last lines ---\n" + requests.text()[-3000:], file=sys.stderr)
            sys.exit(1)
    print("Wayland: the box is %dx%d in a frame of ours with %s; 閉じる ended the second start "
          "with 0" % (state["min"] + (" and ".join(BUTTONS),)))


if __name__ == "__main__":
    main()
