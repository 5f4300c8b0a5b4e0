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
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root (network namespaces with avahi-daemon)"
# Root of a user namespace is not enough for avahi-daemon.
grep -qE '^ +0 +0 +4294967295$' /proc/self/uid_map || skip "needs root outside any user namespace"
[ -d /etc/avahi/services ] || skip "avahi-daemon's services folder missing (package avahi-daemon)"
for tool in avahi-daemon dbus-daemon ip; do
  command -v "$tool" >/dev/null || skip "$tool missing (packages avahi-daemon, dbus-daemon, iproute2)"
done

P=myoruto-lan-$$-
A=${P}a; B=${P}b
WORK=$(mktemp -d "${TMPDIR:-/tmp}/myoruto-lan.XXXXXX")
PIDS=(); NS=(); FAILED=0
cleanup() {
  local p n
  exec 3>&- 4>&- 5>&- 6>&- 7>&- 2>/dev/null
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${PIDS[@]}"; do
    for _ in $(seq 20); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$p" 2>/dev/null
  done
  for n in "${NS[@]}"; do ip netns del "$n" 2>/dev/null; done
  if [ "$FAILED" -ne 0 ]; then
    for f in "$WORK"/*.log; do echo "--- ${f##*/}"; tail -n 40 "$f"; done
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
# What a rig killed before its end left behind (its process is gone).
for n in $(ip netns list 2>/dev/null | grep -o '^myoruto-lan-[0-9]*-[ab]'); do
  pid=${n#myoruto-lan-}; pid=${pid%-*}
  kill -0 "$pid" 2>/dev/null || ip netns del "$n"
done

for n in "$A" "$B"; do
  ip netns add "$n" 2>/dev/null || skip "network namespaces cannot be made here"
  NS+=("$n"); ip -n "$n" link set lo up
done
ip link add "ml$$a" netns "$A" type veth peer name "ml$$b" netns "$B" || skip "no veth link"
# Short, fixed names inside: avahi's allow-interfaces names them.
ip -n "$A" link set "ml$$a" name a0; ip -n "$B" link set "ml$$b" name b0
ip -n "$A" addr add 192.168.50.1/24 dev a0; ip -n "$A" link set a0 up
ip -n "$B" addr add 192.168.50.2/24 dev b0; ip -n "$B" link set b0 up

# spawn LOG NETNS cmd... : in the background; `ip netns exec` execs, so the pid is the command's.
# The probes' input descriptors stay with this shell alone, so that closing
# one is the end of that probe's input.
spawn() {
  local log=$1 ns=$2; shift 2
  ip netns exec "$ns" "$@" >>"$WORK/$log" 2>&1 3>&- 4>&- 5>&- 6>&- 7>&- &
  PIDS+=($!); LAST=$!
}
# count LOG REGEX : lines of LOG that match REGEX (extended)
count() { grep -cE -- "$2" "$WORK/$1" 2>/dev/null || true; }
# wait_count SECONDS LOG REGEX N : until N lines of LOG match REGEX
wait_count() {
  local i; for i in $(seq $(($1 * 20))); do [ "$(count "$2" "$3")" -ge "$4" ] && return 0; sleep 0.05; done
  echo "timeout: '$3' x$4 in $2"; return 1
}
# ended PID : the process ended within 5 s; its exit status
ended() { local i; for i in $(seq 100); do kill -0 "$1" 2>/dev/null || { wait "$1"; return; }; sleep 0.05; done; return 1; }
check() { # check NAME cmd...
  local name=$1; shift
  if "$@" >>"$WORK/checks.log" 2>&1; then echo "ok   - $name"; else FAILED=1; echo "FAIL - $name"; fi
}

host() { # host NAME NETNS IFACE : private bus, then avahi-daemon on it
  local d=$WORK/$1; mkdir -p "$d/services"
  cat >"$d/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$d/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/> <allow own="*"/> <allow send_destination="*"/> <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
  cat >"$d/avahi.conf" <<CONF
[server]
host-name=$1
allow-interfaces=$3
use-ipv4=yes
use-ipv6=yes
enable-dbus=yes
ratelimit-interval-usec=1000000
ratelimit-burst=1000
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
CONF
  spawn "dbus-$1.log" "$2" dbus-daemon --config-file="$d/bus.conf" --nofork --nopidfile --print-address
  wait_count 5 "dbus-$1.log" "^unix:path=$d/bus" 1 || exit 1
  daemon "$1" "$2" 1
}
daemon() { # daemon NAME NETNS NTH : (re)starts NAME's avahi-daemon, waits for its NTH start-up
  local d=$WORK/$1
  spawn "avahi-$1.log" "$2" env DBUS_SYSTEM_BUS_ADDRESS="unix:path=$d/bus" sh -c "
    mount -t tmpfs tmpfs /run && mkdir /run/avahi-daemon && mount --bind '$d/services' /etc/avahi/services &&
    exec avahi-daemon -f '$d/avahi.conf' --no-chroot --no-drop-root --no-rlimits --debug"
  eval "DAEMON_$1=$LAST"
  wait_count 10 "avahi-$1.log" "Server startup complete" "$3" || exit 1
}
# probe LOG NETNS FD BUS ARGS... : lan_probe on the bus at path BUS, its input on descriptor FD
probe() {
  local log=$1 ns=$2 fd=$3 bus=$4; shift 4
  mkfifo "$WORK/$log.in"
  ip netns exec "$ns" env DBUS_SYSTEM_BUS_ADDRESS="unix:path=$bus" "$PROBE" "$@" \
    <"$WORK/$log.in" >>"$WORK/$log" 2>&1 3>&- 4>&- 5>&- 6>&- 7>&- &
  PIDS+=($!); LAST=$!
  eval "exec $fd>'$WORK/$log.in'"
}

host a "$A" a0
host b "$B" b0
echo "# two hosts up"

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
