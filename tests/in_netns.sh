#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command in a new network namespace in which only loopback is up.
set -euo pipefail
exec unshare -rn bash -c 'ip link set lo up && exec "$@"' netns "$@"
