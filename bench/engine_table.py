#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The engine's table from bench_engine's JSON output: perft to depth 10 in
leaves a second, and each known endgame's exact solve with its move, value,
the known value, time and nodes; medians of the repetitions.

    bench/engine_table.py build/bench_results/engine.json

Exit status 1 when a target is missed: perft below 200 million leaves a
second, or an endgame solved wrong or in a second or more.
"""
import json
import sys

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


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    lines, met = table(medians(sys.argv[1]))
    print("\n".join(lines))
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
