#!/usr/bin/env bash
# Configures a build directory and builds only what changed. Given options,
# it configures again even where a build exists, so that a changed option
# takes effect instead of the cached value.
set -euo pipefail
dir=${1:-build}
shift || true
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
elif [ $# -gt 0 ]; then
  cmake -S . -B "$dir" "$@"
fi
cmake --build "$dir" --parallel
