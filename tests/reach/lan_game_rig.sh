#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two copies of the game on one LAN (network namespaces, 192.168.50.0/24
# exists only here), each host with an avahi-daemon of its own on a private
# system D-Bus, set up as tests/lan/dnssd_rig.sh sets them up. A's copy
# serves; B's copy lists it in its address list after Shogi.txt's entries
# and joins it by the name listed; after 切断 on A the list is empty again.
#
#   lan_game_rig.sh GAME_PROBE     exit 0 all passed, 1 a check failed, 77 skipped
set -uo pipefail
PROBE=$1
RIG=myoruto-lang LINK=mg
# shellcheck source=../lan/two_lan_hosts.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lan/two_lan_hosts.sh"

# lines LOG : how many it has now
lines() { wc -l <"$WORK/$1"; }
# wait_after SECONDS LOG FROM REGEX : until a line past the first FROM matches REGEX
wait_after() {
  local i; for i in $(seq $(($1 * 20))); do
    tail -n +$(($3 + 1)) "$WORK/$2" | grep -qE -- "$4" && return 0; sleep 0.05; done
  echo "timeout: '$4' after line $3 of $2"; return 1
}
LISTED_A='^found [^|]+（192\.168\.50\.1）$'

# The copies' output: a line of what each shows (tests/reach/game_probe.cpp).
probe a.log "$A" 3 "$WORK/a/bus"; PA=$LAST
probe b.log "$B" 4 "$WORK/b/bus"; PB=$LAST
check "both copies start"                        wait_count 5 a.log '^ready' 1
check "  ..."                                    wait_count 5 b.log '^ready' 1
echo serve >&3
check "A serves"                                 wait_count 5 a.log '^message クライアント待受$' 1
check "B lists A's server by its name and address" wait_count 15 b.log "$LISTED_A" 1
LISTED=$(grep -E "$LISTED_A" "$WORK/b.log" | tail -n 1 | cut -d' ' -f2-)
FROM=$(lines b.log)
echo "join $LISTED" >&4
check "B joins A by the name listed"             wait_count 5 b.log '^message サーバーと接続が完了しました。$' 1
check "  ... and A greets it"                    wait_count 5 a.log '^message  192\. 168\. 50\. 2が接続してきました。$' 1
check "B lists nothing while connected"          wait_after 5 b.log "$FROM" '^found $'
FROM=$(lines b.log); echo disconnect >&4
check "B's 切断: A's server is listed again"     wait_after 15 b.log "$FROM" "$LISTED_A"
FROM=$(lines b.log); echo disconnect >&3
check "A's 切断 withdraws it: B lists nothing"   wait_after 15 b.log "$FROM" '^found $'
exec 3>&- 4>&-
check "A's copy ends"                            ended "$PA"
check "B's copy ends"                            ended "$PB"
[ "$FAILED" -eq 0 ]
