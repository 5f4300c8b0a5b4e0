#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The game started outside a desktop session: one line that says so and a
failure status, not Qt's advice to reinstall and an abort. Where a display is
named or a platform chosen, the game leaves it to Qt; a name that leads
nowhere then shows that it got that far, since Qt's own complaint comes.

    no_desktop_session.py BIN_DIR
"""
import os
import signal
import subprocess
import sys

LINE = ("myoruto: no desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set); "
        "start the game from a desktop session.")
QT_COMPLAINT = "Qt platform plugin"

# name, environment beyond PATH and HOME, arguments, whether the line is expected
CASES = [
    ("nothing set", {}, [], True),
    ("both set but empty", {"DISPLAY": "", "WAYLAND_DISPLAY": ""}, [], True),
    ("an X display named", {"DISPLAY": ":no-such-display"}, [], False),
    ("a Wayland display named", {"WAYLAND_DISPLAY": "no-such-display"}, [], False),
    ("a platform chosen", {"QT_QPA_PLATFORM": "no-such-platform"}, [], False),
    ("a platform chosen on the command line", {}, ["-platform", "no-such-platform"], False),
]


def run(program, home, extra, args):
    env = dict(PATH=os.environ.get("PATH", os.defpath), HOME=home, **extra)
    return subprocess.run([program] + args, env=env, cwd=os.path.dirname(program),
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)


def check(program, home, name, extra, args, expect_line):
    done = run(program, home, extra, args)
    lines = done.stderr.splitlines()
    if expect_line:
        if lines != [LINE] or done.stdout:
            return f"{name}: want the one line, got {done.stdout + done.stderr!r}"
        if done.returncode in (0, -signal.SIGABRT, 128 + signal.SIGABRT):
            return f"{name}: want a failure status of the game's own, got {done.returncode}"
    elif LINE in lines or QT_COMPLAINT not in done.stderr:
        return f"{name}: want Qt's own complaint and not the line, got {done.stderr!r}"
    return None


def main():
    program = os.path.join(os.path.abspath(sys.argv[1]), "myoruto")
    home = os.path.join(os.getcwd(), "no_desktop_session.home")
    os.makedirs(home, exist_ok=True)
    failures = [f for f in (check(program, home, *case) for case in CASES) if f]
    for f in failures:
        print("FAIL " + f)
    print(f"{len(CASES) - len(failures)} of {len(CASES)} cases as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
