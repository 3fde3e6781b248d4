#!/usr/bin/env python3
"""The program's windows as a screen reader reads them: through the accessibility bus (AT-SPI).

A test starts a private session bus with accessibility switched on (AccessibilityBus), starts the
program on that bus, and reads the program's windows with read_tree(), which gives each object as
a plain dictionary:

  {"role": "push button", "name": "生成", "description": "", "states": ["enabled", ...],
   "text": None, "value": None, "actions": ["Press", ...], "children": [...]}

"text" is the object's text where it has the text interface, "value" its [current, minimum,
maximum] where it has the value interface. The reading itself runs in a helper process under a
Python with the AT-SPI bindings (Debian's python3-pyatspi is for Debian's own Python), so the tests
may run under any Python 3; and a program that does not answer makes the helper time out rather
than the test hang.

As a command (under a Python with the bindings):
  accessibility.py read PID                  prints the windows of the program PID as JSON
  accessibility.py ping PID                  returns once the program PID answers
  accessibility.py do PID WINDOW ACTION ROLE NAME
                                            does ACTION on the first object of that role and name
                                            in the window titled WINDOW
"""

import json
import os
import signal
import subprocess
import sys
import time

HERE = os.path.abspath(__file__)


class AccessibilityError(Exception):
    pass


def _has_bindings(python):
    try:
        return subprocess.run([python, "-c", "import pyatspi"], capture_output=True,
                              timeout=30).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        return False


_python = None


def bindings_python():
    """A Python that has the AT-SPI bindings: this one, or the system's."""
    global _python
    if _python is None:
        for candidate in (sys.executable, "/usr/bin/python3"):
            if _has_bindings(candidate):
                _python = candidate
                break
        else:
            raise AccessibilityError("no Python with the AT-SPI bindings (python3-pyatspi)")
    return _python


class AccessibilityBus:
    """A session bus of its own with accessibility switched on, as a desktop with a screen reader
    has: programs started with `env` put their windows on its accessibility bus."""

    def __init__(self, folder, env):
        self.folder = folder
        self.env = dict(env)
        self.daemon = None

    def __enter__(self):
        address = "unix:path=" + os.path.join(self.folder, "session-bus")
        # Its own process group: the bus starts the accessibility services itself, and they go
        # with it.
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1", "--address=" + address],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=self.env,
            start_new_session=True)
        line = self.daemon.stdout.readline().decode().strip()
        if not line:
            self.__exit__(None, None, None)
            raise AccessibilityError("the session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = line
        # What a screen reader does on start: the bus launcher starts the accessibility bus, and
        # toolkits that see IsEnabled put their windows on it.
        switched = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
             "string:IsEnabled", "variant:boolean:true"],
            env=self.env, capture_output=True, text=True, timeout=30)
        if switched.returncode != 0:
            self.__exit__(None, None, None)
            raise AccessibilityError("accessibility could not be switched on: " + switched.stderr)
        return self

    def __exit__(self, *exc):
        if self.daemon is None:
            return False
        # The services end by themselves once their bus has gone; what is left then is ended.
        group = self.daemon.pid
        self.daemon.terminate()
        try:
            self.daemon.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.daemon.kill()
            self.daemon.wait()
        self.daemon.stdout.close()
        self.daemon = None
        deadline = time.monotonic() + 5
        try:
            while time.monotonic() < deadline:
                os.killpg(group, 0)
                time.sleep(0.05)
            os.killpg(group, signal.SIGKILL)
        except ProcessLookupError:
            pass
        return False


