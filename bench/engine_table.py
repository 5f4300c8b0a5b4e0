#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The engine's table from bench_engine's JSON output: perft to depth 10 in
leaves a second, and each known endgame's exact solve with its move, value,
the known value, time and nodes; medians of the repetitions.

    bench/engine_table.py build/bench_results/engine.json
    bench/engine_table.py [--readme PAGE ...] --repetitions N --load-before L JSON

With --readme, the table also goes into the page between its engine markers,
with when, where and on what load it ran, so that the engine can be measured
on its own, without the window's benchmarks.

Exit status 1 when a target is missed: perft below 200 million leaves a
second, or an endgame solved wrong or in a second or more.
"""
import argparse
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import report  # noqa: E402  (the machine, the commit and the load, as the other tables give them)

BEGIN = "<!-- engine tables: written by bench/engine_table.py from its last run -->"
END = "<!-- end of the engine tables -->"

PERFT = "PerftDepth10/real_time"
PERFT_TARGET = 200e6
SOLVE_TARGET_MS = 1000.0


def square_name(square):
    square = int(square)
    return "pass" if square >= 64 else "abcdefgh"[square % 8].upper() + str(square // 8 + 1)


def medians(path):
    with open(path) as f:
        data = json.load(f)
    rows = {}
    for b in data["benchmarks"]:
        # With one repetition there are no aggregates: the run is its own median.
        if b.get("aggregate_name", "median") != "median" or b.get("error_occurred"):
            continue
        rows[b["run_name"]] = b
    return rows


def milliseconds(b):
    return b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[b["time_unit"]]


def table(rows):
    met = True
    lines = ["| perft from the start | leaves | leaves a second | target 200 million |",
             "|---|---|---|---|"]
    perft = rows.get(PERFT)
    if perft:
        rate = perft["leaves_per_second"]
        ok = rate >= PERFT_TARGET
        met &= ok
        lines.append(f"| depth 10 | 24,571,056 | {rate / 1e6:.0f} million | {'yes' if ok else 'no'} |")
    else:
        met = False
        lines.append("| depth 10 | not measured | | no |")
    lines += ["", "| endgame | empty squares | best move | value | known value | right | time | nodes "
                  "| within 1 s |",
              "|---|---|---|---|---|---|---|---|---|"]
    for name in sorted(n for n in rows if n.startswith("Solve/")):
        b = rows[name]
        ms = milliseconds(b)
        right = b["right"] == 1
        ok = right and ms < SOLVE_TARGET_MS
        met &= ok
        label = name.split("/")[1]
        lines.append(f"| {label} | {b['empties']:.0f} | {square_name(b['move'])} | {b['value']:+.0f} | "
                     f"{b['known_value']:+.0f} | {'yes' if right else 'no'} | {ms / 1000:.2f} s | "
                     f"{b['nodes'] / 1e6:.1f} million | {'yes' if ok else 'no'} |")
    return lines, met


def section(lines, args):
    head = [BEGIN, "", report.last_run(args.load_before, args.repetitions, ", one thread"), ""]
    return "\n".join(head + lines + ["", END]) + "\n"


def write_into(page, text):
    with open(page) as f:
        old = f.read()
    block = re.compile(re.escape(BEGIN) + ".*?" + re.escape(END) + "\n", re.S)
    if not block.search(old):
        print(f"{page} has no place for the engine tables ({BEGIN})", file=sys.stderr)
        return False
    with open(page + ".new", "w") as f:
        f.write(block.sub(lambda _: text, old, count=1))
    os.replace(page + ".new", page)
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("json")
    parser.add_argument("--readme", action="append", default=[],
                        help="a page whose engine tables are replaced (may be given again)")
    parser.add_argument("--repetitions", default="?")
    parser.add_argument("--load-before", default="?")
    args = parser.parse_args()
    lines, met = table(medians(args.json))
    print("\n".join(lines))
    text = section(lines, args)
    if not all([write_into(page, text) for page in args.readme]):
        return 2
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
