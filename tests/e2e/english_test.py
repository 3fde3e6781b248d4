#!/usr/bin/env python3
"""The program on an English desktop: the real program on a private X server whose session says
LANG=en_US.UTF-8 and nothing before it (desktop_session.py, language="en"), read through the
accessibility bus (accessibility.py) and driven with xdotool (user_flows.py).

Started with a stereo file, so that both windows show:

- both windows and the window "Sonoquill - Keyboard" (Ctrl+K) hold no Japanese character in any
  name, description or text, and their controls stand at their places named in English (the
  tables of accessibility_test.py and user_flows.py, in program_words.py's English);
- the popup menus (Shift+F10 in the main window, the menu key in the right-channel one) and the
  window menu (F1) hold none, and name their items in English;
- the file dialog, the refusal boxes of a file that is no WAV file (Open...) and of a broken PNG
  image (Import Pictures...), the version box and the questions of New and Clear hold none, and
  their buttons are Qt's in English;
- the log after a stroke, Generate and Save holds none;
- the English the tests expect is the catalogue's (the compiled po/en.po beside the program).

Then three starts that stay Japanese on the same English desktop: with LANGUAGE=ja before it,
without the catalogue, and with a broken one (SONOQUILL_LOCALEDIR); each shows the main window's
Japanese words, and the two without a readable catalogue say so in one line on stderr.

With --shots DIR the windows, menus and boxes are kept there as PNG files for a person to look
at; --scale 2 runs the program at twice the size (QT_SCALE_FACTOR) for the same.

usage: english_test.py PATH/TO/sonoquill [--shots DIR] [--scale N]
"""
import argparse
import gettext
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import accessibility  # noqa: E402
import accessibility_test  # noqa: E402
from accessibility import AccessibilityError, find  # noqa: E402
from desktop_session import DesktopSession, SessionError, wait_for  # noqa: E402
from keyboard_reach_test import BUTTON1_CENTRE, check_menu, close_menu, open_menu  # noqa: E402
from program_words import ENGLISH, JAPANESE, japanese_in  # noqa: E402
from user_flows import (  # noqa: E402
    GENERATE, INK_LEFT, INK_RIGHT, MENU_IMPORT_PICTURES, MENU_OPEN, MENU_SAVE,
    SYSTEM_MENU_VERSION, FlowFailure, User, check_keyboard_controls, expect, open_keyboard_window,
    wait_for_file)
from wayland_title_bar_test import stereo_wav  # noqa: E402

# The popup menus' items that are enabled with a file open, as the program's texts.
MAIN_MENU = ["新規作成", "開く...", "保存...", "ボリュームコントロール", "オーディオのプロパティ", "Rch",
             "画像の書き出し...", "画像の読み込み...", "ウェーブテーブルの書き出し...",
             "ウェーブテーブルの読み込み...", "鍵盤で演奏..."]
RIGHT_MENU = ["画像の書き出し...", "画像の読み込み...", "ウェーブテーブルの書き出し...",
              "ウェーブテーブルの読み込み...", "鍵盤で演奏..."]
WINDOW_MENU = ["最小化", "閉じる", "ﾊﾞｰｼﾞｮﾝ情報"]
CATALOGUE_PROBLEM = re.compile(r"Sonoquill: the English texts cannot be read \((.*): (.+)\); "
                               r"the program speaks Japanese")


def no_japanese(nodes, what):
    found = japanese_in(nodes)
    expect(not found, "%s holds Japanese:\n  %s" % (what, "\n  ".join(found)))


def catalogue_of(program):
    """The compiled English catalogue where the program looks for it: ../share/locale."""
    return os.path.join(os.path.dirname(os.path.dirname(program)), "share", "locale", "en",
                        "LC_MESSAGES", "sonoquill.mo")


def check_words_are_the_catalogues(program):
    """Every text of program_words.ENGLISH that the catalogue translates, it translates so: when a
    word changes in po/en.po, this names the table's word to change with it."""
    with open(catalogue_of(program), "rb") as f:
        catalogue = gettext.GNUTranslations(f)
    differ = ["%r: the tests say %r, po/en.po %r" % (ja, en, catalogue.gettext(ja))
              for ja, en in ENGLISH.items() if catalogue.gettext(ja) not in (ja, en)]
    expect(not differ, "program_words.ENGLISH differs from the catalogue:\n  " +
           "\n  ".join(differ))
    expect(catalogue.gettext("生成") == "Generate", "the catalogue has no Generate")


