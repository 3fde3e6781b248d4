#!/usr/bin/env python3
"""The real program as processes, under Qt's offscreen platform (no display needed).

- Without any display it says so and exits 1 instead of letting Qt abort; --version and --help
  answer without one (also while another instance runs), and an unknown option exits 2; so do
  the conversions (--draw, --render, --wavetable), which exit 1 with one line when they fail.
- Two starts at once: exactly one keeps running; the other shows "すでに起動しています。" and
  exits 0. Nobody can press a button under the offscreen platform, so the runs set
  SONOQUILL_TEST_AUTOCLOSE_BOXES=0: each box is still shown, answers itself with its default
  button and is written to stderr with its answer, which is what this test reads.
- A second start with a file ("Open with" in a file manager) hands it to the running program and
  exits 0 without a box; the running program opens it, relative to the second start's folder,
  and shows the box that file gets (an 8-bit file here). When the running program does not
  answer (it is stopped), the second start says so on stderr and exits 1 within a few seconds,
  and the file is not opened when the program goes on.
- SIGTERM (how a session manager ends programs) closes the running one through its close
  handler: exit code 0, not death by the signal, and the instance lock is free again.
- Without XDG_RUNTIME_DIR the lock lives in a folder of the user's own in TMPDIR, made with mode
  0700; a folder others may write in is refused with one line on stderr, and the program runs
  without the guard.

Each run gets its own XDG_RUNTIME_DIR, so parallel test runs never refuse each other.

usage: instance_and_session_end.py PATH/TO/sonoquill
"""
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time

from desktop_session import speaking

REFUSAL = "すでに起動しています。"


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


HANDED_OVER_BOX = "message box [Sonoquill] 16bitフォーマット以外のファイルは非対応です。 -> OK"
UNREACHABLE = "Sonoquill: 起動中の Sonoquill から応答がないため、ファイルを渡せませんでした: "


def start(program, env, args=(), log=None, cwd=None):
    """The program's output goes to pipes, or with `log` to that file, which can be read while
    the program runs."""
    if log is None:
        return subprocess.Popen([program, *args], env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, cwd=cwd)
    with open(log, "wb") as out:
        return subprocess.Popen([program, *args], env=env, stdout=out, stderr=out, cwd=cwd)


def eight_bit_wav(path):
    """A WAV file the program refuses with a box of its own: 8-bit samples."""
    data = bytes([128, 130, 126, 128])
    body = (b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, 1, 8000, 8000, 1, 8)
            + b"data" + struct.pack("<I", len(data)) + data)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def check_options(program, env):
    """The options that answer at once: no display, no instance lock."""
    cases = [(["--version"], 0, "Sonoquill version 1.03\n", None),
             (["--help"], 0, "Usage: sonoquill [FILE]", None),
             (["-h", "song.wav"], 0, "Usage: sonoquill [FILE]", None),
             (["--bogus"], 2, None, "unknown option --bogus\nUsage: sonoquill [FILE]"),
             (["--draw", "in.wav"], 2, None, "--draw needs -o OUTPUT\nUsage: sonoquill [FILE]"),
             (["--play", "song.mid", "-o", "out.wav"], 2, None,
              "--play needs --with PICTURES.png\nUsage: sonoquill [FILE]"),
             (["--play", "song.mid", "--with", "p.png", "-o", "out.wav", "--position", "11"], 2,
              None, "--position needs a position from 1.0 to 10.0\nUsage: sonoquill [FILE]"),
             (["--play", "/nonexistent/song.mid", "--with", "/nonexistent/p.png", "-o",
               "/nonexistent/out.wav"], 1, None,
              "sonoquill: cannot open /nonexistent/song.mid: No such file or directory\n"),
             (["--render", "in.png", "-o", "a.wav", "-o", "b.wav"], 2, None,
              "-o is given more than once\nUsage: sonoquill [FILE]"),
             (["--render", "/nonexistent/in.png", "-o", "/nonexistent/out.wav"], 1, None,
              "sonoquill: cannot open /nonexistent/in.png: No such file or directory\n")]
    for args, code, out, err in cases:
        run = subprocess.run([program, *args], env=env, capture_output=True, timeout=30)
        stdout, stderr = run.stdout.decode(), run.stderr.decode()
        if (run.returncode != code or (out is not None and not stdout.startswith(out))
                or (err is not None and err not in stderr)):
            fail("%s: exit %d, stdout %r, stderr %r" % (" ".join(args), run.returncode, stdout,
                                                       stderr))


