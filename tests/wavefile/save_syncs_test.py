#!/usr/bin/env python3
"""A save is durable and leaves nothing behind: the very file that takes the target's name is
synced before it is named and renamed over the target, and the folder is synced after, so that a
crash at any moment leaves either the old file or the whole new one; a save that fails leaves the
old file and no stray file. Checked on the calls the real Save routines make (wavcheck resave),
logged by a preloaded library, both where the file system makes files without a name and where it
cannot (the library refuses O_TMPFILE, so the hidden temporary name beside the target is used).

usage: save_syncs_test.py WAVCHECK CALL_LOG_LIBRARY
"""
import os
import subprocess
import sys
import tempfile

OLD = b"the old file"


def save(wavcheck, library, work, refuse_tmpfile, fail_fsync):
    """Resaves a small WAV file over `target.wav`; returns (exit code, calls, folder entries)."""
    source = os.path.join(work, "source.wav")
    raw = os.path.join(work, "source.raw")
    subprocess.run([wavcheck, "block", source, raw, "2", "48000"], check=True)
    os.remove(raw)
    folder = os.path.join(work, "out")
    os.mkdir(folder)
    target = os.path.join(folder, "target.wav")
    with open(target, "wb") as f:
        f.write(OLD)
    log = os.path.join(work, "calls.log")
    env = dict(os.environ, LD_PRELOAD=library, SONOQUILL_CALL_LOG=log,
               SONOQUILL_REFUSE_TMPFILE="1" if refuse_tmpfile else "0",
               SONOQUILL_FAIL_FSYNC="1" if fail_fsync else "0")
    code = subprocess.run([wavcheck, "resave", source, target], env=env,
                          stderr=subprocess.DEVNULL).returncode
    with open(log) as f:
        calls = [line.split() for line in f.read().splitlines()]
    with open(target, "rb") as f:
        kept = f.read()
    return code, calls, folder, target, kept, sorted(os.listdir(folder))


def check_saved(calls, folder, target, refuse_tmpfile):
    """The order of a good save; returns what is wrong, or None."""
    def first(predicate):
        return next((i for i, call in enumerate(calls) if predicate(call)), None)

    refused = first(lambda c: c[0] == "open-tmpfile")
    if refuse_tmpfile and refused is None:
        return "the library was not asked for a file without a name"
    renamed = first(lambda c: c[0] == "rename" and c[3] == target)
    if renamed is None:
        return "no rename onto the target"
    new_file, new_name = calls[renamed][1], calls[renamed][2]
    if new_file == "-":
        return "the renamed file did not exist"
    if os.path.dirname(new_name) != folder or not os.path.basename(new_name).startswith("."):
        return "the new file was not under a hidden name beside the target: " + new_name
    # The file renamed over the target is the one synced: the same device and inode.
    synced = first(lambda c: c[0] == "fsync" and c[1] == new_file)
    if synced is None:
        return "the file renamed over the target (%s) was never synced" % new_file
    if not synced < renamed:
        return "the new file was synced after it was renamed over the target"
    named = first(lambda c: c[0] == "linkat" and c[3] == new_name)
    if refuse_tmpfile:
        if named is not None:
            return "a file without a name was linked although the system refused one"
    else:
        if named is None or calls[named][1] != new_file:
            return "the file without a name was not the one linked to the hidden name"
        if not synced < named < renamed:
            return "the new file was not synced before it was named"
    folder_synced = first(lambda c: c[0] == "fsync" and c[2] == folder)
    if folder_synced is None or not renamed < folder_synced:
        return "the folder was not synced after the rename"
    return None


def main():
    wavcheck, library = sys.argv[1], sys.argv[2]
    failures = []
    # (what, file system refuses files without a name, the sync fails)
    cases = [("a file without a name", False, False),
             ("a hidden temporary name", True, False),
             ("a file without a name whose sync fails", False, True),
             ("a hidden temporary name whose sync fails", True, True)]
    for what, refuse_tmpfile, fail_fsync in cases:
        with tempfile.TemporaryDirectory(prefix="sonoquill-syncs-") as work:
            code, calls, folder, target, kept, entries = save(
                wavcheck, library, work, refuse_tmpfile, fail_fsync)
        shown = "\n".join("  " + " ".join(call) for call in calls)
        if fail_fsync:
            problem = None
            if code == 0:
                problem = "the save reported success although its sync failed"
            elif kept != OLD:
                problem = "the target changed although the save failed"
            elif entries != ["target.wav"]:
                problem = "a stray file was left beside the target: %s" % entries
        else:
            problem = ("wavcheck failed with %d" % code if code != 0
                       else check_saved(calls, folder, target, refuse_tmpfile))
        if problem:
            failures.append("%s: %s\n%s" % (what, problem, shown))
        else:
            print("ok %s" % what)
    if failures:
        sys.exit("FAIL " + "\nFAIL ".join(failures))
    print("PASS: the file synced is the file renamed over the target, the folder is synced "
          "after, and a failed save leaves the old file alone")


if __name__ == "__main__":
    main()
