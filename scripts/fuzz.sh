#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang and runs each for a bounded time on a
# copy of its seed corpus; a crash or a sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
# Optimised as fuzzers usually are, with frame pointers for the sanitizers'
# stack traces; coverage leaves out the headers' inline code (see the list).
# Configured every time, so that a change of flags reaches an existing build.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DMYORUTO_TESTS=OFF -DMYORUTO_BENCH=OFF -DMYORUTO_FUZZ=ON \
  "-DCMAKE_CXX_FLAGS=-O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fsanitize-coverage-ignorelist=$PWD/tests/fuzz/coverage_ignore.txt" \
  >/dev/null
cmake --build build-fuzz --parallel --target fuzzers
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in build-fuzz/fuzz/fuzz_*; do
  name=$(basename "$target")
  seeds=tests/fuzz/corpus_${name#fuzz_}
  mkdir -p "$work/$name"
  echo "== $name for ${seconds}s"
  QT_QPA_PLATFORM=offscreen "$target" -max_total_time="$seconds" -timeout=10 \
    -artifact_prefix="$work/$name-" "$work/$name" "$seeds" 2>&1 | tail -n 3
done
