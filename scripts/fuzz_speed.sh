#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures a receive fuzzer's inputs a second two ways: a mutating run of
# fixed length from the seeds, and a replay of a fixed corpus, each input run
# the same number of times. Give the same corpus to every build compared.
#   scripts/fuzz_speed.sh FUZZER CORPUS [SECONDS] [REPLAYS]
set -euo pipefail
cd "$(dirname "$0")/.."
fuzzer=$1
corpus=$2
seconds=${3:-20}
replays=${4:-20}
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$fuzzer" -max_total_time="$seconds" -seed=1 -timeout=10 -print_final_stats=1 \
  "$work" tests/fuzz/corpus_receive 2>&1 |
  awk '/average_exec_per_sec/ { print "mutating, " '"$seconds"' " s from the seeds: " $2 " a second" }'
inputs=$(find "$corpus" -type f | wc -l)
start=$(date +%s%N)
find "$corpus" -type f -print0 | xargs -0 "$fuzzer" -runs="$replays" >/dev/null 2>&1
end=$(date +%s%N)
awk -v n="$((inputs * replays))" -v ns="$((end - start))" \
  'BEGIN { printf "replay, %d inputs: %.0f a second\n", n, n / (ns / 1e9) }'
