#!/usr/bin/env bash
# Builds the optimised game and its benchmarks and measures: a drag frame
# against two plain copies of the client area, a position message from bytes
# to dispatch, receipt to acknowledgement over loopback (in a network
# namespace of its own, so port 8000 is free), a server list of 10 MiB
# against a short one, and start-up time and peak memory next to GNOME
# Reversi.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --bench
scripts/build.sh build
tests/in_netns.sh build/bin/bench_drag --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
build/bin/bench_server_list --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
RUNS=${RUNS:-10} python3 bench/startup_memory.py build/bin
