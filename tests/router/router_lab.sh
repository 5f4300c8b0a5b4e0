#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The port mapping against a real home router: miniupnpd between a lan and
# a wan namespace. map_probe runs in lan as the game would; the friend in
# wan connects to what it was told, and the router's own tables show what
# it holds. Runs as root; skipped (77) where it cannot run.
#
#   router_lab.sh CASE MAP_PROBE
#     both      UPnP IGD and NAT-PMP, Stop removes the forwarding
#     upnp      UPnP IGD alone
#     renew     UPnP IGD alone, a lease of 4 s renewed every 2 s
#     natpmp    NAT-PMP alone
#     end       the program ends while forwarded
#     norouter  the router answers neither protocol
#     pinhole   an IPv6 firewall opening for the probe's global address
. "$(dirname "$0")/lib/rig.sh"
CASE=${1:?case}; PROBE=${2:?map_probe}
need_root_and_packages
[ -x "$PROBE" ] || { echo "no probe at $PROBE"; exit 1; }

topo_up
router_fw
case $CASE in
  both|end|pinhole) start_miniupnpd yes yes || exit 1 ;;
  upnp|renew) start_miniupnpd yes no || exit 1 ;;
  natpmp) start_miniupnpd no yes || exit 1 ;;
  norouter)  # a router that answers neither: no daemon, and its questions dropped
    nsx $RTR nft add chain inet filter input '{ type filter hook input priority 0; policy accept; }'
    nsx $RTR nft add rule inet filter input udp dport '{ 1900, 5351 }' drop ;;
  *) echo "unknown case $CASE"; exit 1 ;;
esac
case $CASE in
  upnp|renew|both|end|pinhole) wait_for 10 miniupnpd.log 'HTTP listening on port 5000' || exit 1 ;;
esac
case $CASE in
  natpmp|both|end|pinhole) wait_for 10 miniupnpd.log 'Listening for NAT-PMP' || exit 1 ;;
esac

# The probe's commands go through a pipe that this script holds open.
mkfifo "$WORK/probe.in"
exec 3<>"$WORK/probe.in"
ARGS=()
[ "$CASE" = pinhole ] && ARGS=(--pinhole 2001:db8:1::10)
[ "$CASE" = renew ] && ARGS=(--lease 4)
# Bash gives a background command /dev/null unless its own redirection says otherwise.
ip netns exec $LAN "$PROBE" "${ARGS[@]}" <"$WORK/probe.in" >"$WORK/probe.log" 2>&1 &
PROBE_PID=$!; PIDS+=($PROBE_PID)
wait_for 5 probe.log '^listening' || exit 1
ended() { # the probe ends within 8 s of being told to
  local i; for i in $(seq 80); do kill -0 $PROBE_PID 2>/dev/null || return 0; sleep 0.1; done; return 1; }
# The rules miniupnpd writes, shown in checks.log.
rules() { local t; t=$(nsx $RTR nft list chain inet filter "$1"); echo "$t" >&2; echo "$t"; }
forwarded() { rules prerouting_miniupnpd | grep -q 'dport 8000 dnat ip to 192.168.1.10:8000'; }
# nft prints the address matched as raw header bytes: pass it in hex.
let_in() { rules miniupnpd | grep -q "dport 8000 .*$1 .*accept"; }
LAN4=0xc0a8010a                          # 192.168.1.10
LAN6=0x20010db8000100000000000000000010  # 2001:db8:1::10
gone() { ! forwarded && ! let_in $LAN4 && unreachable $WAN 203.0.113.1; }
listed() { nsx $LAN upnpc -i -u http://192.168.1.1:5000/rootDesc.xml -l | grep -q "8000->192.168.1.10:8000"; }
not_listed() { ! listed; }
pinhole_gone() { ! let_in $LAN6 && unreachable $WAN 2001:db8:1::10; }
EXTERNAL='^mapped 203.0.113.1$'

case $CASE in
  both|upnp|natpmp)
    check "the probe says the router's external address"  wait_for 6 probe.log "$EXTERNAL"
    check "the router forwards TCP 8000 to 192.168.1.10"  forwarded
    check "  ... and its filter lets it through"          let_in $LAN4
    check "wan reaches the probe through 203.0.113.1:8000" reach $WAN 203.0.113.1
    [ "$CASE" != natpmp ] && check "upnpc -l lists the forwarding" listed
    [ "$CASE" = upnp ] && check "  ... under the program's name" bash -c "ip netns exec $LAN upnpc -i -u http://192.168.1.1:5000/rootDesc.xml -l | grep -q \"'myoruto'\""
    [ "$CASE" = natpmp ] && check "NAT-PMP answered: miniupnpd logs its request" has miniupnpd.log 'NAT-PMP'
    echo stop >&3
    check "Stop: the probe says removed"                  wait_for 6 probe.log '^removed$'
    check "after Stop: no rule left, wan cannot reach"    gone
    [ "$CASE" != natpmp ] && check "after Stop: upnpc -l lists nothing" not_listed
    echo quit >&3
    check "the probe ends at once"                        ended
    check "  ... and in good time"                        wait_for 1 probe.log '^ended [0-9]\{1,3\}$'
    check "nothing left after the end"                    gone ;;
  renew)
    asked() { [ "$(grep -c '#AddPortMapping' "$WORK/miniupnpd.log")" -ge "$1" ]; }
    renewed() { local i; for i in $(seq 100); do asked 4 && return 0; sleep 0.1; done; return 1; }
    check "the probe says the router's external address"  wait_for 6 probe.log "$EXTERNAL"
    check "asked again and again, every 2 s (within 10 s)" renewed
    check "past the first lease: still forwarded"         forwarded
    check "  ... and wan reaches the probe"               reach $WAN 203.0.113.1
    echo stop >&3
    check "Stop: the probe says removed"                  wait_for 6 probe.log '^removed$'
    check "after Stop: no rule left, wan cannot reach"    gone
    echo quit >&3
    check "the probe ends at once"                        ended ;;
  end)
    check "the probe says the router's external address"  wait_for 6 probe.log "$EXTERNAL"
    check "wan reaches the probe through 203.0.113.1:8000" reach $WAN 203.0.113.1
    echo quit >&3
    check "the program ends without Stop"                 ended
    check "after the end: no rule left, wan cannot reach" gone
    check "  ... and upnpc -l lists nothing"              not_listed ;;
  norouter)
    check "no router within the bound (under 6 s)"        wait_for 6 probe.log '^no-router [0-9]\{1,4\}$'
    check "  ... after no more than 5 s"                  bash -c "[ \$(sed -n 's/^no-router //p' $WORK/probe.log) -le 5000 ]"
    check "nothing else said"                              bash -c "[ \$(wc -l < $WORK/probe.log) -eq 2 ]"
    echo quit >&3
    check "the probe ends at once"                        ended
    check "  ... and in good time"                        wait_for 1 probe.log '^ended [0-9]\{1,3\}$' ;;
  pinhole)
    check "the probe says the opening is made"            wait_for 6 probe.log '^pinhole-opened 2001:db8:1::10$'
    check "the router's firewall lets 2001:db8:1::10 in"  let_in $LAN6
    check "wan reaches the probe at [2001:db8:1::10]:8000" reach $WAN 2001:db8:1::10
    echo stop >&3
    check "Stop: the probe says the opening is closed"    wait_for 6 probe.log '^pinhole-closed$'
    check "after Stop: no opening, wan cannot reach"      pinhole_gone
    echo quit >&3
    check "the probe ends at once"                        ended ;;
esac
finish
