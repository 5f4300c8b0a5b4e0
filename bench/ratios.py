#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The drag frame and the received move against their floor, two plain
copies of the client area, from bench_drag's JSON output; one table row per
run (a file each: offscreen, Xvfb), each ratio taken within its own run.

    bench/ratios.py offscreen=build/bench_results/drag_offscreen.json xvfb=build/bench_results/drag_xvfb.json
"""
import json
import sys

FLOOR = "BM_TwoPlainCopiesOfTheClientArea"
MEASURED = [
    ("one drag frame, copied to the window", "BM_DragFrameToTheWindow"),
    ("received bytes to board presented and acknowledgement sent",
     "BM_ReceivedPositionToAcknowledgementSent/manual_time"),
]
TARGET = 2.0


def medians(path):
    with open(path) as f:
        data = json.load(f)
    out = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "median":
            out[b["run_name"]] = b["real_time"] * {"ns": 1e-3, "us": 1, "ms": 1e3}[b["time_unit"]]
    return out


def main():
    missed = False
    print(f"| run | floor (two plain copies) | what | time | ratio | within {TARGET:g}× |")
    print("|---|---|---|---|---|---|")
    for arg in sys.argv[1:]:
        name, path = arg.split("=", 1)
        m = medians(path)
        floor = m[FLOOR]
        for label, key in MEASURED:
            ratio = m[key] / floor
            ok = ratio <= TARGET
            missed |= not ok
            print(f"| {name} | {floor:.1f} µs | {label} | {m[key]:.1f} µs | {ratio:.2f} | "
                  f"{'yes' if ok else 'no'} |")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
