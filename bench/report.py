#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the tables of one run of bench/run.sh, with when, where and on what
load it ran, to a file of its own and into the performance page between its
markers, so that the page always shows the last run of the code as it stands.

    bench/report.py --readme docs/performance.md --out REPORT --load-before L --repetitions N TABLE...
"""
import argparse
import datetime
import os
import platform
import re
import subprocess
import sys

BEGIN = "<!-- speed tables: written by bench/run.sh from its last run -->"
END = "<!-- end of the speed tables -->"


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown processor"


def commit():
    try:
        done = subprocess.run(["git", "describe", "--always", "--dirty"], capture_output=True,
                              text=True, timeout=10)
        return done.stdout.strip() or "unknown"
    except (OSError, subprocess.TimeoutExpired):
        return "unknown"


def load_now():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def last_run(load_before, repetitions, threads=""):
    """The line above each table: when, which commit, the machine, its load."""
    when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    return (f"Last run: {when}, commit `{commit()}`, on {cpu_model()} "
            f"({os.cpu_count()} cores, Linux {platform.release()}){threads}; load average "
            f"{load_before} when it started and {load_now()} when it ended; "
            f"medians of {repetitions} repetitions.")


def section(args):
    lines = [BEGIN, "", last_run(args.load_before, args.repetitions), ""]
    for path in args.tables:
        with open(path) as f:
            lines += [f.read().rstrip("\n"), ""]
    lines.append(END)
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--readme", required=True,
                        help="the page whose speed tables are replaced: docs/performance.md")
    parser.add_argument("--out", required=True)
    parser.add_argument("--load-before", required=True)
    parser.add_argument("--repetitions", required=True)
    parser.add_argument("tables", nargs="+")
    args = parser.parse_args()
    text = section(args)
    with open(args.out, "w") as f:
        f.write(text)
    with open(args.readme) as f:
        readme = f.read()
    block = re.compile(re.escape(BEGIN) + ".*?" + re.escape(END) + "\n", re.S)
    if not block.search(readme):
        print(f"{args.readme} has no place for the tables ({BEGIN})", file=sys.stderr)
        return 1
    # A function, so that backslashes in the tables stay as they are.
    readme = block.sub(lambda _: text, readme, count=1)
    with open(args.readme + ".new", "w") as f:
        f.write(readme)
    os.replace(args.readme + ".new", args.readme)
    print(text, end="")
    return 0


if __name__ == "__main__":
    sys.exit(main())
