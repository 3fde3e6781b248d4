#!/usr/bin/env python3
"""The real program as a native Wayland client, under a headless Weston of its own.

On Wayland the program draws its windows' title bars itself, and Qt's own title bar would offer
a maximise button; the windows therefore wear a title bar of ours instead (system menu, minimise,
close). This test reads the program's Wayland requests (WAYLAND_DEBUG) and checks the main
window's toplevel:

- it is titled "Sonoquill" and asks for one fixed size: minimum and maximum the same;
- its window geometry is exactly that size, starting at the surface's corner: no decoration of
  Qt's (which adds its margins round the window and draws the maximise button) surrounds it;
- its app id is the name of the desktop entry, org.sonoquill.Sonoquill, by which the desktop
  ties the window to its launcher and icon.

The program is killed afterwards, not ended with SIGTERM: Qt 6.4's Wayland plug-in now and then
hangs in its own clean-up at exit (its event thread never wakes), which is not what this test is
about.

Each run gets its own XDG_RUNTIME_DIR for Weston's socket and the program's instance lock.

usage: wayland_title_bar_test.py PATH/TO/sonoquill
"""
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

SOCKET = "sonoquill-test"
APP_ID = "org.sonoquill.Sonoquill"
REQUEST = re.compile(r"-> (\w+)@(\d+)\.(\w+)\((.*)\)$")


def fail(message, log=None):
    """Ends the test; `log` gives (whose, text) of what to show with the message."""
    print("FAIL: " + message, file=sys.stderr)
    if log:
        whose, text = log()
        print("--- " + whose + ", last lines ---\n" + text[-4000:], file=sys.stderr)
    sys.exit(1)


class Requests:
    """The program's requests as WAYLAND_DEBUG writes them to stderr, read as they come."""

    def __init__(self, stream):
        self.lines = []
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self.thread.start()

    def _read(self, stream):
        for raw in stream:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            with self.lock:
                self.lines.append(line)

    def text(self):
        with self.lock:
            return "\n".join(self.lines)

    def toplevels(self):
        """{toplevel id: {"surface", "title", "app_id", "min", "max", "geometry"}} from the
        requests so far."""
        with self.lock:
            lines = list(self.lines)
        toplevels = {}
        surface_of = {}
        geometry = {}
        for line in lines:
            m = REQUEST.search(line)
            if not m:
                continue
            interface, obj, request, args = m.group(1), m.group(2), m.group(3), m.group(4)
            if interface == "xdg_surface" and request == "get_toplevel":
                top = re.search(r"xdg_toplevel@(\d+)", args).group(1)
                surface_of[top] = obj
                toplevels[top] = {"surface": obj}
            elif interface == "xdg_surface" and request == "set_window_geometry":
                geometry[obj] = tuple(int(v) for v in args.split(","))
            elif interface == "xdg_toplevel" and obj in toplevels:
                if request in ("set_title", "set_app_id"):
                    toplevels[obj][request[4:]] = args.strip('"')
                elif request in ("set_min_size", "set_max_size"):
                    toplevels[obj][request[4:7]] = tuple(int(v) for v in args.split(","))
        for top, state in toplevels.items():
            if surface_of[top] in geometry:
                state["geometry"] = geometry[surface_of[top]]
        return toplevels


def wait_for(condition, timeout, what, log=None):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    fail("no " + what + " within %d s" % timeout, log)


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as runtime:
        os.chmod(runtime, 0o700)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DEBUG")}
        env["XDG_RUNTIME_DIR"] = runtime
        weston_log = os.path.join(runtime, "weston.log")
        with open(weston_log, "w") as log:
            weston = subprocess.Popen(
                ["weston", "--backend=headless-backend.so", "--use-pixman", "--no-config",
                 "--socket=" + SOCKET, "--width=1024", "--height=768", "--idle-time=0"],
                env=env, stdout=log, stderr=subprocess.STDOUT)
        app = None
        try:
            def weston_said():
                with open(weston_log) as f:
                    return ("weston", f.read())

            wait_for(lambda: weston.poll() is not None or
                     os.path.exists(os.path.join(runtime, SOCKET)),
                     30, "Weston socket", weston_said)
            if weston.poll() is not None:
                fail("Weston ended at its start", weston_said)

            app = subprocess.Popen(
                [program], env=dict(env, WAYLAND_DISPLAY=SOCKET, QT_QPA_PLATFORM="wayland",
                                    WAYLAND_DEBUG="1"),
                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            requests = Requests(app.stderr)

            def program_said():
                return ("program", requests.text())

            def main_window():
                if app.poll() is not None:
                    fail("the program ended with %d before its window came up" % app.returncode,
                         program_said)
                for state in requests.toplevels().values():
                    if state.get("title") == "Sonoquill" and "geometry" in state:
                        return state
                return None

            window = wait_for(main_window, 60, "main window on Wayland", program_said)
            size = window.get("min")
            if size is None or size != window.get("max"):
                fail("the main window is not of one fixed size: minimum %s, maximum %s"
                     % (size, window.get("max")))
            if size[0] < 742 or size[1] < 498:
                fail("the main window is smaller than its client area: %s" % (size,))
            if window["geometry"] != (0, 0) + size:
                fail("the main window's geometry %s is not its own size %s: a decoration of "
                     "Qt's surrounds it" % (window["geometry"], size))
            if window.get("app_id") != APP_ID:
                fail("the main window's app id is %r, not the desktop entry's name %s"
                     % (window.get("app_id"), APP_ID))
        finally:
            if app is not None and app.poll() is None:
                app.kill()
                app.wait()
            weston.terminate()
            try:
                weston.wait(timeout=10)
            except subprocess.TimeoutExpired:
                weston.kill()
                weston.wait()
    print("Wayland: the main window is %dx%d with no decoration of Qt's, app id %s"
          % (size + (APP_ID,)))


if __name__ == "__main__":
    main()
