#!/usr/bin/env python3
"""What a user does, done to the real program on a private X server with xdotool, its sound
captured by the file-backed ALSA device (see desktop_session.py).

  draw-play-save  paint a stroke, "生成", "再生" for 3 s, "停止", "保存..." through the dialog:
                  the capture is the block looped sample for sample, and the saved file holds
                  the block three times.
  open-edit-save  "開く..." a file sox made, move the track bar to second 2, "決定", repaint,
                  "生成", "保存...": the saved file differs from the opened one in second 2 only.
  second-start    a second start while the first runs shows its box and ends when it is
                  answered, or at once on SIGTERM; the first runs on.
  keys-open-save  Ctrl+O opens a file sox made through the dialog, Ctrl+S saves it: the saved
                  data is the opened data.
  file-argument   a file named on the command line opens at start; Ctrl+S then saves the same
                  samples.
  option-named-files  files named like Qt's options ("sonoquill -- -style.wav", "-- -platform
                  offscreen") open as files, and Qt takes neither for an option.
  refused-argument  an 8-bit file on the command line shows its box; the program stays in
                  drawing mode, so Ctrl+S saves three seconds of the generated block.
  picture-files   through both windows' popup menus: a paint program's image (a smoothed line)
                  imported into one picture, the strips and a wavetable exported; the files hold
                  the new picture, the others as they were, and the wavetable's marker.
  window-and-command-line  "開く..." a stereo file, second 1, "決定", "生成", "保存...": the
                  command line's --draw and --render of the same second, without a display, give
                  the same samples.
  window-icons    a stereo file on the command line shows both windows; each carries the
                  program's icon (_NET_WM_ICON) at the sizes panels use, drawn from its picture,
                  and the window class the desktop entry names.
  keyboard-window  Ctrl+K opens the window 鍵盤, every control named for a screen reader, its
                  sound on the default device; Z plays C4 of the drawn cycle, heard in the
                  capture at its pitch; Page Up and Page Down move the octave; keys held show
                  on the drawn keys.
  wavetable-import  through both windows' popup menus: an unmarked bank of 64 frames, a marked
                  24-bit table and a length that tells no frame size (answered in its box)
                  imported; each window's strip is the one --from-wavetable draws.
  open-with       a second start with a file ("Open with" in a file manager) ends at once
                  without a window, and the running program opens the file: its log shows what
                  a start with that file shows, and Ctrl+S saves the same samples. Handed over
                  while the version box is open, a file opens only after the box is answered.

Each flow runs in its own session (display, sound server, runtime directory, session bus) and
ends the program with SIGTERM, which must close it with exit code 0. Where a step must wait for the
program (an Open to finish, a box to show), the flow waits for what the program shows, read
through the accessibility bus as a screen reader reads it (accessibility.py), never for a fixed
time.

With --language en the program speaks English (LANG=en_US.UTF-8), for the flows that read its
words in either language (draw-play-save, keyboard-window); with --scale 2 it runs at twice the
size (QT_SCALE_FACTOR) on a screen twice as large, the user's places scaled with it. Both are for
the README's screenshots.

usage: user_flows.py PATH/TO/sonoquill [--screenshot PNG] [--shots DIR] [--language ja|en]
                     [--scale N] [FLOW...]
       user_flows.py --check-listed FLOW...   (every flow named, none unknown)
"""

import argparse
import array
import os
import re
import signal
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import accessibility  # noqa: E402
import program_words  # noqa: E402
from accessibility import AccessibilityError  # noqa: E402
from desktop_session import DesktopSession, SessionError, wait_for  # noqa: E402

# Places inside the main window (its client area; there is no window manager, so no frame).
CANVAS = (0, 0, 510, 240)
# Ink only takes between the time axis and the 100 msec line, and between the +1 and -1 lines;
# a press outside is refused ("NGゾーン").
INK_LEFT, INK_RIGHT = 40, 460
GENERATE = (416 + 37, 264 + 12)
PLAY = (8 + 37, 416 + 12)
STOP = (112 + 37, 416 + 12)
CONFIRM = (272 + 28, 440 + 12)
TRACK_BAR_HANDLE = (264 + 6, 416 + 10)
STEREO = (96 + 110, 256 + 22)
# The log, Memo1.
MEMO = (536, 304, 193, 137)
# Popup-menu items, counted from the top without the separators.
MENU_OPEN = 2
MENU_SAVE = 3
# Both windows' picture-file items, counted up from the last item (鍵盤で演奏...).
MENU_EXPORT_PICTURES = 4
MENU_IMPORT_PICTURES = 3
MENU_EXPORT_WAVETABLE = 2
MENU_IMPORT_WAVETABLE = 1
# The window menu's version item (after 最小化 and 閉じる).
SYSTEM_MENU_VERSION = 3


class FlowFailure(Exception):
    pass


def expect(condition, what):
    if not condition:
        raise FlowFailure(what)


