#!/usr/bin/env python3
"""A save is durable: the new file's bytes are synced before it takes the target's name, and the
folder is synced after, so that a crash at any moment leaves either the old file or the whole new
one. Checked on the calls the real Save routines make (wavcheck resave), logged by a preloaded
library.

usage: save_syncs_test.py WAVCHECK CALL_LOG_LIBRARY
"""
import os
import subprocess
import sys
import tempfile


def main():
    wavcheck, library = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="sonoquill-syncs-") as work:
        source = os.path.join(work, "source.wav")
        raw = os.path.join(work, "source.raw")
        subprocess.run([wavcheck, "block", source, raw, "2", "48000"], check=True)
        target = os.path.join(work, "target.wav")
        with open(target, "wb") as f:
            f.write(b"the old file")
        log = os.path.join(work, "calls.log")
        env = dict(os.environ, LD_PRELOAD=library, SONOQUILL_CALL_LOG=log)
        subprocess.run([wavcheck, "resave", source, target], check=True, env=env)
        with open(log) as f:
            calls = [line.split() for line in f.read().splitlines()]

    def first(predicate, what):
        for i, call in enumerate(calls):
            if predicate(call):
                return i
        sys.exit("FAIL: no %s among the calls:\n%s" % (what, "\n".join(map(" ".join, calls))))

    renamed = first(lambda c: c[0] == "rename" and c[2] == target, "rename onto the target")
    new_name = calls[renamed][1]
    # The new file is synced while it has no name yet, or under its temporary name.
    synced = first(lambda c: c[0] == "fsync" and c[1] not in (work, target),
                   "sync of the new file")
    folder = first(lambda c: c[0] == "fsync" and c[1] == work, "sync of the folder")
    order_ok = synced < renamed < folder
    named = [i for i, c in enumerate(calls) if c[0] == "linkat" and c[2] == new_name]
    if named:
        order_ok = order_ok and synced < named[0] < renamed
    print("\n".join(map(" ".join, calls)))
    if not order_ok:
        sys.exit("FAIL: the new file must be synced before it is named and renamed over the "
                 "target, and the folder after")
    print("PASS: synced, then renamed over the target, then the folder synced")


if __name__ == "__main__":
    main()
