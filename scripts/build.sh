#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures a build directory and builds only what changed. Given options,
# it configures again even where a build exists, so that a changed option
# takes effect instead of the cached value. `--target NAME` (repeatable)
# builds only those targets and what they need; without it, everything.
#
#   scripts/build.sh DIR [--target NAME]... [CMAKE_OPTION]...
set -euo pipefail
dir=${1:-build}
shift || true
options=()
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --target) targets+=(--target "$2"); shift 2 ;;
    *) options+=("$1"); shift ;;
  esac
done
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
elif [ ${#options[@]} -gt 0 ]; then
  cmake -S . -B "$dir" "${options[@]}"
fi
cmake --build "$dir" --parallel "${targets[@]}"
