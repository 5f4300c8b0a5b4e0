# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by router_lab.sh: a home network in three network namespaces of
# the test's own, torn down on exit.
#   lan    192.168.1.10, 2001:db8:1::10        this machine
#   router 192.168.1.1 | 203.0.113.1           nftables masquerade, miniupnpd
#          2001:db8:1::1 | 2001:db8:ff::1      (UPnP IGD, NAT-PMP, IPv6 pinholes)
#   wan    203.0.113.2 + .3, 2001:db8:ff::2    the friend outside, and a STUN server
# These addresses exist only inside the namespaces. Each run prefixes its
# namespace names with its own, so that runs in parallel never meet.
# KEEP=1 keeps the logs of a run.
set -u
SKIP=77
P=myoruto-$$-
LAN=${P}lan; RTR=${P}router; WAN=${P}wan
LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/router-lab.XXXXXX")
PIDS=(); NS_MADE=(); PASS=0; FAIL=0
PY=/usr/bin/python3

skip() { echo "SKIPPED: $*"; exit $SKIP; }
need_root_and_packages() {
  [ "$(id -u)" -eq 0 ] || skip "the router rig needs root (network namespaces, nftables, miniupnpd)"
  local p miss=()
  for p in miniupnpd-nftables miniupnpc natpmpc nftables iproute2 python3; do
    dpkg -s "$p" >/dev/null 2>&1 || miss+=("$p")
  done
  [ ${#miss[@]} -eq 0 ] || skip "missing packages: ${miss[*]} (scripts/setup.sh --test installs them)"
  ip netns add "${P}probe" 2>/dev/null || skip "network namespaces cannot be made here"
  ip netns del "${P}probe"
}
spawn() { # spawn LOGNAME NETNS cmd... : in the background; `ip netns exec` execs, so $! is its own pid
  local log=$1 ns=$2; shift 2; ip netns exec "$ns" "$@" >"$WORK/$log" 2>&1 & PIDS+=($!); }
nsx() { ip netns exec "$@"; }
mkns() { local n; for n in "$@"; do ip netns add "$n" || skip "cannot make network namespace $n"
  NS_MADE+=("$n"); ip -n "$n" link set lo up; done; }
wait_for() { # wait_for SECONDS LOGNAME PATTERN
  local i; for i in $(seq $(($1*10))); do grep -q -- "$3" "$WORK/$2" 2>/dev/null && return 0; sleep 0.1; done
  echo "timeout waiting for '$3' in $2:"; cat "$WORK/$2"; return 1; }
check() { # check NAME cmd... : one line per check; what a failing one said goes to checks.log
  local name=$1; shift
  if "$@" >>"$WORK/checks.log" 2>&1; then PASS=$((PASS+1)); echo "ok   - $name"
  else FAIL=$((FAIL+1)); echo "FAIL - $name"; fi; }
cleanup() {
  local rc=$? p n
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${PIDS[@]}"; do
    for n in $(seq 30); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$p" 2>/dev/null
  done
  for n in "${NS_MADE[@]}"; do ip netns del "$n" 2>/dev/null; done
  if [ $rc -ne 0 ] && [ $rc -ne $SKIP ]; then
    local f; for f in "$WORK"/*.log; do [ -e "$f" ] || continue; echo "--- $(basename "$f")"; tail -n 60 "$f"; done
  fi
  [ "${KEEP:-0}" = 1 ] && echo "kept $WORK" || rm -rf "$WORK"; }
trap cleanup EXIT
finish() { echo "$PASS passed, $FAIL failed"; [ $FAIL -eq 0 ]; }
out_has() { local pat=$1; shift; "$@" 2>&1 | tee -a "$WORK/checks.log" | grep -q -- "$pat"; }
has() { grep -q -- "$2" "$WORK/$1"; }

topo_up() {
  mkns $LAN $RTR $WAN
  ip link add lan0 netns $LAN type veth peer name rlan0 netns $RTR
  ip link add wan0 netns $WAN type veth peer name rwan0 netns $RTR
  ip -n $LAN addr add 192.168.1.10/24 dev lan0
  ip -n $RTR addr add 192.168.1.1/24 dev rlan0
  ip -n $RTR addr add 203.0.113.1/24 dev rwan0
  ip -n $WAN addr add 203.0.113.2/24 dev wan0
  ip -n $WAN addr add 203.0.113.3/24 dev wan0            # STUN answers from a second address too
  ip -n $LAN addr add 2001:db8:1::10/64 dev lan0 nodad
  ip -n $RTR addr add 2001:db8:1::1/64 dev rlan0 nodad
  ip -n $RTR addr add 2001:db8:ff::1/64 dev rwan0 nodad
  ip -n $WAN addr add 2001:db8:ff::2/64 dev wan0 nodad
  local l; for l in "$LAN lan0" "$RTR rlan0" "$RTR rwan0" "$WAN wan0"; do set -- $l; ip -n $1 link set $2 up; done
  # NAT-PMP asks the default gateway.
  ip -n $LAN route add default via 192.168.1.1
  ip -n $LAN -6 route add default via 2001:db8:1::1
  ip -n $WAN -6 route add 2001:db8:1::/64 via 2001:db8:ff::1  # the provider routes the home's prefix to it
  nsx $RTR sysctl -qw net.ipv4.ip_forward=1
  nsx $RTR sysctl -qw net.ipv6.conf.all.forwarding=1
}
# Masquerade, forwarding dropped unless miniupnpd's chains let it through.
# Debian's miniupnpd makes no chains of its own here; these are the ones it
# fills.
router_fw() {
  nsx $RTR nft -f - <<'NFT'
table ip masq {
  chain postrouting { type nat hook postrouting priority 110; oifname "rwan0" masquerade; }
}
table inet filter {
  chain forward {
    type filter hook forward priority 0; policy drop;
    ct state established,related accept
    iifname "rlan0" oifname "rwan0" accept
    jump miniupnpd
  }
  chain miniupnpd { }
  chain prerouting { type nat hook prerouting priority -100; policy accept; jump prerouting_miniupnpd; }
  chain postrouting { type nat hook postrouting priority 100; policy accept; jump postrouting_miniupnpd; }
  chain prerouting_miniupnpd { }
  chain postrouting_miniupnpd { }
}
NFT
}
# start_miniupnpd UPNP NATPMP (yes/no each). miniupnpd refuses to forward on
# a reserved external address such as 203.0.113.1 unless STUN shows it is
# reachable one to one, so a STUN server runs in wan first.
start_miniupnpd() {
  cat >"$WORK/miniupnpd.conf" <<CONF
ext_ifname=rwan0
ext_ifname6=rwan0
listening_ip=rlan0
http_port=5000
enable_upnp=$1
enable_natpmp=$2
secure_mode=yes
system_uptime=yes
min_lifetime=120
max_lifetime=86400
uuid=3e2d4c0a-1b7f-4a55-9d2e-000000008000
lease_file=$WORK/upnp.leases
ext_perform_stun=yes
ext_stun_host=203.0.113.2
ext_stun_port=3478
allow 1024-65535 192.168.1.0/24 1024-65535
deny 0-65535 0.0.0.0/0 0-65535
CONF
  spawn stun.log $WAN $PY "$LIB/stun_server.py" 203.0.113.2 203.0.113.3
  local i; for i in $(seq 30); do nsx $WAN ss -lun | grep -q '203.0.113.3:3479' && break; sleep 0.1; done
  spawn miniupnpd.log $RTR /usr/sbin/miniupnpd -f "$WORK/miniupnpd.conf" -d -P "$WORK/miniupnpd.pid"
  wait_for 10 miniupnpd.log 'Port forwarding is now enabled'
}
# reach NS HOST : connects to HOST port 8000 from NS and reads the probe's greeting (2 s at most).
reach() {
  nsx "$1" $PY -c 'import socket, sys
s = socket.create_connection((sys.argv[1], 8000), timeout=2)
s.settimeout(2); assert s.recv(64).startswith(b"myoruto-probe"), "no greeting"' "$2"; }
unreachable() { ! reach "$@"; }
