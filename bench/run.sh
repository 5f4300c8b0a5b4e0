#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the optimised game and its benchmarks and measures: a drag frame and
# a received position against their floors, once on Qt's offscreen platform
# and once in a real X window on Xvfb, each in a network namespace of its own
# (so port 8000 is free); a server list of 10 MiB against a short one;
# start-up time and peak memory next to an empty Qt window and GNOME Reversi;
# and the engine: perft and the exact solve of the known endgames.
# The tables go to build/bench_results/report.md and into docs/performance.md.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --bench
scripts/build.sh build
load_before=$(cut -d' ' -f1 /proc/loadavg)
reps=${REPS:-10}
# Absolute: the benchmark runs in its own directory, beside the stone images.
out="$PWD/build/bench_results"
mkdir -p "$out"
# Repetitions in random order, so that a disturbance of the machine falls on
# the floor and the measured alike and the ratios stay fair.
drag=(build/bin/bench_drag --benchmark_repetitions="$reps"
      --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true)
QT_QPA_PLATFORM=offscreen tests/in_netns.sh "${drag[@]}" \
  --benchmark_out="$out/drag_offscreen.json" --benchmark_out_format=json
tests/in_netns.sh xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  env QT_QPA_PLATFORM=xcb "${drag[@]}" \
  --benchmark_out="$out/drag_xvfb.json" --benchmark_out_format=json
met=0
python3 bench/ratios.py offscreen="$out/drag_offscreen.json" xvfb="$out/drag_xvfb.json" \
  >"$out/ratios.md" || met=$?
build/bin/bench_server_list --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
# A flood of 100,000 long chat lines, each case in a fresh process, so that
# its growth is its own.
for history in closed open; do
  QT_QPA_PLATFORM=offscreen build/bin/bench_chat_flood --benchmark_filter="history_$history" \
    | tee -a "$out/chat_flood.txt"
done
RUNS=${RUNS:-10} python3 bench/startup_memory.py build/bin | tee "$out/startup.md"
python3 bench/report.py --readme docs/performance.md --out "$out/report.md" \
  --load-before "$load_before" --repetitions "$reps" "$out/ratios.md" "$out/startup.md"
# One thread, with nothing else of this script running beside it. Its table
# has a block of its own on the page, so that it can be run alone (the same
# two commands) as the engine changes.
load_engine=$(cut -d' ' -f1 /proc/loadavg)
build/bin/bench_engine --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
  --benchmark_out="$out/engine.json" --benchmark_out_format=json
engine_met=0
python3 bench/engine_table.py --readme docs/performance.md --readme README.md --repetitions "$reps" \
  --load-before "$load_engine" "$out/engine.json" >"$out/engine.md" || engine_met=$?
[ "$met" -ne 0 ] || met=$engine_met
exit "$met"
