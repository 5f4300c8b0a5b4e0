#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that the build, the game and the tests need,
# and only those that are missing, so that a second run installs nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-multimedia-dev libgl-dev qt6-translations-l10n
  fonts-ipafont-mincho libminiupnpc-dev libnatpmp-dev libavahi-client-dev
)
if [ "${1:-}" = "--bench" ]; then
  packages+=(libbenchmark-dev xvfb xauth xdotool imagemagick iproute2 util-linux python3 time iagno)
fi
if [ "${1:-}" = "--test" ]; then
  packages+=(xvfb xauth xdotool x11-utils xclip imagemagick iproute2 util-linux python3
             libbenchmark-dev time clang libclang-rt-14-dev pulseaudio pulseaudio-utils
             dpkg-dev appstream file mount weston qt6-wayland
             lintian desktop-file-utils man-db groff-base
             miniupnpd-nftables miniupnpc natpmpc nftables
             avahi-daemon avahi-utils dbus-daemon python3-zeroconf)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
