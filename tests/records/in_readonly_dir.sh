#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command with MYORUTO_READONLY_DIR naming a directory, holding a server
# list, on a read-only file system, which root cannot write either: a tmpfs in
# a mount namespace of its own, over a private /tmp, so nothing is left behind.
set -euo pipefail
exec unshare -rm bash -c '
  set -euo pipefail
  mount -t tmpfs -o size=64m tmpfs /tmp
  mkdir /tmp/installed
  mount -t tmpfs -o size=1m,mode=0755 tmpfs /tmp/installed
  printf "10.0.0.1\r\n" >/tmp/installed/Shogi.txt
  mount -o remount,ro /tmp/installed
  MYORUTO_READONLY_DIR=/tmp/installed exec "$@"' in_readonly_dir "$@"
