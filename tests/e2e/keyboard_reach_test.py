#!/usr/bin/env python3
"""Both windows without a mouse, as a screen reader user meets them: the real program on a
private X server with accessibility switched on (desktop_session.py, accessibility.py), driven
with xdotool's keys only.

- Shift+F10 in the main window and the menu key in the right-channel window open the popup menu
  at the middle of the focused control, wherever the pointer is; the open menu is on the
  accessibility bus, a popup menu whose items carry their names and enabled states, the first
  enabled one focused ("画像の読み込み..." and "Rch" among them); Escape closes it.
- Tab reaches the thumbnail list; Down, End, Up and Home choose thumbnails as a click does (the
  list's selected and focused item and the status panel follow).
- Tab into a radio group focuses its checked button, and the group does not claim the focus
  with it.
- Screenshots of the list and the log with the focus, kept with --shots for a person to look at.

With --window-manager openbox the same runs under that window manager, whose windows are framed
and focused by it.

usage: keyboard_reach_test.py PATH/TO/sonoquill [--shots DIR] [--window-manager openbox]
"""
import argparse
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import accessibility  # noqa: E402
from accessibility import AccessibilityError, find  # noqa: E402
from desktop_session import DesktopSession, SessionError, wait_for  # noqa: E402
from user_flows import FlowFailure, User, expect  # noqa: E402
from wayland_title_bar_test import stereo_wav  # noqa: E402

# Client-area centres of the controls the keys start from: 消去 (8, 264, 75, 25) in both windows.
BUTTON1_CENTRE = (8 + 37, 264 + 12)


def focused(tree, title):
    """(role, name) of each object of the window `title` that says it has the focus, but Qt's
    unnamed parts (the log's text area says so with the log)."""
    return [(n["role"], n["name"]) for n in accessibility.walk(accessibility.window(tree, title))
            if "focused" in n["states"] and n["role"] != "filler"]


def place(user, window):
    """Where `window`'s client area stands on the screen. xwininfo, because xdotool's geometry is
    off by the frame under a window manager."""
    info = subprocess.run(["xwininfo", "-id", str(window)], env=user.session.env,
                          capture_output=True, text=True).stdout
    x = re.search(r"Absolute upper-left X:\s+(-?\d+)", info)
    y = re.search(r"Absolute upper-left Y:\s+(-?\d+)", info)
    expect(x and y, "xwininfo did not tell where window %s is: %s" % (window, info))
    return int(x.group(1)), int(y.group(1))


def open_menu(user, window, key, title):
    """Presses `key` in `window` with the pointer in a far corner; returns the menu's node on the
    bus once it shows, after checking that it opened at 消去's middle."""
    before = user.visible_windows()
    user.xdotool("windowraise", window)
    user.xdotool("windowfocus", "--sync", window)
    user.xdotool("mousemove", 1000, 740)
    user.keys(key)
    popup = user.wait_new_window(before, "the popup menu after %s in %s" % (key, title), 10)
    left, top = place(user, window)
    at = place(user, popup)
    expected = (left + round(BUTTON1_CENTRE[0] * user.scale),
                top + round(BUTTON1_CENTRE[1] * user.scale))
    expect(at == expected, "%s opened the menu at %s, not at the focused 消去's middle %s"
           % (key, at, expected))

    def menu(tree):
        menus = [m for m in find(tree, role="popup menu") if "showing" in m["states"]]
        return menus[0] if menus and find(menus[0], name=user.say("画像の読み込み...")) else None
    node = user.wait_tree("the open menu on the accessibility bus", menu, 10)
    return node, popup


def check_menu(user, node, key, names):
    """The menu `node` holds the items `names` (the program's texts, in the session's language)
    enabled, 貼り付け disabled, and the first enabled item chosen."""
    # An item's keys follow its words after a tab, as the menu shows them.
    items = {i["name"].split("\t")[0]: i for i in node["children"] if i["role"] == "menu item"}
    for name in map(user.say, names):
        expect(name in items, "%s: the menu on the bus has no item %r: %s"
               % (key, name, sorted(items)))
        expect("enabled" in items[name]["states"], "%s: %s is not enabled on the bus" % (key, name))
    disabled = [n for n, i in items.items() if "enabled" not in i["states"]]
    paste = user.say("貼り付け")
    expect(paste in disabled, "%s: %s is not disabled on the bus (%s)" % (key, paste, disabled))
    first = next(i for i in node["children"] if i["role"] == "menu item" and
                 "enabled" in i["states"])
    expect("focused" in first["states"] or "selected" in first["states"],
           "%s: the first enabled item %r is not the one chosen" % (key, first["name"]))