class User:
    """The program's windows as a user sees them, through xdotool. The places given to it are in
    the window's pixels at scale 1; `scale` is the program's QT_SCALE_FACTOR."""

    def __init__(self, session, program, args=(), cwd=None, scale=1):
        self.session = session
        self.scale = scale
        self.program = session.spawn([program, *args], log="program.log", cwd=cwd)
        self.main = wait_for("the main window", self.main_window, 20)
        self.settle()
        self.left, self.top = self.geometry(self.main)

    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *map(str, args)], env=self.session.env,
                                capture_output=True, text=True)
        return result.stdout

    def visible_windows(self, process=None):
        """The windows showing for `process` (the program by default), popup menus included
        (they have a class but no title)."""
        self.check_running()
        process = process or self.program
        return set(self.xdotool("search", "--all", "--onlyvisible", "--pid", process.pid,
                                "--class", ".").split())

    def wait_new_window(self, known, what, timeout=20):
        """A window of the program that shows up beside `known`, once the program has taken
        it in."""
        def appeared():
            fresh = self.visible_windows() - known
            return sorted(fresh)[0] if fresh else None
        window = wait_for(what, appeared, timeout)
        self.settle()
        return window

    def xprop(self, window, name):
        return subprocess.run(["xprop", "-id", str(window), name], env=self.session.env,
                              capture_output=True, text=True).stdout

    def window_type(self, window):
        """The window's type as the program declares it: "NORMAL", "DIALOG", "POPUP_MENU"..."""
        found = re.search(r"_NET_WM_WINDOW_TYPE_(\w+)", self.xprop(window, "_NET_WM_WINDOW_TYPE"))
        return found.group(1) if found else None

    def transient_for(self, window):
        """The window that `window` is a box or dialog of, or None."""
        found = re.search(r"window id # (0x[0-9a-f]+)", self.xprop(window, "WM_TRANSIENT_FOR"))
        return int(found.group(1), 16) if found else None

    def main_window(self, process=None):
        """The main window once it shows: the normal window titled "Sonoquill" (a box of the
        program carries the same title, but is a dialog)."""
        for window in sorted(self.visible_windows(process)):
            if (self.window_type(window) == "NORMAL"
                    and self.xdotool("getwindowname", window).strip() == "Sonoquill"):
                return window
        return None

    def boxes(self, process=None):
        """The message boxes showing for the program: dialogs titled "Sonoquill"."""
        return [w for w in sorted(self.visible_windows(process))
                if self.window_type(w) == "DIALOG"
                and self.xdotool("getwindowname", w).strip() == "Sonoquill"]

    # What the program shows, read through the accessibility bus.

    def say(self, text):
        """One of the program's Japanese texts as the program shows it in this session."""
        return program_words.say(self.session.language, text)

    def tree(self, process=None):
        self.check_running()
        return accessibility.read_tree(self.session.env, (process or self.program).pid)

    def wait_tree(self, what, condition, timeout=20, process=None):
        try:
            return accessibility.wait_tree(self.session.env, (process or self.program).pid,
                                           condition, timeout, what)
        except AccessibilityError as failure:
            self.check_running()
            raise FlowFailure(str(failure))

    def settle(self):
        """Returns once the program has answered on the accessibility bus: it is back in its
        event loop, past what it was doing."""
        deadline = time.monotonic() + 20
        while True:
            try:
                accessibility.ping(self.session.env, self.program.pid)
                return
            except AccessibilityError as failure:
                self.check_running()
                if time.monotonic() > deadline:
                    raise FlowFailure("the program did not answer: %s" % failure)
                time.sleep(0.1)

    def log_lines(self, tree=None):
        """The lines of the main window's log."""
        tree = tree if tree is not None else self.tree()
        main = accessibility.window(tree, "Sonoquill")
        logs = accessibility.find(main, role="text", name=self.say("ログ")) if main else []
        if len(logs) != 1:
            raise FlowFailure("the main window shows %d logs, not one" % len(logs))
        return logs[0]["text"].split("\n")

    def finished(self):
        """How many commands have finished so far by the log ("完了！")."""
        return self.log_lines().count(self.say("完了！"))

    def wait_finished(self, before, what):
        """Waits until the log shows one more finished command than `before`, as its last line
        but the empty one after it."""
        def done(tree):
            lines = self.log_lines(tree)
            done = self.say("完了！")
            return lines.count(done) > before and lines[-2:] == [done, ""]
        self.wait_tree(what, done)

    def button_enabled(self, caption, tree=None):
        tree = tree if tree is not None else self.tree()
        buttons = accessibility.find(accessibility.window(tree, "Sonoquill") or [],
                                     role="push button", name=caption)
        return bool(buttons) and "enabled" in buttons[0]["states"]

    def geometry(self, window):
        fields = dict(line.split("=") for line in
                      self.xdotool("getwindowgeometry", "--shell", window).split())
        return int(fields["X"]), int(fields["Y"])

    def check_running(self):
        if self.program.poll() is not None:
            raise FlowFailure("the program ended by itself (exit %s):\n%s"
                              % (self.program.returncode, self.log()))

    def log(self):
        with open(self.session.path("program.log"), errors="replace") as f:
            return f.read()

    def move(self, x, y):
        self.xdotool("mousemove", "--sync", self.left + round(x * self.scale),
                     self.top + round(y * self.scale))

    def to_front(self):
        # After a stereo Open the right-channel window shows too, maybe over the main window.
        # Without a window manager nobody raises a window for a click, so the user does.
        self.xdotool("windowraise", self.main)

    def click(self, place, button=1):
        self.to_front()
        self.move(*place)
        self.xdotool("click", button)
        time.sleep(0.15)

    def stroke(self, points):
        """Paints with the left button through `points` (window coordinates)."""
        self.to_front()
        self.move(*points[0])
        self.xdotool("mousedown", 1)
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            for i in range(1, 11):
                self.move(x0 + (x1 - x0) * i // 10, y0 + (y1 - y0) * i // 10)
        self.xdotool("mouseup", 1)
        time.sleep(0.15)

    def keys(self, *names):
        self.xdotool("key", "--delay", 60, *names)

    def menu(self, item):
        """Opens the canvas's popup menu and picks the item-th entry with the keyboard. Returns
        the windows that were showing before, so that a window the item opens can be told."""
        before = self.visible_windows()
        self.click((CANVAS[2] // 2, CANVAS[3] // 2), button=3)
        popup = self.wait_new_window(before, "the popup menu", timeout=10)
        self.keys(*(["Down"] * item), "Return")
        wait_for("the popup menu to close", lambda: popup not in self.visible_windows(), 10)
        return before

    def popup_from_end(self, ups, window=None):
        """Picks the item `ups` above the last one of a window's popup menu (the main window's
        by default); returns the windows showing before."""
        window = window or self.main
        before = self.visible_windows()
        left, top = self.geometry(window)
        self.xdotool("windowraise", window)
        # No --sync: xdotool would wait for a move that never comes when the pointer is there
        # already. The server handles the move before the click either way.
        self.xdotool("mousemove", left + CANVAS[2] // 2, top + CANVAS[3] // 2)
        self.xdotool("click", 3)
        popup = self.wait_new_window(before, "the popup menu", timeout=10)
        # With no item chosen yet, Up chooses the last one.
        self.keys(*(["Up"] * (ups + 1)), "Return")
        wait_for("the popup menu to close", lambda: popup not in self.visible_windows(), 10)
        return before

    def shortcut(self, keys):
        """Presses a key combination in the main window; returns the windows showing before."""
        before = self.visible_windows()
        self.to_front()
        self.xdotool("windowfocus", "--sync", self.main)
        self.keys(keys)
        return before

    def file_dialog(self, before, path):
        """Answers with `path` the file dialog that opened beside the windows `before`."""
        dialog = self.wait_new_window(before, "the file dialog")
        self.xdotool("windowfocus", "--sync", dialog)
        self.keys("ctrl+a")
        self.xdotool("type", "--delay", 20, path)
        # The name field may be showing its completion list, which takes the first Return.
        closed = lambda: dialog not in self.visible_windows()  # noqa: E731
        for _ in range(3):
            self.settle()
            self.xdotool("windowfocus", "--sync", dialog)
            self.keys("Return")
            try:
                wait_for("the file dialog to close", closed, 2)
                return
            except SessionError:
                pass
        wait_for("the file dialog to close", closed, 10)

    def keep_evidence(self, folder, name):
        """The whole screen and the program's output, for a flow that failed."""
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(folder, name + ".png")],
                       env=self.session.env)
        with open(os.path.join(folder, name + ".log"), "w") as f:
            f.write(self.log())

    def memo(self):
        """The pixels of the log as the screen shows them."""
        x, y, width, height = MEMO
        return subprocess.run(["import", "-window", self.main, "-crop",
                               "%dx%d+%d+%d" % (width, height, x, y), "+repage", "rgb:-"],
                              env=self.session.env, capture_output=True, check=True).stdout

    def settled_memo(self, before, what):
        """The log once it shows something other than `before` and has stopped changing."""
        shots = [before]

        def settled():
            shots.append(self.memo())
            return shots[-1] != before and shots[-1] == shots[-2]
        wait_for(what, settled, 20, 0.3)
        return shots[-1]

    def answer_box(self, box, what):
        """Presses Return in the box `box` and waits for it to close."""
        self.xdotool("windowfocus", "--sync", box)
        self.keys("Return")
        wait_for(what + " to close", lambda: box not in self.visible_windows(), 10)

    def screenshot(self, path):
        subprocess.run(["import", "-window", self.main, path], env=self.session.env, check=True)

    def end_with_sigterm(self):
        self.program.send_signal(signal.SIGTERM)
        try:
            code = self.program.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise FlowFailure("SIGTERM did not end the program")
        expect(code == 0, "SIGTERM ended the program with %d:\n%s" % (code, self.log()))


def read_wav(path):
    """(channels, rate, bits, data bytes) of a canonical 44-byte-header WAV file."""
    with open(path, "rb") as f:
        data = f.read()
    expect(data[:4] == b"RIFF" and data[8:16] == b"WAVEfmt ", path + " is not a WAV file")
    _, channels, rate, _, _, bits = struct.unpack("<HHIIHH", data[20:36])
    expect(data[36:40] == b"data", path + " has no data chunk after its format")
    size = struct.unpack("<I", data[40:44])[0]
    return channels, rate, bits, data[44:44 + size]


def wait_for_file(path):
    # The program writes beside the target and renames at the end: once the name exists the
    # file is whole.
    wait_for("the saved file " + path, lambda: os.path.exists(path), 20)


def check_capture_loops(capture, block):
    """The capture is silence, then `block` over and over, the last time cut off by Stop."""
    start = capture.find(block)
    expect(start >= 0, "the block never shows whole in the capture (%d bytes)" % len(capture))
    expect(capture[:start].count(0) == start, "sound before the block starts")
    expect(start % 2 == 0, "the block starts inside a sample")
    looped = capture[start:]
    whole = len(looped) // len(block)
    for i in range(whole):
        expect(looped[i * len(block):(i + 1) * len(block)] == block,
               "repetition %d of the block differs from the saved block" % i)
    rest = looped[whole * len(block):]
    expect(block.startswith(rest), "the last, cut-off repetition differs from the block")
    expect(whole >= 2, "only %d whole repetitions in 3 s of playing" % whole)
    return whole, start


def draw_play_save(session, user, options):
    user.stroke([(INK_LEFT, 200), (120, 40), (260, 180), (380, 60), (INK_RIGHT, 120)])
    user.click(GENERATE)
    if options.screenshot:
        user.screenshot(options.screenshot)
    user.click(PLAY)
    time.sleep(3)
    user.click(STOP)
    # Stopped once "再生" can be pressed again.
    user.wait_tree("再生 to be enabled after 停止",
                   lambda tree: user.button_enabled(user.say("再生"), tree))
    saved = session.path("drawn.wav")
    user.file_dialog(user.menu(MENU_SAVE), saved)
    wait_for_file(saved)
    user.end_with_sigterm()

    channels, rate, bits, data = read_wav(saved)
    expect((channels, rate, bits) == (1, 44100, 16),
           "saved as %d channels, %d Hz, %d bits" % (channels, rate, bits))
    second_bytes = rate * 2
    expect(len(data) == 3 * second_bytes, "saved %d bytes, not three seconds" % len(data))
    block = data[:second_bytes]
    expect(data == block * 3, "the three seconds of the saved file differ")
    expect(block.count(0) < len(block), "the saved block is silent: the stroke made nothing")
    whole, start = check_capture_loops(session.read_capture(), block)
    return "saved three equal seconds; the capture loops them sample-exact (%d whole " \
           "repetitions after %.3f s of silence)" % (whole, start / second_bytes)


def open_edit_save(session, user, _options):
    opened, saved = session.path("sox.wav"), session.path("edited.wav")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", opened,
                    "synth", "4", "sine", "440", "sine", "660", "vol", "0.5"], check=True)
    finished = user.finished()
    user.file_dialog(user.menu(MENU_OPEN), opened)
    user.wait_finished(finished, "the Open to finish")
    # The track bar to second 2: Home, then two steps to the right.
    user.click(TRACK_BAR_HANDLE)
    user.keys("Home", "Right", "Right")
    user.click(CONFIRM)
    user.wait_finished(finished + 1, "決定 to finish")
    user.stroke([(INK_LEFT, 30), (250, 210), (INK_RIGHT, 30)])
    user.click(GENERATE)
    user.file_dialog(user.menu(MENU_SAVE), saved)
    wait_for_file(saved)
    user.end_with_sigterm()

    before, after = read_wav(opened), read_wav(saved)
    expect(before[:3] == after[:3], "saved as %s, opened as %s" % (after[:3], before[:3]))
    old, new = before[3], after[3]
    expect(len(old) == len(new), "saved %d data bytes of %d" % (len(new), len(old)))
    second_bytes = 44100 * 4
    changed = [s for s in range(len(old) // second_bytes)
               if old[s * second_bytes:(s + 1) * second_bytes]
               != new[s * second_bytes:(s + 1) * second_bytes]]
    expect(changed == [2], "seconds changed: %s, expected only second 2" % changed)
    return "of the four seconds of the sox file only second 2 changed"


def second_start(session, user, options):
    for answer in ("Return", "SIGTERM"):
        second = session.spawn([options.program], log="second.log")
        box = wait_for("the second start's box", lambda: user.boxes(second), 20)[0]
        expect(user.visible_windows(second) == {box},
               "the second start shows more than its box: %s" % user.visible_windows(second))
        user.wait_tree("the second start's box to say so",
                       lambda tree: accessibility.find(tree, name="すでに起動しています。"),
                       process=second)
        if answer == "Return":
            user.xdotool("windowfocus", "--sync", box)
            user.keys("Return")
        else:
            # A session manager ending the session: the box must not keep the start alive.
            second.send_signal(signal.SIGTERM)
        try:
            code = second.wait(timeout=15 if answer == "Return" else 5)
        except subprocess.TimeoutExpired:
            raise FlowFailure("the second start did not end after its box got %s" % answer)
        expect(code == 0, "the refused second start exited with %d after %s" % (code, answer))
    user.check_running()
    user.end_with_sigterm()
    return "a second start shows its box, ends with 0 once it is answered or at once on " \
           "SIGTERM; the first runs on"


def sox_file(session, name, *options, channels=2):
    path = session.path(name)
    subprocess.run(["sox", "-n", "-r", "44100", "-c", str(channels), *options, path,
                    "synth", "2.5", "sine", "300", "sine", "500", "vol", "0.5"], check=True)
    return path


def expect_same_samples(opened, saved):
    before, after = read_wav(opened), read_wav(saved)
    expect(before == after, "the saved file's format or data differ from the opened one's")


def save_same_samples(user, opened, saved):
    """Once the Open has finished, Ctrl+S through the dialog, then the end: the saved file holds
    the opened file's samples."""
    user.wait_tree("the Open to finish",
                   lambda tree: user.log_lines(tree)[-2:] == ["完了！", ""])
    user.file_dialog(user.shortcut("ctrl+s"), saved)
    wait_for_file(saved)
    user.end_with_sigterm()
    expect_same_samples(opened, saved)


def keys_open_save(session, user, _options):
    opened, saved = sox_file(session, "keys.wav", "-b", "16"), session.path("keys-saved.wav")
    user.file_dialog(user.shortcut("ctrl+o"), opened)
    save_same_samples(user, opened, saved)
    return "Ctrl+O opened the file through the dialog and Ctrl+S saved the same samples"


def start_with_file(session, user, options, name, bits):
    """Ends the flow's own start and starts the program anew with a file sox made."""
    user.end_with_sigterm()
    path = sox_file(session, name, "-b", bits)
    return path, User(session, options.program, [os.path.relpath(path)])


def file_argument(session, user, options):
    opened, user = start_with_file(session, user, options, "argument.wav", "16")
    save_same_samples(user, opened, session.path("argument-saved.wav"))
    return "the file named by a relative path opened at start; Ctrl+S saved the same samples"


def option_named_files(session, user, options):
    """Files named like Qt's own options, after "--": each opens, and Qt takes neither for an
    option ("-platform offscreen" would take the windows off the screen)."""
    user.end_with_sigterm()
    for i, (name, extra) in enumerate((("-style.wav", []), ("-platform", ["offscreen"]))):
        opened = sox_file(session, name, "-b", "16", "-t", "wav")
        user = User(session, options.program, ["--", name, *extra], cwd=session.dir)
        user.wait_tree("the Open of " + name,
                       lambda tree: user.log_lines(tree)[-2:] == ["完了！", ""])
        expect(name in user.log_lines(), "the log does not name the file " + name)
        save_same_samples(user, opened, session.path("option-saved-%d.wav" % i))
    return "-style.wav and -platform after -- opened as files; Ctrl+S saved the same samples"


def refused_argument(session, user, options):
    _, user = start_with_file(session, user, options, "eight.wav", "8")
    saved = session.path("drawing.wav")
    # The box is a dialog of the main window, with the same title; it says why.
    box = wait_for("the refusal box", user.boxes, 20)[0]
    expect(user.transient_for(box) == int(user.main),
           "the refusal box does not belong to the main window")
    user.wait_tree("the refusal box to say why",
                   lambda tree: accessibility.find(tree, name="16bitフォーマット以外のファイルは非対応です。"))
    user.xdotool("windowfocus", "--sync", box)
    user.keys("Return")
    wait_for("the box to close", lambda: box not in user.visible_windows(), 10)
    user.file_dialog(user.shortcut("ctrl+s"), saved)
    wait_for_file(saved)
    user.end_with_sigterm()
    channels, rate, bits, data = read_wav(saved)
    expect((channels, rate, bits, len(data)) == (1, 44100, 16, 3 * 88200),
           "saved %d channels at %d Hz, %d bytes: not the drawing mode's three seconds"
           % (channels, rate, len(data)))
    return "the 8-bit file was refused with its box; Save then wrote the drawing mode's 3 s"


def picture_rgb(strip, k):
    """The RGB bytes of picture k of a 510 x 2400 strip, read by ImageMagick."""
    return subprocess.run(["convert", strip, "-crop", "510x240+0+%d" % (240 * k), "+repage",
                           "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout


def pixel(rgb, x, y):
    return tuple(rgb[3 * (510 * y + x):3 * (510 * y + x) + 3])


def wavetable_marker(path):
    """The chunk ids of a RIFF file and the text of its clm chunk."""
    with open(path, "rb") as f:
        data = f.read()
    ids, marker, at = [], None, 12
    while at + 8 <= len(data):
        cid, size = data[at:at + 4].decode("latin-1"), struct.unpack("<I", data[at + 4:at + 8])[0]
        ids.append(cid)
        if cid == "clm ":
            marker = data[at + 8:at + 8 + size].decode("latin-1")
        at += 8 + size + size % 2
    return ids, marker


def picture_files(session, user, options):
    line = session.path("line.png")
    # A paint program's line: black, 3 pixels wide, smoothed with grey edges.
    subprocess.run(["convert", "-size", "510x240", "xc:white", "-stroke", "black",
                    "-strokewidth", "3", "-draw", "line 60,60 400,180", line], check=True)
    # Stereo, so that the right-channel window shows.
    shown = user.visible_windows()
    user.click(STEREO)
    right = user.wait_new_window(shown, "the right-channel window")
    user.stroke([(50, 200), (450, 200)])
    before, after = session.path("before.png"), session.path("after.png")
    user.file_dialog(user.popup_from_end(MENU_EXPORT_PICTURES), before)
    wait_for_file(before)
    user.file_dialog(user.popup_from_end(MENU_IMPORT_PICTURES), line)
    user.file_dialog(user.popup_from_end(MENU_EXPORT_PICTURES), after)
    wait_for_file(after)
    if options.shots:
        user.screenshot(os.path.join(options.shots, "picture-import-main.png"))

    new = picture_rgb(after, 0)
    expect(pixel(new, 230, 120) == (0, 0, 0), "the imported line is not ink at (230, 120)")
    expect(all(pixel(new, x, 200) != (0, 0, 0) for x in range(50, 451)),
           "the stroke the import replaced is still there")
    expect(all(picture_rgb(before, k) == picture_rgb(after, k) for k in range(1, 10)),
           "pictures the import did not name changed")

    table = session.path("table.wav")
    user.file_dialog(user.popup_from_end(MENU_EXPORT_WAVETABLE), table)
    wait_for_file(table)
    ids, marker = wavetable_marker(table)
    expect(ids == ["fmt ", "clm ", "data"], "the wavetable's chunks are %s" % ids)
    expect(marker == "<!>2048 00000000 wavetable Sonoquill", "its marker is %r" % marker)

    # The right-channel window's own items work on its own pictures.
    user.file_dialog(user.popup_from_end(MENU_IMPORT_PICTURES, right), line)
    right_strip = session.path("right.png")
    user.file_dialog(user.popup_from_end(MENU_EXPORT_PICTURES, right), right_strip)
    wait_for_file(right_strip)
    if options.shots:
        subprocess.run(["import", "-window", right,
                        os.path.join(options.shots, "picture-import-right.png")],
                       env=session.env, check=True)
    expect(picture_rgb(right_strip, 0) == new, "the right window's import differs from the main's")
    user.end_with_sigterm()
    return "a smoothed line imported as ink in both windows; the strips and the wavetable hold it"


def table_wav(path, samples, bits=16, marker=None):
    """A mono WAV file of `samples` (on the full scale of `bits`), with a clm chunk when given."""
    width = bits // 8
    data = b"".join(struct.pack("<i", s)[:width] for s in samples)
    body = b"WAVE" + b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, 44100, 44100 * width, width, bits)
    if marker:
        text = marker.encode()
        body += b"clm " + struct.pack("<I", len(text)) + text + b"\0" * (len(text) % 2)
    body += b"data" + struct.pack("<I", len(data)) + data
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)
    return path


def wavetable_import(session, user, options):
    import math
    # An unmarked bank of 64 frames of 256 (a sine turning into a saw), a marked table of 16
    # frames of 2048 in 24 bits (a saw gaining partials), and 5120 samples that tell no frame size.
    bank = table_wav(session.path("bank.wav"), [
        round(30000 * ((1 - f / 63) * math.sin(2 * math.pi * i / 256) + f / 63 * (2 * i / 256 - 1)))
        for f in range(64) for i in range(256)])
    marked = table_wav(session.path("marked.wav"), [
        round(0.6 * 8388607 * sum(math.sin(2 * math.pi * h * i / 2048) / h for h in range(1, f + 2)))
        for f in range(16) for i in range(2048)], bits=24, marker="<!>2048 10000000 wavetable")
    odd = table_wav(session.path("odd.wav"),
                    [round(12000 * math.sin(i / 40.0)) for i in range(5120)])
    shown = user.visible_windows()
    user.click(STEREO)
    right = user.wait_new_window(shown, "the right-channel window")

    main_strip, right_strip, odd_strip = (session.path(n) for n in ("main.png", "right.png",
                                                                    "odd.png"))
    user.file_dialog(user.popup_from_end(MENU_IMPORT_WAVETABLE), bank)
    user.file_dialog(user.popup_from_end(MENU_EXPORT_PICTURES), main_strip)
    wait_for_file(main_strip)
    if options.shots:
        user.screenshot(os.path.join(options.shots, "wavetable-import-main.png"))
    user.file_dialog(user.popup_from_end(MENU_IMPORT_WAVETABLE, right), marked)
    user.file_dialog(user.popup_from_end(MENU_EXPORT_PICTURES, right), right_strip)
    wait_for_file(right_strip)
    if options.shots:
        subprocess.run(["import", "-window", right,
                        os.path.join(options.shots, "wavetable-import-right.png")],
                       env=session.env, check=True)

    # The length tells no frame size: a box asks, and Return takes the first size offered.
    user.file_dialog(user.popup_from_end(MENU_IMPORT_WAVETABLE), odd)
    box = wait_for("the frame-size question", user.boxes, 20)[0]
    expect(user.transient_for(box) == int(user.main),
           "the frame-size question does not belong to the main window")
    if options.shots:
        subprocess.run(["import", "-window", box,
                        os.path.join(options.shots, "wavetable-import-question.png")],
                       env=session.env, check=True)
    user.answer_box(box, "the frame-size question")
    user.file_dialog(user.popup_from_end(MENU_EXPORT_PICTURES), odd_strip)
    wait_for_file(odd_strip)
    user.end_with_sigterm()

    headless = {k: v for k, v in session.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    for table, strip, more in ((bank, main_strip, []), (marked, right_strip, []),
                               (odd, odd_strip, ["--frame", "256"])):
        made = session.path("cli-" + os.path.basename(strip))
        result = subprocess.run([options.program, "--from-wavetable", table, "-o", made, *more],
                                env=headless, capture_output=True, text=True)
        expect(result.returncode == 0, "--from-wavetable exited %d: %s"
               % (result.returncode, result.stderr))
        expect(all(picture_rgb(strip, k) == picture_rgb(made, k) for k in range(10)),
               "the window's import of %s differs from --from-wavetable's" % table)
    return "a bank of 64 and a marked 24-bit table imported in both windows, a length without " \
        "a frame size asked about; each strip is what --from-wavetable draws"


def window_and_command_line(session, user, options):
    opened, saved = sox_file(session, "both.wav", "-b", "16"), session.path("window.wav")
    user.file_dialog(user.menu(MENU_OPEN), opened)
    # The Open runs on the windows' thread: the clicks below wait in the queue until it ends.
    user.click(TRACK_BAR_HANDLE)
    user.keys("Home", "Right")
    # The track bar says the second it chose before 決定 loads it.
    chosen = "再生位置 1秒"
    user.wait_tree("the track bar at second 1", lambda t: accessibility.find(
        accessibility.window(t, "Sonoquill") or [], role="label", name=chosen))
    user.click(CONFIRM)
    user.click(GENERATE)
    user.file_dialog(user.shortcut("ctrl+s"), saved)
    wait_for_file(saved)
    user.end_with_sigterm()

    headless = {k: v for k, v in session.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    def run(*args):
        result = subprocess.run([options.program, *args], env=headless, capture_output=True,
                                text=True)
        expect(result.returncode == 0, "%s exited %d: %s" % (args[0], result.returncode,
                                                            result.stderr))
    left, right, made = (session.path(n) for n in ("left.png", "right.png", "made.wav"))
    run("--draw", opened, "-o", left, "--second", "1")
    run("--draw", opened, "-o", right, "--second", "1", "--right")
    run("--render", left, right, "-o", made)
    window, command_line = read_wav(saved)[3], read_wav(made)[3]
    second = 44100 * 4
    expect(len(command_line) == second, "--render wrote %d bytes" % len(command_line))
    expect(window[second:2 * second] == command_line,
           "the window's second 1 differs from --draw then --render")
    return "second 1 of the window's save equals --draw then --render of it, run without a display"


def icons_of(user, window):
    """{(width, height): [ARGB pixels]} of a window's _NET_WM_ICON."""
    out = subprocess.run(["xprop", "-id", window, "-notype", "-f", "_NET_WM_ICON", "32c",
                          " = $0+", "_NET_WM_ICON"], env=user.session.env, capture_output=True,
                         text=True).stdout
    expect(" = " in out, "window %s carries no icon: %s" % (window, out.strip()))
    values = [int(v) for v in out.split(" = ", 1)[1].split(",")]
    icons = {}
    while len(values) >= 2:
        width, height = values[0], values[1]
        icons[(width, height)] = values[2:2 + width * height]
        values = values[2 + width * height:]
    return icons


def window_class(user, window):
    out = subprocess.run(["xprop", "-id", window, "-notype", "WM_CLASS"], env=user.session.env,
                         capture_output=True, text=True).stdout
    return [part.strip().strip('"') for part in out.split(" = ", 1)[-1].split(",")]


def window_icons(session, user, options):
    _, user = start_with_file(session, user, options, "stereo.wav", "16")
    right = user.wait_new_window({user.main}, "the right-channel window")
    desktop_entry = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                 "packaging", "org.sonoquill.Sonoquill.desktop")
    with open(desktop_entry) as f:
        wm_class = [line.split("=", 1)[1].strip() for line in f
                    if line.startswith("StartupWMClass=")]
    for name, window in (("main", user.main), ("right-channel", right)):
        icons = icons_of(user, window)
        for side in (16, 32, 48, 64):
            expect((side, side) in icons, "the %s window's icon lacks %dx%d: it has %s"
                   % (name, side, side, sorted(icons)))
        # The picture: a light yellow card framed in blue with a green pen, on nothing.
        pixels = icons[(64, 64)]
        card, frame, pen = 0xffffffe1, 0xff0000ff, 0xff008000
        expect(pixels.count(card) > len(pixels) // 3 and frame in pixels and pen in pixels
               and pixels[0] >> 24 == 0, "the %s window's icon is not the program's picture"
               % name)
        expect(len(wm_class) == 1 and wm_class[0] in window_class(user, window),
               "the %s window's class %s does not hold the desktop entry's StartupWMClass %s"
               % (name, window_class(user, window), wm_class))
    user.end_with_sigterm()
    return "both windows carry the program's icon at %s and the class %s" % (
        ", ".join("%dx%d" % size for size in sorted(icons)), wm_class[0])


def hand_over(session, user, path):
    """A second start with `path`, as a file manager starts it: it ends at once with 0 and never
    shows a window of its own."""
    second = session.spawn([user.program.args[0], path], log="handing-over.log")
    seen = set()

    def ended():
        seen.update(user.visible_windows(second))
        return second.poll() is not None
    wait_for("the start that hands the file over to end", ended, 20)
    with open(session.path("handing-over.log"), errors="replace") as f:
        said = f.read()
    expect(second.returncode == 0 and not seen,
           "the start that hands the file over: exit %d, %d windows:\n%s"
           % (second.returncode, len(seen), said))


def open_with(session, user, options):
    # A mono file: the right-channel window stays away and the log shows whole.
    path = sox_file(session, "open-with.wav", "-b", "16", channels=1)
    # The log before the hand-over: the running program may open the file before the second start
    # has even ended.
    before = user.memo()
    hand_over(session, user, path)
    shown = user.settled_memo(before, "the handed file's lines in the log")
    save_same_samples(user, path, session.path("open-with-saved.wav"))

    # What a start with that file shows is what the hand-over showed.
    user = User(session, options.program, [path])
    try:
        wait_for("the log of a start with the file to show what the hand-over showed",
                 lambda: user.memo() == shown, 20)
    except SessionError:
        raise FlowFailure("the log after the hand-over differs from the log of a start with "
                          "the file")

    # The version box is open: a file handed over now waits for it. The 8-bit file's own box
    # tells when the file opened.
    refused = sox_file(session, "open-with-8.wav", "-b", "8", channels=1)
    user.to_front()
    user.xdotool("windowfocus", "--sync", user.main)
    before = user.visible_windows()
    user.keys("F1")
    menu = user.wait_new_window(before, "the window menu", timeout=10)
    user.keys(*(["Down"] * SYSTEM_MENU_VERSION), "Return")
    wait_for("the window menu to close", lambda: menu not in user.visible_windows(), 10)
    version = user.wait_new_window(before, "the version box")
    hand_over(session, user, refused)
    time.sleep(1.0)  # nothing to wait for: the file must not open in this time
    expect(user.visible_windows() - before == {version},
           "the file handed over opened while the version box was open")
    user.answer_box(version, "the version box")
    box = user.wait_new_window(before, "the 8-bit file's box after the version box closed")
    title = user.xdotool("getwindowname", box).strip()
    expect(title == "Sonoquill", "the box after the hand-over is titled %r" % title)
    user.answer_box(box, "the 8-bit file's box")
    user.end_with_sigterm()
    return "the start with the file ended at once without a window; the running program's log " \
           "showed what a start with the file shows and Ctrl+S saved the same samples; behind " \
           "the version box the file opened once the box was answered"


def capture_pitch(raw, rate):
    """The pitch of the loudest stretch of a 16-bit stereo capture, from the period at which the
    left channel best matches itself (between 100 and 300 frames: 160 to 480 Hz)."""
    left = array.array("h")
    left.frombytes(raw[:len(raw) // 4 * 4])
    left = left[0::2]
    if len(left) < 8000:
        return 0.0
    peak = max(range(0, len(left) - 4000, 1000),
               key=lambda i: sum(abs(x) for x in left[i:i + 1000]))
    part = left[peak:peak + 4000]

    def match(lag):
        return sum(part[i] * part[i + lag] for i in range(len(part) - 300))
    best = max(range(100, 301), key=match)
    # Between whole lags, by a parabola through the best and its neighbours.
    a, b, c = match(best - 1), match(best), match(best + 1)
    offset = 0.5 * (a - c) / (a - 2 * b + c) if a - 2 * b + c else 0.0
    return rate / (best + offset)


# (role, name) of what the window 鍵盤 holds for a user to reach, each exactly once.
KEYBOARD_CONTROLS = [("image", "鍵盤"), ("push button", "オクターブ下げ"),
                     ("push button", "オクターブ上げ"), ("slider", "イメージ"),
                     ("check box", "選択中の画像に従う"), ("slider", "音量"),
                     ("label", "MIDI入力はありません"), ("label", "出力: 既定のサウンドデバイス")]


def open_keyboard_window(user):
    """Ctrl+K in the main window; returns the window 鍵盤 and its title once it tells its
    octave."""
    before = user.shortcut("ctrl+k")
    keyboard = user.wait_new_window(before, "the window 鍵盤")
    title = user.xdotool("getwindowname", keyboard).strip()
    expect(title == user.say("Sonoquill - 鍵盤"), "the new window is titled %r" % title)
    user.wait_tree("the octave", keyboard_label(user, title, "オクターブ: 4"))
    return keyboard, title


def keyboard_label(user, title, caption):
    return lambda t: accessibility.find(accessibility.window(t, title) or [], role="label",
                                        name=user.say(caption))


def check_keyboard_controls(user, title):
    """What a screen reader finds in the window 鍵盤: each control once, in the window's words,
    none unnamed."""
    shown = accessibility.window(user.tree(), title)
    for role, name in KEYBOARD_CONTROLS:
        found = accessibility.find(shown, role=role, name=user.say(name))
        expect(len(found) == 1, "%s holds %d %s named %r, not one"
               % (title, len(found), role, user.say(name)))
    unnamed = [n["role"] for n in accessibility.walk(shown)
               if "showing" in n["states"] and not n["name"] and n["role"] != "filler"]
    expect(not unnamed, "%s shows without a name: %s" % (title, unnamed))
    return shown


def keyboard_window(session, user, options):
    user.stroke([(50, 60), (150, 200), (250, 60), (350, 200), (450, 60)])
    keyboard, title = open_keyboard_window(user)
    check_keyboard_controls(user, title)
    user.xdotool("windowfocus", "--sync", keyboard)
    # Z is C4: the drawn cycle at 261.63 Hz, in the capture of the default device.
    played = len(session.read_capture())
    user.xdotool("keydown", "z")
    time.sleep(0.8)
    user.xdotool("keyup", "z")
    time.sleep(0.3)
    heard = capture_pitch(session.read_capture()[played:], 48000)
    expect(abs(heard / 261.63 - 1) < 0.01, "Z sounded at %.2f Hz, not C4's 261.63 Hz" % heard)
    user.keys("Prior")
    user.wait_tree("Page Up to raise the octave", keyboard_label(user, title, "オクターブ: 5"))
    user.keys("Next")
    user.wait_tree("Page Down to lower it again", keyboard_label(user, title, "オクターブ: 4"))
    # Held keys: C, E and G of octave 4, and C of octave 5.
    held = ["z", "c", "b", "q"]
    for key in held:
        user.xdotool("keydown", key)
    user.settle()
    shots = [options.screenshot] if options.screenshot else []
    if options.shots:
        shots.append(os.path.join(options.shots, "keyboard-window.png"))
    for shot in shots:
        subprocess.run(["import", "-window", keyboard, shot], env=session.env, check=True)
    for key in held:
        user.xdotool("keyup", key)
    user.settle()
    silent = [user.say(text).split("%s")[0] for text in ("鍵盤の音を出せません：%s",
                                                         "鍵盤の音が止まりました：%s")]
    expect(not [line for line in user.log_lines() if line.startswith(tuple(silent))],
           "the log says the keyboard has no sound: %s" % user.log_lines())
    user.end_with_sigterm()
    return "Ctrl+K opened the window; Z sounded C4 at %.2f Hz; Page Up and Page Down moved the " \
        "octave" % heard


FLOWS = {"draw-play-save": draw_play_save, "open-edit-save": open_edit_save,
         "second-start": second_start, "keys-open-save": keys_open_save,
         "file-argument": file_argument, "option-named-files": option_named_files,
         "refused-argument": refused_argument, "picture-files": picture_files,
         "window-and-command-line": window_and_command_line, "window-icons": window_icons,
         "open-with": open_with, "keyboard-window": keyboard_window,
         "wavetable-import": wavetable_import}


# The flows that read the program's words in the session's language.
BILINGUAL = ["draw-play-save", "keyboard-window"]


def run_flow(name, options):
    """Runs one flow in a session of its own; on failure keeps a screenshot and the log."""
    width, height = round(1024 * options.scale), round(768 * options.scale)
    with DesktopSession(accessibility=True, language=options.language,
                        screen="%dx%dx24" % (width, height)) as session:
        user = None
        try:
            user = User(session, options.program, scale=options.scale)
            print("ok %s: %s" % (name, FLOWS[name](session, user, options)), flush=True)
            return True
        except (FlowFailure, SessionError) as failure:
            print("FAIL %s: %s" % (name, failure), file=sys.stderr, flush=True)
            if user is not None and options.evidence:
                user.keep_evidence(options.evidence, name)
                print("  screen and log kept in " + options.evidence, file=sys.stderr)
            return False


def check_listed(names):
    """The build runs each flow as a test of its own: a flow it does not name would never run."""
    missing, unknown = sorted(set(FLOWS) - set(names)), sorted(set(names) - set(FLOWS))
    if missing or unknown:
        sys.exit("flows without a test: %s; tests without a flow: %s" % (missing, unknown))


def main():
    if sys.argv[1:2] == ["--check-listed"]:
        check_listed(sys.argv[2:])
        return
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--screenshot", help="where draw-play-save saves the main window after "
                        "生成, keyboard-window the window 鍵盤 with keys held")
    parser.add_argument("--evidence", help="folder for the screen and log of a failed flow")
    parser.add_argument("--shots", help="folder for the windows that picture-files shows")
    parser.add_argument("--language", choices=["ja", "en"], default="ja",
                        help="the program's language (en: %s only)" % ", ".join(BILINGUAL))
    parser.add_argument("--scale", type=float, default=1, help="the program's QT_SCALE_FACTOR")
    parser.add_argument("flows", nargs="*", metavar="FLOW", help=", ".join(FLOWS))
    options = parser.parse_intermixed_args()
    unknown = [name for name in options.flows if name not in FLOWS]
    if unknown:
        parser.error("unknown flow: " + ", ".join(unknown))
    if options.language != "ja" and not set(options.flows or FLOWS) <= set(BILINGUAL):
        parser.error("only %s read the program's words in either language" % ", ".join(BILINGUAL))
    if options.scale != 1:
        os.environ["QT_SCALE_FACTOR"] = "%g" % options.scale
    options.program = os.path.abspath(options.program)
    # A signal ends the run through the sessions' clean-up, so nothing is left running.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(130))
    results = [run_flow(name, options) for name in options.flows or FLOWS]
    sys.exit(0 if all(results) else 1)


if __name__ == "__main__":
    main()
