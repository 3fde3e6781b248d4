"""A private Wayland desktop for the real program: a headless Weston of its own, in its own
XDG_RUNTIME_DIR (for Weston's socket and the program's instance lock), with a session bus on
which accessibility is switched on, so that a test reads and presses what the program shows as a
screen reader does (accessibility.py). Weston runs with its debugging protocols, so that a test
can take a screenshot of the whole output and read where each window stands (its scene graph).

The program speaks Japanese there whatever the caller's locale, unless asked for English
(language="en", as in desktop_session.py). Leaving the `with` block stops everything it started
and removes the directory.
"""

import os
import re
import shutil
import subprocess
import tempfile
import threading
import time

from accessibility import AccessibilityBus
from desktop_session import SessionError, speaking, wait_for  # noqa: F401  (wait_for: tests)

SOCKET = "sonoquill-test"
REQUEST = re.compile(r"-> (\w+)@(\d+)\.(\w+)\((.*)\)$")


# One waiting rule for every session; a Weston session's failures are a session's failures.
WestonError = SessionError


class Requests:
    """A program's Wayland requests as WAYLAND_DEBUG writes them to stderr, read as they come."""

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
        """{title: {"app_id", "min", "max", "geometry"}} of the toplevels asked for so far."""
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
                toplevels[top] = {}
            elif interface == "xdg_surface" and request == "set_window_geometry":
                geometry[obj] = tuple(int(v) for v in args.split(","))
            elif interface == "xdg_toplevel" and obj in toplevels:
                if request in ("set_title", "set_app_id"):
                    toplevels[obj][request[4:]] = args.strip('"')
                elif request in ("set_min_size", "set_max_size"):
                    toplevels[obj][request[4:7]] = tuple(int(v) for v in args.split(","))
        by_title = {}
        for top, state in toplevels.items():
            if surface_of[top] in geometry:
                state["geometry"] = geometry[surface_of[top]]
            if "title" in state:
                by_title[state["title"]] = state
        return by_title


class WestonSession:
    def __init__(self, width=1024, height=768, language="ja"):
        self.size = (width, height)
        self.language = language
        self.dir = None
        self.env = None
        self.weston = None
        self.bus = None
        self.programs = []

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="sonoquill-weston-")
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start(self):
        runtime = os.path.join(self.dir, "run")
        os.makedirs(runtime, mode=0o700)
        self.env = speaking({k: v for k, v in os.environ.items()
                             if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                          "WAYLAND_DEBUG", "DBUS_SESSION_BUS_ADDRESS")},
                            self.language)
        self.env["XDG_RUNTIME_DIR"] = runtime
        log = self.path("weston.log")
        with open(log, "w") as out:
            self.weston = subprocess.Popen(
                ["weston", "--backend=headless-backend.so", "--use-pixman", "--no-config",
                 "--debug", "--socket=" + SOCKET, "--width=%d" % self.size[0],
                 "--height=%d" % self.size[1], "--idle-time=0"],
                env=self.env, stdout=out, stderr=subprocess.STDOUT)
        wait_for("the Weston socket", lambda: self.weston.poll() is not None or
                 os.path.exists(os.path.join(runtime, SOCKET)), 30)
        if self.weston.poll() is not None:
            raise WestonError("Weston ended at its start:\n" + self.weston_log())
        self.env["WAYLAND_DISPLAY"] = SOCKET
        self.bus = AccessibilityBus(self.dir, self.env).__enter__()
        self.env = self.bus.env

    def __exit__(self, *exc):
        for program in self.programs:
            if program.poll() is None:
                program.kill()
                program.wait()
        if self.bus is not None:
            self.bus.__exit__(None, None, None)
        if self.weston is not None and self.weston.poll() is None:
            self.weston.terminate()
            try:
                self.weston.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.weston.kill()
                self.weston.wait()
        shutil.rmtree(self.dir, ignore_errors=True)
        return False

    def path(self, name):
        return os.path.join(self.dir, name)

    def weston_log(self):
        with open(self.path("weston.log"), errors="replace") as f:
            return f.read()

    def start(self, args, wayland_debug=False):
        """Starts the program as a native Wayland client; returns (process, Requests of its
        stderr)."""
        env = dict(self.env, QT_QPA_PLATFORM="wayland")
        if wayland_debug:
            env["WAYLAND_DEBUG"] = "1"
        program = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
        self.programs.append(program)
        return program, Requests(program.stderr)

    def screenshot(self, path):
        """The whole output as a PNG file."""
        folder = tempfile.mkdtemp(dir=self.dir)
        subprocess.run(["weston-screenshooter"], env=self.env, cwd=folder, check=True,
                       capture_output=True, timeout=30)
        shot = [name for name in os.listdir(folder) if name.endswith(".png")]
        if len(shot) != 1:
            raise WestonError("weston-screenshooter wrote %s" % shot)
        shutil.move(os.path.join(folder, shot[0]), path)
        os.rmdir(folder)

    def windows(self):
        """The windows on the output from the top down: [(title, (x0, y0, x1, y1))]."""
        try:
            graph = subprocess.run(["weston-debug", "scene-graph"], env=self.env,
                                   capture_output=True, text=True, timeout=2).stdout
        except subprocess.TimeoutExpired as stopped:
            graph = (stopped.stdout or b"").decode("utf-8", "replace")
        found = re.findall(r"top-level window '([^']*)'.*\n\s*position: \((-?\d+), (-?\d+)\) -> "
                           r"\((-?\d+), (-?\d+)\)", graph)
        return [(title, tuple(int(v) for v in box)) for title, *box in found]
