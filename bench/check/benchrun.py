#!/usr/bin/env python3
"""Runs one benchmark program briefly, as a user would, and checks what the run
leaves and the runtime folders it gives its programs.

    benchrun.py --shim <execlog library> [--skip-when TEXT] -- PROGRAM [ARG ...]

The program starts in an empty folder of its own, with an empty temporary
folder (TMPDIR) of its own. Afterwards both are empty again, no short socket
folder in /tmp/vyx-<uid> serves a runtime folder of the run, and every runtime
folder of the run that a program was started with or set for itself was the
user's alone (0700), as the execlog library saw it at that moment; Qt's own
warning about a runtime folder's permissions fails the run too. A run whose
output holds the --skip-when text (a machine without what the program needs)
is skipped, saying why. What a failed run left is removed after the report.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77


def entries(folder):
    """Everything below folder, relative to it, sorted."""
    found = []
    for top, dirs, files in os.walk(folder):
        for name in dirs + files:
            found.append(os.path.relpath(os.path.join(top, name), folder))
    return sorted(found)


def inside(path, folder):
    path = os.path.normpath(path)
    return path == folder or path.startswith(folder + os.sep)


def short_folders_of(run):
    """The keyed folders in /tmp/vyx-<uid> whose link "runtime" names a folder of the run."""
    root = "/tmp/vyx-%d" % os.getuid()
    found = []
    try:
        names = os.listdir(root)
    except OSError:
        return found
    for name in names:
        keyed = os.path.join(root, name)
        try:
            served = os.readlink(os.path.join(keyed, "runtime"))
        except OSError:
            continue
        if inside(served, run):
            found.append(keyed)
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--shim", required=True)
    parser.add_argument("--skip-when", default=None)
    parser.add_argument("--timeout", type=int, default=900)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no program given")
    # The program starts in a folder of its own: a relative path is taken from here.
    if os.sep in command[0]:
        command[0] = os.path.abspath(command[0])

    run = os.path.realpath(tempfile.mkdtemp(prefix="benchrun-"))
    start = os.path.join(run, "start")
    temp = os.path.join(run, "tmp")
    log = os.path.join(run, "runtime-folders.log")
    os.mkdir(start, 0o700)
    os.mkdir(temp, 0o700)
    env = dict(os.environ)
    env["TMPDIR"] = temp
    env["WINVYX_BENCH_EXEC_LOG"] = log
    env["LD_PRELOAD"] = " ".join(filter(None, [os.path.realpath(args.shim), env.get("LD_PRELOAD", "")]))
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    # The web engine refuses its sandbox to root (bench/README.md).
    if os.getuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    problems = []
    try:
        try:
            done = subprocess.run(command, cwd=start, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, timeout=args.timeout)
            output = done.stdout.decode("utf-8", "replace")
            code = done.returncode
        except subprocess.TimeoutExpired as expired:
            output = (expired.stdout or b"").decode("utf-8", "replace")
            code = None
            problems.append("the run did not end within %d s" % args.timeout)
        if code not in (0, None):
            if args.skip_when and args.skip_when in output:
                print(output)
                print("skipped: the program cannot run on this machine (%s)" % args.skip_when)
                return SKIP
            problems.append("the program ended with %d" % code)

        # A run that measured nothing took none of the roads checked here.
        if "Failed to match any benchmarks" in output:
            problems.append("no benchmark of the program matched its filter")
        if "ERROR OCCURRED" in output:
            problems.append("a benchmark ended with an error")

        for what, folder in (("the folder it was started from", start), ("its temporary folder (TMPDIR)", temp)):
            left = entries(folder)
            if left:
                problems.append("left in %s: %s" % (what, ", ".join(left)))
        for keyed in short_folders_of(run):
            problems.append("left a short socket folder: %s (%s)" % (keyed, ", ".join(entries(keyed)) or "empty"))

        seen = 0
        try:
            with open(log, encoding="utf-8", errors="replace") as lines:
                for line in lines:
                    mode, _, rest = line.rstrip("\n").partition(" ")
                    if mode == "missing":
                        if inside(rest, run):
                            problems.append("a program was given the runtime folder %s, which is not there" % rest)
                        continue
                    owned, _, folder = rest.partition(" ")
                    if not inside(folder, run):
                        continue
                    seen += 1
                    if mode != "700" or owned != "1":
                        problems.append("runtime folder %s had mode %s%s, not 0700 of this user" %
                                        (folder, mode.zfill(4), "" if owned == "1" else " and another owner"))
        except FileNotFoundError:
            pass
        for line in output.splitlines():
            if "QStandardPaths:" in line and "runtime directory" in line:
                problems.append("Qt: " + line.strip())

        print(output[-6000:] if problems else output)
        print("runtime folders of the run checked: %d" % seen)
        for problem in sorted(set(problems)):
            print("FAIL: " + problem)
        return 1 if problems else 0
    finally:
        for keyed in short_folders_of(run):
            shutil.rmtree(keyed, ignore_errors=True)
        shutil.rmtree(run, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
