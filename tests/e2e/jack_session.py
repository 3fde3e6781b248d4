"""A private JACK server with its dummy back end, for tests and benchmarks: no sound card, no
real-time rights. Each session names its own server, so parallel runs keep apart; clients started
with `session.env` find it and never start a server of their own."""

import os
import subprocess
import tempfile
import time


class JackError(Exception):
    pass


class JackSession:
    def __init__(self, rate=48000, period=256, name=None):
        self.rate = rate
        self.period = period
        self.name = name or "sonoquill-test"
        self.env = dict(os.environ, JACK_DEFAULT_SERVER=self.name, JACK_NO_START_SERVER="1")
        self.server = None
        self.clients = []

    def __enter__(self):
        self.log = tempfile.TemporaryFile(mode="w+")
        self.server = subprocess.Popen(
            ["jackd", "--no-realtime", "-n", self.name, "-d", "dummy", "-r", str(self.rate),
             "-p", str(self.period)],
            env=self.env, stdout=self.log, stderr=subprocess.STDOUT)
        self.wait_for_port("system:playback_1", 10)
        return self

    def __exit__(self, *_):
        for client in reversed(self.clients):
            if client.poll() is None:
                client.terminate()
                try:
                    client.wait(5)
                except subprocess.TimeoutExpired:
                    client.kill()
        if self.server and self.server.poll() is None:
            self.server.terminate()
            try:
                self.server.wait(10)
            except subprocess.TimeoutExpired:
                self.server.kill()

    def ports(self):
        result = subprocess.run(["jack_lsp"], env=self.env, capture_output=True, text=True)
        return result.stdout.split("\n") if result.returncode == 0 else []

    def wait_for_port(self, port, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.server.poll() is not None:
                self.log.seek(0)
                raise JackError("jackd ended with %s: %s" % (self.server.returncode,
                                                             self.log.read()[-2000:]))
            if port in self.ports():
                return
            time.sleep(0.1)
        raise JackError("no JACK port %s after %s s; ports: %s" % (port, seconds, self.ports()))

    def start(self, args, **kwargs):
        process = subprocess.Popen(args, env=self.env, **kwargs)
        self.clients.append(process)
        return process

    def connect(self, source, destination):
        subprocess.run(["jack_connect", source, destination], env=self.env, check=True)