def _helper(env, args, timeout):
    try:
        done = subprocess.run([bindings_python(), HERE, *map(str, args)], env=env,
                              capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise AccessibilityError("the program did not answer on the accessibility bus within "
                                 "%g s" % timeout)
    if done.returncode != 0:
        raise AccessibilityError(done.stderr.strip() or "exit %d" % done.returncode)
    return done.stdout


def read_tree(env, pid, timeout=30):
    """The windows of the program `pid`, as a list of dictionaries (see above)."""
    return json.loads(_helper(env, ["read", pid], timeout))


def wait_tree(env, pid, condition, timeout=20, what="the windows"):
    """Reads the tree until `condition(tree)` gives something true, and returns that."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            tree = read_tree(env, pid, timeout=max(deadline - time.monotonic(), 5))
            found = condition(tree)
            if found:
                return found
            last = "not yet"
        except AccessibilityError as error:
            last = str(error)
        if time.monotonic() > deadline:
            raise AccessibilityError("timed out after %g s waiting for %s (%s)"
                                     % (timeout, what, last))
        time.sleep(0.1)


def ping(env, pid, timeout=30):
    """Returns once the program `pid` has answered on the accessibility bus: it is back in its
    event loop."""
    _helper(env, ["ping", pid], timeout)


def do(env, pid, window_title, action, role, name, timeout=30):
    """Does `action` on the first object with that role and name in the program's window titled
    `window_title`. An action that ends the program may leave its answer unsent: the program's
    end is the answer then."""
    _helper(env, ["do", pid, window_title, action, role, name], timeout)


def walk(node):
    """The node and everything below it, depth first."""
    yield node
    for child in node["children"]:
        yield from walk(child)


def find(nodes, role=None, name=None):
    """The objects under `nodes` (a node or a list of them) with that role and name."""
    if isinstance(nodes, dict):
        nodes = [nodes]
    return [n for top in nodes for n in walk(top)
            if (role is None or n["role"] == role) and (name is None or n["name"] == name)]


def window(tree, title):
    """The window of the tree with that title, or None."""
    return next((w for w in tree if w["name"] == title), None)


# ---- the helper process, under a Python with the bindings ----

def _application(pyatspi, pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    sys.exit("no application of process %d on the accessibility bus" % pid)


def _node(pyatspi, acc):
    node = {"role": acc.getRoleName(), "name": acc.name, "description": acc.description,
            "states": sorted(pyatspi.stateToString(s) for s in acc.getState().getStates()),
            "text": None, "value": None, "actions": [], "children": []}
    interfaces = acc.get_interfaces()
    if "Text" in interfaces:
        node["text"] = acc.queryText().getText(0, -1)
    if "Value" in interfaces:
        value = acc.queryValue()
        node["value"] = [value.currentValue, value.minimumValue, value.maximumValue]
    if "Action" in interfaces:
        action = acc.queryAction()
        node["actions"] = [action.getName(i) for i in range(action.nActions)]
    # A view may tell of a child it no longer has (Qt's file dialog does while it fills).
    children = (acc.getChildAtIndex(i) for i in range(acc.childCount))
    node["children"] = [_node(pyatspi, child) for child in children if child is not None]
    return node


def _main():
    import pyatspi
    command, pid = sys.argv[1], int(sys.argv[2])
    app = _application(pyatspi, pid)
    if command == "ping":
        app.childCount  # asks the program itself
        return
    if command == "read":
        windows = [_node(pyatspi, app.getChildAtIndex(i)) for i in range(app.childCount)]
        json.dump(windows, sys.stdout, ensure_ascii=False)
        return
    if command == "do":
        title, action_name, role, name = sys.argv[3:7]
        for i in range(app.childCount):
            top = app.getChildAtIndex(i)
            if top.name != title:
                continue
            for acc in pyatspi.findAllDescendants(top, lambda a: a.getRoleName() == role and
                                                  a.name == name):
                action = acc.queryAction()
                for k in range(action.nActions):
                    if action.getName(k) == action_name:
                        try:
                            action.doAction(k)
                        except Exception:
                            # No answer: the program may have ended on it; the caller looks.
                            pass
                        return
        sys.exit("no %s %r with the action %s in the window %r" % (role, name, action_name, title))
    sys.exit("unknown command " + command)


if __name__ == "__main__":
    _main()
