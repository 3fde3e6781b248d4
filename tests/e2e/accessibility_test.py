#!/usr/bin/env python3
"""Both windows as a screen reader reads them: the real program on a private X server with a
session bus on which accessibility is switched on (desktop_session.py, accessibility.py).

The program starts with a stereo file, so that both windows show, and the test reads their trees
from the accessibility bus and checks:

- each window is a frame named by its title;
- every control a user reaches (those in the tab order, and the canvas, the thumbnails, the
  generated view and the status bar) is there once, with its role and its Japanese name in the
  window's own words;
- the thumbnails are a list of イメージ1 to イメージ10 whose chosen one, and only it, is selected;
  choosing another through the screen reader selects it and shows its segment;
- the track bar tells its second as a value, the log its lines, the status panels their texts;
- nothing that shows is left without a name, but the status panels that say nothing yet.

usage: accessibility_test.py PATH/TO/sonoquill
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import accessibility  # noqa: E402
import program_words  # noqa: E402
from accessibility import AccessibilityError, find  # noqa: E402
from desktop_session import DesktopSession, SessionError  # noqa: E402
from wayland_title_bar_test import stereo_wav  # noqa: E402

# The windows' words are the program's Japanese texts; check_window() reads them in the language of
# the session (program_words.py).
THUMBNAILS = ["イメージ%d" % i for i in range(1, 11)]
# (role, name) of what each window holds for a user to reach, each exactly once.
SHARED = [("canvas", "キャンバス"), ("push button", "消去"), ("list", "イメージ一覧"),
          ("panel", "モード"), ("panel", "ペンサイズ"), ("status bar", "ステータスバー")]
WINDOWS = {
    "Sonoquill": SHARED + [
        ("image", "生成波形"), ("push button", "生成"), ("text", "ログ"), ("panel", "間隔"),
        ("push button", "再生"), ("push button", "停止"), ("panel", "チャンネル"),
        ("slider", "再生位置"), ("push button", "決定"), ("label", "再生位置 0秒")],
    "Sonoquill - Rch": SHARED + [("image", "生成波形 Rch")],
}
RADIO_BUTTONS = {"モード": ["Paint", "Erase", "Copy"], "ペンサイズ": ["1", "2", "3", "4"],
                 "間隔": ["10 msec", "100 msec"], "チャンネル": ["モノラル", "ステレオ"]}
# Nodes that carry no name of their own: Qt's parts inside the log, and hidden helpers.
UNNAMED_ROLES = {"filler", "scroll bar"}


class Failure(Exception):
    pass


def expect(condition, what):
    if not condition:
        raise Failure(what)


def one(window, role, name):
    found = find(window, role=role, name=name)
    expect(len(found) == 1, "%s holds %d %s named %r, not one" % (window["name"], len(found),
                                                                    role, name))
    return found[0]


def check_window(window, title, language="ja"):
    """The window titled `title` holds its controls, named in `language`."""
    def say(text):
        return program_words.say(language, text)
    expect(window["role"] == "frame", "%s is a %s, not a frame" % (title, window["role"]))
    for role, name in WINDOWS[title]:
        one(window, role, say(name))
    for group, items in RADIO_BUTTONS.items():
        if find(window, role="panel", name=say(group)):
            buttons = one(window, "panel", say(group))["children"]
            expect([(b["role"], b["name"]) for b in buttons] ==
                   [("radio button", say(i)) for i in items],
                   "%s: the group %s holds %s" % (title, say(group), buttons))
    names = [say(n) for n in THUMBNAILS]
    thumbnails = one(window, "list", say("イメージ一覧"))["children"]
    expect([(t["role"], t["name"]) for t in thumbnails] == [("list item", n) for n in names],
           "%s: the thumbnail list holds %s" % (title, [(t["role"], t["name"])
                                                        for t in thumbnails]))
    selected = [t["name"] for t in thumbnails if "selected" in t["states"]]
    expect(selected == names[:1], "%s: the selected thumbnails are %s" % (title, selected))
    # Everything that shows has a name, but the status panels that say nothing yet.
    panels = one(window, "status bar", say("ステータスバー"))["children"]
    for node in accessibility.walk(window):
        if node["role"] in UNNAMED_ROLES or "showing" not in node["states"]:
            continue
        if node in panels:
            continue
        expect(node["name"], "%s: a %s without a name" % (title, node["role"]))


def main():
    program = os.path.abspath(sys.argv[1])
    try:
        with DesktopSession(sound=False, accessibility=True) as session:
            wav = session.path("stereo.wav")
            stereo_wav(wav)
            app = session.spawn([program, wav], log="program.log")

            def opened(tree):
                main_window = accessibility.window(tree, "Sonoquill")
                if main_window is None or accessibility.window(tree, "Sonoquill - Rch") is None:
                    return None
                logs = find(main_window, role="text")
                return tree if logs and logs[0]["text"].endswith("完了！\n") else None

            tree = accessibility.wait_tree(session.env, app.pid, opened, 30,
                                           "both windows with the file opened")
            for title in WINDOWS:
                check_window(accessibility.window(tree, title), title)

            main_window = accessibility.window(tree, "Sonoquill")
            slider = one(main_window, "slider", "再生位置")
            expect(slider["value"] == [0.0, 0.0, 2.0],
                   "the track bar tells %s, not second 0 of 0 to 2" % slider["value"])
            log = one(main_window, "text", "ログ")["text"].split("\n")
            expect(log[-3:] == ["データ処理中...", "完了！", ""], "the log ends %s" % log[-3:])
            panels = [p["name"] for p in one(main_window, "status bar", "ステータスバー")["children"]]
            expect(panels == ["", "", "16bit 8000Hz ステレオ"], "the status panels say %s" % panels)

            # Choosing イメージ3 through the screen reader selects it and names it in the status bar.
            accessibility.do(session.env, app.pid, "Sonoquill", "Press", "list item", "イメージ3")

            def chosen(tree):
                window = accessibility.window(tree, "Sonoquill")
                items = one(window, "list", "イメージ一覧")["children"]
                panel = one(window, "status bar", "ステータスバー")["children"][0]["name"]
                selected = [t["name"] for t in items if "selected" in t["states"]]
                return (selected, panel) if selected == ["イメージ3"] and panel == "イメージ3" \
                    else None

            accessibility.wait_tree(session.env, app.pid, chosen, 10, "イメージ3 to be chosen")
            right = accessibility.window(accessibility.read_tree(session.env, app.pid),
                                         "Sonoquill - Rch")
            check_window(right, "Sonoquill - Rch")  # the other window's choice stays its own
    except (Failure, AccessibilityError, SessionError) as failure:
        print("FAIL: %s" % failure, file=sys.stderr)
        sys.exit(1)
    print("both windows: every control named in the window's words with its role; the "
          "thumbnails a list with the chosen one selected, chosen anew through the bus")


if __name__ == "__main__":
    main()
