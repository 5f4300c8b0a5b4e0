#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command with MYORUTO_READONLY_DIR naming a directory, holding a server
# list, on a read-only file system, which root cannot write either: a tmpfs in
# a mount namespace of its own, mounted on an empty directory made for it, so
# that it hides nothing (the build tree may well be under /tmp) and nothing
# is left behind.
set -euo pipefail
dir=$(mktemp -d)
trap 'rmdir "$dir"' EXIT
status=0
unshare -rm bash -c '
  set -euo pipefail
  dir=$1
  shift
  mount -t tmpfs -o size=1m,mode=0755 tmpfs "$dir"
  printf "10.0.0.1\r\n" >"$dir/Shogi.txt"
  mount -o remount,ro "$dir"
  MYORUTO_READONLY_DIR=$dir exec "$@"' in_readonly_dir "$dir" "$@" || status=$?
exit "$status"