class Shots:
    """Screenshots of single windows, raised first, kept in a folder (or not at all)."""

    def __init__(self, user, folder, scale):
        self.user, self.folder = user, folder
        self.suffix = "" if scale == 1 else "-scale%g" % scale
        if folder:
            os.makedirs(folder, exist_ok=True)

    def take(self, window, name):
        if not self.folder:
            return
        self.user.xdotool("windowraise", window)
        self.user.settle()
        subprocess.run(["import", "-window", str(window),
                        os.path.join(self.folder, "english-%s%s.png" % (name, self.suffix))],
                       env=self.user.session.env, check=True)


def showing_menu(tree):
    menus = [m for m in find(tree, role="popup menu") if "showing" in m["states"]]
    return menus[0] if menus else None


def check_menus(user, right, shots):
    for window, key, title, items, name in (
            (user.main, "shift+F10", "Sonoquill", MAIN_MENU, "menu-main"),
            (right, "Menu", "Sonoquill - Rch", RIGHT_MENU, "menu-right")):
        node, popup = open_menu(user, window, key, title)
        no_japanese(node, "the popup menu of %s" % title)
        check_menu(user, node, key, items)
        shots.take(popup, name)
        close_menu(user, popup)
    before = user.shortcut("F1")
    popup = user.wait_new_window(before, "the window menu", 10)
    node = user.wait_tree("the window menu on the bus", showing_menu, 10)
    no_japanese(node, "the window menu")
    items = [i["name"] for i in node["children"] if i["role"] == "menu item"]
    expect(items == [user.say(i) for i in WINDOW_MENU], "the window menu holds %s" % items)
    shots.take(popup, "window-menu")
    close_menu(user, popup)


def check_box(user, box, what, buttons, shots, name):
    """The box `box` is the one box on the bus, holds no Japanese and offers Qt's `buttons`;
    Return answers it."""
    boxes = [w for w in user.tree() if w["role"] in ("alert", "dialog")]
    expect(len(boxes) == 1, "%s: %d boxes on the bus" % (what, len(boxes)))
    no_japanese(boxes, what)
    offered = [b["name"] for b in find(boxes, role="push button")]
    expect(offered == buttons, "%s offers %s, not %s" % (what, offered, buttons))
    shots.take(box, name)
    user.answer_box(box, what)


def check_questions(user, shots):
    """The version box (the window menu's last item) and the questions of New and Clear."""
    def version(before):
        user.keys("F1")
        menu = user.wait_new_window(before, "the window menu", 10)
        user.keys(*(["Down"] * SYSTEM_MENU_VERSION), "Return")
        wait_for("the window menu to close", lambda: menu not in user.visible_windows(), 10)
    for what, ask, buttons, name in (
            ("the version box", version, ["OK"], "box-version"),
            ("the question of New", lambda _: user.keys("ctrl+n"), ["Yes", "No"], "box-new"),
            ("the question of Clear", lambda _: user.click(BUTTON1_CENTRE), ["Yes", "No"],
             "box-clear")):
        user.to_front()
        user.xdotool("windowfocus", "--sync", user.main)
        before = user.visible_windows()
        ask(before)
        check_box(user, user.wait_new_window(before, what), what, buttons, shots, name)


def check_refusals(session, user, shots):
    """Through the file dialog, a file that is no WAV file and a broken PNG image: each refused
    in a box of the program's with Qt's button."""
    junk = session.path("notes.wav")
    with open(junk, "w") as f:
        f.write("words, not sound\n")
    broken = session.path("broken.png")
    with open(broken, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + b"no picture here")
    for what, pick, path, name in (
            ("Open... of a file that is no WAV file", lambda: user.menu(MENU_OPEN), junk,
             "box-open"),
            ("Import Pictures... of a broken PNG image",
             lambda: user.popup_from_end(MENU_IMPORT_PICTURES), broken, "box-import")):
        before = pick()
        dialog = user.wait_new_window(before, "the file dialog of " + what)
        # Qt's own dialog, in the program's language: its buttons, columns and dates.
        no_japanese(user.tree(), "the file dialog of " + what)
        shots.take(dialog, name.replace("box", "file-dialog"))
        user.file_dialog(before, path)
        check_box(user, user.wait_new_window(before, "the box refusing " + what),
                  "the box refusing " + what, ["OK"], shots, name)


