#!/usr/bin/env bash
# Runs a command in a new network namespace in which only loopback is up.
set -euo pipefail
exec unshare -rn bash -c 'ip link set lo up && exec "$@"' netns "$@"
