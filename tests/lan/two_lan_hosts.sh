# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the LAN rigs: two hosts on one link (network namespaces whose
# names start with $RIG, a veth pair named from $LINK), each with an
# avahi-daemon of its own on a private system D-Bus; the helpers that
# start, watch and check the probes run in them ($PROBE). Leaves the hosts
# up, with "# two hosts up" said; their teardown runs at exit.
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root (network namespaces with avahi-daemon)"
# Root of a user namespace is not enough for avahi-daemon.
grep -qE '^ +0 +0 +4294967295$' /proc/self/uid_map || skip "needs root outside any user namespace"
[ -d /etc/avahi/services ] || skip "avahi-daemon's services folder missing (package avahi-daemon)"
for tool in avahi-daemon avahi-browse dbus-daemon ip; do
  command -v "$tool" >/dev/null || skip "$tool missing (packages avahi-daemon, avahi-utils, dbus-daemon, iproute2)"
done

P=$RIG-$$-
A=${P}a; B=${P}b
WORK=$(mktemp -d "${TMPDIR:-/tmp}/$RIG.XXXXXX")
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
for n in $(ip netns list 2>/dev/null | grep -o "^$RIG-[0-9]*-[ab]"); do
  pid=${n#$RIG-}; pid=${pid%-*}
  kill -0 "$pid" 2>/dev/null || ip netns del "$n"
done

for n in "$A" "$B"; do
  ip netns add "$n" 2>/dev/null || skip "network namespaces cannot be made here"
  NS+=("$n"); ip -n "$n" link set lo up
done
ip link add "${LINK}$$a" netns "$A" type veth peer name "${LINK}$$b" netns "$B" || skip "no veth link"
# Short, fixed names inside: avahi's allow-interfaces names them.
ip -n "$A" link set "${LINK}$$a" name a0; ip -n "$B" link set "${LINK}$$b" name b0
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