def english_windows(program, options):
    width, height = round(1024 * options.scale), round(768 * options.scale)
    with DesktopSession(accessibility=True, language="en",
                        screen="%dx%dx24" % (width, height)) as session:
        wav = session.path("stereo.wav")
        stereo_wav(wav)
        # In the session's folder, so that the file dialog lists only the test's own files.
        user = User(session, program, [wav], cwd=session.dir, scale=options.scale)
        shots = Shots(user, options.shots, options.scale)
        user.wait_tree("the file to open",
                       lambda t: user.log_lines(t)[-2:] == [user.say("完了！"), ""])
        right = wait_for("the right-channel window", lambda: next(
            (w for w in user.visible_windows()
             if user.xdotool("getwindowname", w).strip() == "Sonoquill - Rch"), None), 20)
        tree = user.tree()
        for title in accessibility_test.WINDOWS:
            window = accessibility.window(tree, title)
            expect(window is not None, "no window %s on the bus" % title)
            accessibility_test.check_window(window, title, "en")
        no_japanese(tree, "both windows")

        check_menus(user, right, shots)
        check_refusals(session, user, shots)

        user.stroke([(INK_LEFT, 200), (120, 40), (260, 180), (380, 60), (INK_RIGHT, 120)])
        user.click(GENERATE)
        shots.take(user.main, "main")
        shots.take(right, "right")
        saved = session.path("saved.wav")
        user.file_dialog(user.menu(MENU_SAVE), saved)
        wait_for_file(saved)
        said = user.say("出力ファイル：%s") % saved
        user.wait_tree("the Save to show in the log", lambda t: said in user.log_lines(t))
        log = user.log_lines()
        found = [line for line in log if JAPANESE.search(line)]
        expect(not found, "the log after Generate and Save holds Japanese: %s" % found)
        expect(user.say("ファイル出力中...") in log, "the log does not tell the Save: %s" % log)

        keyboard, title = open_keyboard_window(user)
        shown = check_keyboard_controls(user, title)
        no_japanese(shown, title)
        shots.take(keyboard, "keyboard")
        check_questions(user, shots)
        no_japanese(user.tree(), "the windows at the end")
        user.end_with_sigterm()
        japanese_starts(session, program)


def japanese_starts(session, program):
    """On the same English desktop: LANGUAGE=ja before it, no catalogue, a broken catalogue."""
    missing, broken = session.path("no-locale"), session.path("broken-locale")
    folder = os.path.join(broken, "en", "LC_MESSAGES")
    os.makedirs(folder)
    with open(os.path.join(folder, "sonoquill.mo"), "wb") as f:
        f.write(b"\x00junk, no catalogue")
    english = session.env
    for what, more, catalogue in (
            ("LANGUAGE=ja", {"LANGUAGE": "ja"}, None),
            ("no catalogue", {"SONOQUILL_LOCALEDIR": missing}, missing),
            ("a broken catalogue", {"SONOQUILL_LOCALEDIR": broken}, broken)):
        session.env = dict(english, **more)
        try:
            user = User(session, program, cwd=session.dir)
        finally:
            session.env = english
        main = user.wait_tree("%s: the main window" % what, lambda t: accessibility.window(
            t, "Sonoquill") if find(accessibility.window(t, "Sonoquill") or [],
                                    role="push button", name="生成") else None)
        try:
            accessibility_test.check_window(main, "Sonoquill")
        except accessibility_test.Failure as failure:
            raise FlowFailure("%s: %s" % (what, failure))
        user.end_with_sigterm()
        told = [line for line in user.log().splitlines() if "English texts" in line]
        if catalogue is None:
            expect(not told, "%s: the program said %s" % (what, told))
            continue
        expect(len(told) == 1, "%s: %d lines about the English texts: %s"
               % (what, len(told), told))
        line = CATALOGUE_PROBLEM.fullmatch(told[0])
        path = os.path.join(catalogue, "en", "LC_MESSAGES", "sonoquill.mo")
        expect(line and line.group(1) == path, "%s: the program said %r, not that %s cannot "
               "be read" % (what, told[0], path))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--shots", help="folder for the windows, menus and boxes in English")
    parser.add_argument("--scale", type=float, default=1, help="the program's QT_SCALE_FACTOR")
    options = parser.parse_args()
    program = os.path.abspath(options.program)
    if options.scale != 1:
        os.environ["QT_SCALE_FACTOR"] = "%g" % options.scale
    try:
        check_words_are_the_catalogues(program)
        english_windows(program, options)
    except (FlowFailure, accessibility_test.Failure, AccessibilityError, SessionError,
            OSError) as failure:
        print("FAIL: %s" % failure, file=sys.stderr)
        sys.exit(1)
    print("English: both windows, the window Keyboard, the menus, the file dialog, five boxes "
          "and the log after Generate and Save hold no Japanese, their controls named in "
          "the catalogue's English; LANGUAGE=ja, no catalogue and a broken one gave Japanese, the "
          "last two said so in one line")


if __name__ == "__main__":
    main()
