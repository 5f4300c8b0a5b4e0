#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The drag frame and the received move against their floors, from bench_drag's
JSON output; one table row per path and run (a file each: offscreen, Xvfb), each
ratio taken within its own run.

Two floors: two plain copies of the client area, what a frame would cost if it
restored the clean picture and copied it out; and the same two copies followed
by the rectangles the path changed, painted by a plain widget and sent to the
window system, which a path that must reach a real window (over the X
connection, say) cannot go below either. The target holds against the first.

    bench/ratios.py offscreen=build/bench_results/drag_offscreen.json xvfb=build/bench_results/drag_xvfb.json

Exit status 1 when a ratio misses the target or a figure is missing (a
benchmark that stopped with an error): its row says so.
"""
import json
import sys

FLOOR = "BM_TwoPlainCopiesOfTheClientArea"
MEASURED = [
    ("one drag frame, copied to the window", "BM_DragFrameToTheWindow",
     "BM_TwoPlainCopiesAndTheSameRectanglesShown/drag_frame"),
    ("received bytes to board presented and acknowledgement sent",
     "BM_ReceivedPositionToAcknowledgementSent/manual_time",
     "BM_TwoPlainCopiesAndTheSameRectanglesShown/received_position"),
]
TARGET = 2.0


def medians(path):
    """Microseconds by benchmark: the median of its repetitions, or its one run
    when it ran once; a benchmark that stopped with an error has none."""
    with open(path) as f:
        data = json.load(f)
    out, single = {}, {}
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            continue
        time = b["real_time"] * {"ns": 1e-3, "us": 1, "ms": 1e3}[b["time_unit"]]
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                out[b["run_name"]] = time
        else:
            single[b["run_name"]] = time
    return {**single, **out}


def table(runs):
    """The table's lines and whether every ratio is within the target."""
    lines = [f"| run | what | time | floor: two plain copies | ratio | "
             f"floor: the copies and the same rectangles shown | ratio | within {TARGET:g}× |",
             "|---|---|---|---|---|---|---|---|"]
    met = True
    for name, path in runs:
        m = medians(path)
        floor = m.get(FLOOR)
        for label, key, shown_key in MEASURED:
            if key not in m or not floor:
                met = False
                lines.append(f"| {name} | {label} | not measured | | | | | no |")
                continue
            ratio = m[key] / floor
            shown = m.get(shown_key)
            shown_cells = (f"{shown:.1f} µs | {m[key] / shown:.2f}" if shown else "not measured | ")
            ok = ratio <= TARGET
            met &= ok
            lines.append(f"| {name} | {label} | {m[key]:.1f} µs | {floor:.1f} µs | {ratio:.2f} | "
                         f"{shown_cells} | {'yes' if ok else 'no'} |")
    return lines, met


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    lines, met = table([arg.split("=", 1) for arg in sys.argv[1:]])
    print("\n".join(lines))
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