def close_menu(user, popup):
    user.keys("Escape")
    wait_for("the popup menu to close", lambda: popup not in user.visible_windows(), 10)


def start_window_manager(session, name):
    """Starts `name` on the session's display and returns once it manages the screen."""
    session.spawn([name], log=name + ".log")

    def managing():
        return "window id #" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=session.env,
            capture_output=True, text=True).stdout
    wait_for("%s to manage the screen" % name, managing, 20, 0.1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--shots")
    parser.add_argument("--window-manager", choices=["openbox"])
    options = parser.parse_args()
    program = os.path.abspath(options.program)
    try:
        with DesktopSession(sound=False, accessibility=True) as session:
            if options.window_manager:
                start_window_manager(session, options.window_manager)
            wav = session.path("stereo.wav")
            stereo_wav(wav)
            user = User(session, program, [wav])
            user.wait_tree("the file to open", lambda t: user.log_lines(t)[-2:] == ["完了！", ""])
            right = wait_for("the right-channel window", lambda: next(
                (w for w in user.visible_windows()
                 if user.xdotool("getwindowname", w).strip() == "Sonoquill - Rch"), None), 20)

            # 消去 has the focus at start in both windows.
            node, popup = open_menu(user, user.main, "shift+F10", "Sonoquill")
            check_menu(user, node, "Shift+F10", ["画像の読み込み...", "Rch", "オーディオのプロパティ"])
            close_menu(user, popup)
            node, popup = open_menu(user, right, "Menu", "Sonoquill - Rch")
            check_menu(user, node, "the menu key", ["画像の読み込み...", "画像の書き出し..."])
            close_menu(user, popup)

            # Tab to the thumbnail list, then the keys choose as clicks do.
            user.xdotool("windowraise", user.main)
            user.xdotool("windowfocus", "--sync", user.main)
            user.keys("Tab")
            user.wait_tree("the thumbnail list to have the focus", lambda t: focused(
                t, "Sonoquill") == [("list", "イメージ一覧"), ("list item", "イメージ1")])
            for key, chosen in [("Down", "イメージ2"), ("Down", "イメージ3"), ("End", "イメージ10"),
                                ("Up", "イメージ9"), ("Home", "イメージ1"), ("Down", "イメージ2")]:
                user.keys(key)

                def shows(tree, chosen=chosen):
                    window = accessibility.window(tree, "Sonoquill")
                    items = find(window, role="list", name="イメージ一覧")[0]["children"]
                    selected = [i["name"] for i in items if "selected" in i["states"]]
                    panel = find(window, role="status bar")[0]["children"][0]["name"]
                    return selected == [chosen] and panel == chosen and focused(
                        tree, "Sonoquill") == [("list", "イメージ一覧"), ("list item", chosen)]
                user.wait_tree("%s to choose %s" % (key, chosen), shows)
            if options.shots:
                subprocess.run(["import", "-window", user.main,
                                os.path.join(options.shots, "focus-thumbnails.png")],
                               env=session.env, check=True)

            # On to the log, then past 再生, 停止 and 再生位置 to モード and ペンサイズ (間隔 and
            # チャンネル are disabled while a file is open).
            user.keys("Tab", "Tab")
            user.wait_tree("the log to have the focus",
                           lambda t: focused(t, "Sonoquill") == [("text", "ログ")])
            if options.shots:
                subprocess.run(["import", "-window", user.main,
                                os.path.join(options.shots, "focus-log.png")],
                               env=session.env, check=True)
            for tabs, button in [(4, "Paint"), (1, "1")]:
                user.keys(*["Tab"] * tabs)
                user.wait_tree("the checked button %s to have the focus" % button,
                               lambda t, b=button: focused(t, "Sonoquill") ==
                               [("radio button", b)])
            user.end_with_sigterm()
    except (FlowFailure, AccessibilityError, SessionError) as failure:
        print("FAIL: %s" % failure, file=sys.stderr)
        sys.exit(1)
    print("Shift+F10 and the menu key opened the popup at the focused control, on the bus with "
          "its items; the arrow keys chose thumbnails; the radio groups' focus fell on the "
          "checked buttons")


if __name__ == "__main__":
    main()
