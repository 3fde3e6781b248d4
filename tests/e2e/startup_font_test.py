#!/usr/bin/env python3
"""The start-up check of the UI font, in the real program under Qt's offscreen platform.

The windows use IPAPGothic; when it is missing the program says so on stderr once, at start-up.
Fontconfig reports a family under the name in the user's language (IPAPGothic is
"IPA Pゴシック" under a Japanese locale), so the check must hold in every locale. Each case
starts the program under a locale and a fontconfig set-up, waits for its first painted frame,
ends it with SIGTERM and reads what it wrote:

- the system's fonts, which hold IPAPGothic, under C and under Japanese: no warning;
- a private fontconfig set-up that reads the same fonts but leaves IPAPGothic out, under both
  locales: the warning, naming the family that stands in.

Each run gets its own HOME (fontconfig's cache) and XDG_RUNTIME_DIR (the instance lock).

usage: startup_font_test.py PATH/TO/sonoquill
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

FONT = "IPAPGothic"
WARNING = "Sonoquill: the font %s is not installed" % FONT
FIRST_FRAME = "sonoquill: first frame at"
LOCALES = ("C.UTF-8", "ja_JP.UTF-8")

WITHOUT_FONT = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <selectfont>
    <rejectfont><pattern><patelt name="family"><string>%s</string></patelt></pattern></rejectfont>
  </selectfont>
</fontconfig>
""" % FONT


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def start_up(program, env, folder):
    """Starts the program, waits for its first frame, ends it; returns what it wrote."""
    log_path = os.path.join(folder, "stderr.log")
    with open(log_path, "wb") as log:
        process = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=log)
    try:
        deadline = time.monotonic() + 30
        while True:
            with open(log_path, errors="replace") as log:
                text = log.read()
            if FIRST_FRAME in text:
                break
            if process.poll() is not None:
                fail("the program ended with %d before its first frame:\n%s"
                     % (process.returncode, text))
            if time.monotonic() > deadline:
                fail("no first frame within 30 s:\n" + text)
            time.sleep(0.05)
        process.send_signal(signal.SIGTERM)
        code = process.wait(timeout=15)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    with open(log_path, errors="replace") as log:
        text = log.read()
    if code != 0:
        fail("SIGTERM ended the program with %d:\n%s" % (code, text))
    return text


def main():
    program = sys.argv[1]
    # The locale comes from LANG alone here: what could override it is left out.
    base = {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "LANGUAGE", "FONTCONFIG_FILE",
                         "FONTCONFIG_PATH") and not k.startswith("LC_")}
    base.update(QT_QPA_PLATFORM="offscreen", SONOQUILL_STARTUP_PROBE="1")
    cases = [(lang, fonts, fonts == "without " + FONT)
             for fonts in ("the system's fonts", "without " + FONT) for lang in LOCALES]
    for lang, fonts, warns in cases:
        what = "LANG=%s, %s" % (lang, fonts)
        with tempfile.TemporaryDirectory(prefix="sonoquill-font-") as folder:
            runtime = os.path.join(folder, "run")
            os.mkdir(runtime, 0o700)
            env = dict(base, LANG=lang, HOME=folder, XDG_RUNTIME_DIR=runtime,
                       XDG_CACHE_HOME=os.path.join(folder, "cache"))
            if warns:
                config = os.path.join(folder, "fonts.conf")
                with open(config, "w") as f:
                    f.write(WITHOUT_FONT)
                env["FONTCONFIG_FILE"] = config
            text = start_up(program, env, folder)
        warnings = [line for line in text.splitlines() if line.startswith(WARNING)]
        if warns and len(warnings) != 1:
            fail("%s: expected one warning about %s, the program wrote:\n%s" % (what, FONT, text))
        if not warns and warnings:
            fail("%s: a warning although %s is installed:\n%s" % (what, FONT, text))
        if warns and warnings[0].rstrip().endswith("will use"):
            fail("%s: the warning names no stand-in: %s" % (what, warnings[0]))
        print("ok %s: %s" % (what, warnings[0] if warns else "no warning"))


if __name__ == "__main__":
    main()
