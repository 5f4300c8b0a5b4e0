#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two hosts on one link (network namespaces, 192.168.50.0/24 exists only
# here), each with an avahi-daemon of its own and a private system D-Bus
# that its copies of lan_probe reach it through. A's copy announces a
# server; B's copy must list it with its address and port 8000, see a name
# collision resolved, drop it when it is withdrawn, when B's daemon restarts
# (and find it again), when A's copy ends and when one is killed; a copy
# without any D-Bus starts at once and lists nothing.
#
# avahi-daemon runs only as real root: it gives its runtime directory to the
# avahi user, whom a user namespace does not map. In `ip netns exec` the
# daemon gets a private mount namespace, in which a fresh /run and an empty
# services folder hide the machine's own.
#
#   dnssd_rig.sh LAN_PROBE        exit 0 all passed, 1 a check failed, 77 skipped
set -uo pipefail
PROBE=$1
RIG=myoruto-lan LINK=ml
# shellcheck source=two_lan_hosts.sh
source "$(dirname "${BASH_SOURCE[0]}")/two_lan_hosts.sh"

probe a.log "$A" 3 "$WORK/a/bus" publish myoruto-a
APROBE=$LAST
probe b.log "$B" 4 "$WORK/b/bus" browse
BPROBE=$LAST
check "A announces its server"                  wait_count 10 a.log '^published myoruto-a$' 1
check "B's browser starts at once"              grep -qE '^started 1 [0-9]{1,3}$' "$WORK/b.log"
check "B lists A's server, address, port 8000" \
  wait_count 15 b.log '^[+~] myoruto-a\|a\.local\|192\.168\.50\.1[,|].*\|8000\|' 1
check "B shows it as name（address）, not its own" \
  grep -qE '^[+~] myoruto-a\|.*\|8000\|myoruto-a（192\.168\.50\.1）\|there$' "$WORK/b.log"
echo list >&4
check "B's list now holds it"                   wait_count 5 b.log '^= myoruto-a\|a\.local\|192\.168\.50\.1[,|]' 1
check "B's list holds nothing else"             grep -qx 'list 1' "$WORK/b.log"

probe twin.log "$B" 5 "$WORK/b/bus" publish myoruto-a
TWIN=$LAST
check "a second server of that name is renamed" wait_count 15 twin.log '^published myoruto-a #2$' 1
check "B lists both, the second as its own"     wait_count 15 b.log '^[+~] myoruto-a #2\|b\.local\|192\.168\.50\.2[,|].*\|here$' 1

echo withdraw >&3
check "A withdraws"                             wait_count 5 a.log '^withdrawn$' 1
check "B drops A's server"                      wait_count 15 b.log '^- myoruto-a$' 1
echo publish >&3
check "A announces again"                       wait_count 10 a.log '^published myoruto-a$' 2
check "B lists it again"                        wait_count 15 b.log '^\+ myoruto-a\|' 2

eval "kill \$DAEMON_b"
check "B's daemon gone: its servers dropped"    wait_count 10 b.log '^- myoruto-a$' 2
daemon b "$B" 2
check "B's daemon back: A's server found again" wait_count 15 b.log '^\+ myoruto-a\|' 3
check "the renamed server announced again"      wait_count 15 twin.log '^published myoruto-a #2$' 2

exec 3>&-
check "A's copy ends cleanly with its input"    ended "$APROBE"
check "A's copy ends: B drops its server"       wait_count 15 b.log '^- myoruto-a$' 3
echo list >&4
check "B's list holds only its own twin"        wait_count 5 b.log '^list 1$' 2

probe crash.log "$A" 7 "$WORK/a/bus" publish myoruto-c
CRASH=$LAST
check "another copy on A is listed"             wait_count 15 b.log '^[+~] myoruto-c\|a\.local\|192\.168\.50\.1[,|]' 1
kill -9 "$CRASH"; wait "$CRASH" 2>/dev/null; exec 7>&-
check "it is killed: B drops its server"        wait_count 15 b.log '^- myoruto-c$' 1

# A flood of announcements: B's daemon sees every one, B's list holds no
# more than its bound (32, the renamed twin among them).
probe flood.log "$A" 7 "$WORK/a/bus" flood flood 40
FLOOD=$LAST
check "A announces forty servers"               wait_count 30 flood.log '^published flood-' 40
seen_by_b() { # seen_by_b N : B's own daemon has N flood servers within 20 s
  local i; for i in $(seq 40); do
    [ "$(ip netns exec "$B" env DBUS_SYSTEM_BUS_ADDRESS="unix:path=$WORK/b/bus" \
        timeout 5 avahi-browse -p -t _myoruto._tcp 2>/dev/null | cut -d';' -f4 |
        grep -c '^flood-' )" -ge "$1" ] && return 0
    sleep 0.5; done; return 1
}
check "B's daemon sees all forty"               seen_by_b 40
check "B's list takes servers up to its bound"  wait_count 30 b.log '^\+ flood-' 31
echo list >&4
check "B's list holds 32, no more"              wait_count 5 b.log '^list 32$' 1
exec 7>&-
check "the flood ends cleanly with its input"   ended "$FLOOD"
check "B drops the flood's servers"             wait_count 20 b.log '^- flood-' 31

probe nobus.log "$B" 6 "$WORK/none" browse
NOBUS=$LAST
check "without D-Bus a browser starts at once"  wait_count 5 nobus.log '^started 0 ' 1
check "... within a second"                     grep -qE '^started 0 [0-9]{1,3}$' "$WORK/nobus.log"
echo list >&6
check "... and lists nothing"                   wait_count 5 nobus.log '^list 0$' 1
exec 6>&-
check "... and ends cleanly with its input"     ended "$NOBUS"
check "... having said why once"                test "$(grep -c 'No servers found on the LAN' "$WORK/nobus.log")" -eq 1
exec 4>&- 5>&-
check "B's copies end cleanly with their input" eval 'ended "$BPROBE" && ended "$TWIN"'
[ "$FAILED" -eq 0 ] && echo "all passed"
exit "$FAILED"
