#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game serving behind a real home router (miniupnpd between a lan and a
# wan namespace, tests/router/lib/rig.sh): game_probe serves in lan as the
# program does; the friend in wan joins at the address its status box shows
# (IPv4: the router's external address) or at its global IPv6 address
# through the router's firewall; after 切断 the router holds nothing. The
# probe reaches no D-Bus, so nothing is announced beyond the namespaces.
# Runs as root; skipped (77) where it cannot run.
#
#   reach_lab.sh CASE GAME_PROBE
#     ipv4  joined at the router's external address, 切断 removes the forwarding
#     ipv6  joined at the global IPv6 address, 切断 closes the opening
#     end   the program ends while serving: both are gone
. "$(dirname "$0")/../router/lib/rig.sh"
CASE=${1:?case}; PROBE=${2:?game_probe}
need_root_and_packages
[ -x "$PROBE" ] || { echo "no probe at $PROBE"; exit 1; }

topo_up
router_fw
start_miniupnpd yes yes || exit 1
wait_for 10 miniupnpd.log 'HTTP listening on port 5000' || exit 1
wait_for 10 miniupnpd.log 'Listening for NAT-PMP' || exit 1

mkfifo "$WORK/probe.in"
exec 3<>"$WORK/probe.in"
DBUS_SYSTEM_BUS_ADDRESS=unix:path=$WORK/no-bus QT_QPA_PLATFORM=offscreen \
  ip netns exec $LAN "$PROBE" <"$WORK/probe.in" >"$WORK/probe.log" 2>&1 &
PROBE_PID=$!; PIDS+=($PROBE_PID)
wait_for 5 probe.log '^ready' || exit 1
ended() { local i; for i in $(seq 80); do kill -0 $PROBE_PID 2>/dev/null || return 0; sleep 0.1; done; return 1; }
rules() { local t; t=$(nsx $RTR nft list chain inet filter "$1"); echo "$t" >&2; echo "$t"; }
forwarded() { rules prerouting_miniupnpd | grep -q 'dport 8000 dnat ip to 192.168.1.10:8000'; }
let_in() { rules miniupnpd | grep -q "dport 8000 .*$1 .*accept"; }
LAN4=0xc0a8010a                          # 192.168.1.10
LAN6=0x20010db8000100000000000000000010  # 2001:db8:1::10
within() { # within SECONDS cmd... : until it holds, bounded
  local i; for i in $(seq $(($1 * 10))); do "${@:2}" 2>/dev/null && return 0; sleep 0.1; done; return 1; }
# The friend joins and stays until the game has greeted it.
join_from_wan() {
  nsx $WAN $PY -c 'import socket, sys, time
s = socket.create_connection((sys.argv[1], 8000), timeout=3)
time.sleep(1); s.close()' "$1"; }

echo serve >&3
check "the status box first shows the own address"     wait_for 5 probe.log '^status 192\.168\.1\.10$'
check "the tooltip names the own addresses"             wait_for 5 probe.log '^tooltip この機械のアドレス：192\.168\.1\.10、2001:db8:1::10$'
check "waiting for a client"                            wait_for 5 probe.log '^message クライアント待受$'
case $CASE in
  ipv4)
    check "the status box shows the router's address"   wait_for 8 probe.log '^status 203\.0\.113\.1$'
    check "the router forwards TCP 8000 to the game"    forwarded
    check "the friend in wan joins at 203.0.113.1"      join_from_wan 203.0.113.1
    check "  ... and the game greets it"                wait_for 5 probe.log '^message  203\. 0\. 113\. 2が接続してきました。$'
    echo disconnect >&3
    check "切断"                                         wait_for 5 probe.log '^status 切断しました$'
    check "after 切断 the router forwards nothing"       within 6 bash -c "! ip netns exec $RTR nft list chain inet filter prerouting_miniupnpd | grep -q 'dport 8000'"
    check "  ... and its filter lets nothing in"         within 6 bash -c "! ip netns exec $RTR nft list chain inet filter miniupnpd | grep -q 'dport 8000 .*$LAN4'" ;;
  ipv6)
    check "the router's firewall lets 2001:db8:1::10 in" within 8 let_in $LAN6
    check "the friend in wan joins at [2001:db8:1::10]" join_from_wan 2001:db8:1::10
    check "  ... and the game greets it by its IPv6 address" wait_for 5 probe.log '^message  2001:db8:ff::2が接続してきました。$'
    echo disconnect >&3
    check "切断"                                         wait_for 5 probe.log '^status 切断しました$'
    check "after 切断 the opening is gone"               within 6 bash -c "! ip netns exec $RTR nft list chain inet filter miniupnpd | grep -q 'dport 8000 .*$LAN6'" ;;
  end)
    check "the status box shows the router's address"   wait_for 8 probe.log '^status 203\.0\.113\.1$'
    check "the router forwards TCP 8000 to the game"    forwarded
    check "the router lets 2001:db8:1::10 in"           within 8 let_in $LAN6 ;;
  *) echo "unknown case $CASE"; exit 1 ;;
esac
echo quit >&3
check "the probe ends at once"                          ended
check "  ... and says so"                               wait_for 2 probe.log '^ended'
if [ "$CASE" = end ]; then
  check "after the end the router forwards nothing"     bash -c "! ip netns exec $RTR nft list chain inet filter prerouting_miniupnpd | grep -q 'dport 8000'"
  check "  ... and lets nothing in"                     bash -c "! ip netns exec $RTR nft list chain inet filter miniupnpd | grep -q 'dport 8000'"
fi
finish