def wait_any_exit(processes, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        done = [p for p in processes if p.poll() is not None]
        if done:
            return done
        time.sleep(0.05)
    return []


def output(process):
    """What a process started with pipes wrote (one with a log file writes there)."""
    out, err = process.communicate(timeout=10)
    return (out or b"").decode("utf-8", "replace") + (err or b"").decode("utf-8", "replace")


def holds_open(pid, path):
    fd_dir = "/proc/%d/fd" % pid
    try:
        for fd in os.listdir(fd_dir):
            try:
                if os.readlink(os.path.join(fd_dir, fd)) == path:
                    return True
            except OSError:
                pass
    except OSError:
        pass
    return False


def wait_until_locked(runtime_dir, process, timeout=15):
    """The program keeps its lock file open exactly while it holds the lock (a refused start
    closes it and ends). Looking at its descriptors leaves the lock alone; probing it with
    flock(1) could make a start that is just coming up refuse."""
    lock = os.path.realpath(os.path.join(runtime_dir, "Sonoquill.lock"))
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if process.poll() is not None:
            fail("the program ended on its own:\n" + output(process))
        if holds_open(process.pid, lock):
            time.sleep(0.2)
            if process.poll() is None and holds_open(process.pid, lock):
                return
        time.sleep(0.05)
    fail("the program never took its instance lock")


def end_with_sigterm(process, what):
    process.send_signal(signal.SIGTERM)
    try:
        code = process.wait(timeout=15)
    except subprocess.TimeoutExpired:
        process.kill()
        fail(what + ": SIGTERM did not end the program")
    text = output(process)
    if code != 0:
        fail("%s: SIGTERM ended the program with %d, expected 0 through its close handler:\n%s"
             % (what, code, text))


def main():
    program = os.path.abspath(sys.argv[1])
    # Japanese whatever the caller's locale: the boxes and messages checked are Japanese.
    base = speaking({k: v for k, v in os.environ.items()
                     if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}, "ja")

    # No display at all.
    bare = subprocess.run([program], env=base, capture_output=True, timeout=30)
    if bare.returncode != 1 or b"no display" not in bare.stderr:
        fail("without a display: exit %d, stderr %r" % (bare.returncode, bare.stderr))
    check_options(program, base)

    with tempfile.TemporaryDirectory(prefix="sonoquill-e2e-") as runtime:
        os.chmod(runtime, 0o700)
        env = dict(base, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime,
                   SONOQUILL_TEST_AUTOCLOSE_BOXES="0")

        # Two starts at once.
        both = [start(program, env), start(program, env)]
        done = wait_any_exit(both, timeout=30)
        if len(done) != 1:
            for p in both:
                p.kill()
            fail("expected exactly one of two starts to end, %d did" % len(done))
        refused = done[0]
        running = both[1] if refused is both[0] else both[0]
        text = output(refused)
        if refused.returncode != 0:
            fail("the refused start exited %d:\n%s" % (refused.returncode, text))
        if REFUSAL not in text or "[Sonoquill]" not in text:
            fail("the refused start did not show its box:\n" + text)
        time.sleep(1.0)
        if running.poll() is not None:
            fail("the other start did not keep running:\n" + output(running))
        wait_until_locked(runtime, running)
        # While it runs: the options still answer.
        check_options(program, base)
        end_with_sigterm(running, "the running program")

        # The lock is free again: the next start runs, and SIGTERM right after its start-up
        # still goes through the close handler.
        again = start(program, env)
        wait_until_locked(runtime, again)
        if again.poll() is not None:
            fail("a start after the first ended was refused:\n" + output(again))
        end_with_sigterm(again, "a later start")

        check_hand_over(program, env, runtime)

    check_private_folder(program, base)

    print("ok: no display refused, the options answer without one; one of two starts runs, the "
          "other refuses with exit 0; a start with a file hands it over, or exits 1 when the "
          "running program does not answer; SIGTERM closes with exit 0")


def check_private_folder(program, base):
    """Without XDG_RUNTIME_DIR the lock lives in sonoquill-UID, a folder of the user's own in the
    temporary directory: made with mode 0700, and refused, with one line, once others may write
    in it; the program then runs without the guard."""
    with tempfile.TemporaryDirectory(prefix="sonoquill-tmp-") as temp:
        env = {k: v for k, v in base.items() if k != "XDG_RUNTIME_DIR"}
        env.update(QT_QPA_PLATFORM="offscreen", TMPDIR=temp, SONOQUILL_TEST_AUTOCLOSE_BOXES="0")
        folder = os.path.join(temp, "sonoquill-%d" % os.geteuid())
        running = start(program, env)
        wait_until_locked(folder, running)
        if os.stat(folder).st_mode & 0o777 != 0o700:
            fail("the private folder has mode %o" % (os.stat(folder).st_mode & 0o777))
        second = subprocess.run([program], env=env, capture_output=True, timeout=30)
        if second.returncode != 0 or REFUSAL not in second.stderr.decode("utf-8", "replace"):
            fail("a second start beside a private folder: exit %d, stderr %r"
                 % (second.returncode, second.stderr))
        end_with_sigterm(running, "the program with a private folder")

        os.chmod(folder, 0o777)
        log = os.path.join(temp, "open.log")
        unguarded = start(program, env, log=log)
        time.sleep(1.5)
        if unguarded.poll() is not None:
            fail("a start beside a folder open to everyone did not run:\n" + read(log))
        end_with_sigterm(unguarded, "the program without the guard")
        said = [line for line in read(log).splitlines() if folder in line]
        if len(said) != 1 or "二重起動を防がずに起動します。" not in said[0]:
            fail("a folder open to everyone was not refused with one line:\n" + read(log))


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def check_hand_over(program, env, runtime):
    log = os.path.join(runtime, "running.log")
    folder = os.path.join(runtime, "elsewhere")
    os.mkdir(folder)
    eight_bit_wav(os.path.join(folder, "eight.wav"))
    running = start(program, env, log=log)
    try:
        hand_overs(program, env, runtime, folder, log, running)
    finally:
        if running.poll() is None:  # a check failed: leave nothing running
            running.send_signal(signal.SIGCONT)
            running.kill()
            running.wait()


def hand_overs(program, env, runtime, folder, log, running):
    wait_until_locked(runtime, running)

    # From another folder, by a relative name, as a file manager may start it.
    hand_over(program, env, folder, log, running, boxes=1)

    # A stopped program cannot answer: the second start gives up by itself.
    running.send_signal(signal.SIGSTOP)
    try:
        began = time.monotonic()
        stuck = start(program, env, ["eight.wav"], cwd=folder)
        try:
            stuck.wait(timeout=20)
        except subprocess.TimeoutExpired:
            stuck.kill()
            fail("a second start waited for ever for a stopped program")
        took = time.monotonic() - began
        text = output(stuck)
        if stuck.returncode != 1 or UNREACHABLE + "eight.wav" not in text:
            fail("a second start to a stopped program: exit %d after %.1f s, expected 1 with "
                 "the message:\n%s" % (stuck.returncode, took, text))
    finally:
        running.send_signal(signal.SIGCONT)
    # Going on, the program finds the request of the start that gave up before the next one, and
    # does not open that file: the next hand-over brings the second box, not the third.
    hand_over(program, env, folder, log, running, boxes=2)
    end_with_sigterm(running, "the program that took the files")
    if read(log).count("message box") != 2:
        fail("a file whose sender gave up was opened after all:\n" + read(log))


def hand_over(program, env, folder, log, running, boxes):
    """A second start with the 8-bit file ends at once with 0 and no box of its own; the
    running program opens the file and shows its box, the `boxes`-th in its log."""
    second = start(program, env, ["eight.wav"], cwd=folder)
    if wait_any_exit([second], timeout=30) != [second]:
        second.kill()
        fail("a second start with a file did not end:\n" + output(second))
    text = output(second)
    if second.returncode != 0 or "message box" in text:
        fail("a second start with a file: exit %d, expected 0 without a box:\n%s"
             % (second.returncode, text))
    deadline = time.monotonic() + 15
    while read(log).count(HANDED_OVER_BOX) < boxes:
        if time.monotonic() > deadline or running.poll() is not None:
            fail("the running program did not open the file handed over:\n" + read(log))
        time.sleep(0.05)


if __name__ == "__main__":
    main()
