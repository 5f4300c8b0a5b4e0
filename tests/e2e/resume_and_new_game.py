#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Two players lose their connection in mid-game, connect again and finish the
game, then agree a new one: two real copies of the game, each on its own X
display, driven only by pointer and key events, checked only by what their
screens show.

Usage: resume_and_new_game.py BIN_DIR   (the build's bin/, holding myoruto and its assets)

It runs in namespaces of its own, as play_game.py does, whose set-up it uses.
"""

import os
import sys

sys.dont_write_bytecode = True  # the helpers beside this file live in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from play_game import (GAME_OVER, RESIGNED_TEXT, THINKING, YOUR_TURN, Match,  # noqa: E402
                       connect, main, title)
from game_window import APP_TITLE  # noqa: E402
from reversi_model import BLACK, WHITE, initial_board  # noqa: E402
from x11_session import Failure  # noqa: E402

ASKED = "新しい対局を申し込みました。"


def moves(match, mover, count):
    for _ in range(count):
        match.stone_move(mover, by="click")
        mover = match.other(mover)
    return mover


def drop_and_reconnect(c, match, server, client, mover):
    server.choose("接続", "a")
    c.expect("server: status after disconnecting", server.text1, "切断しました")
    c.expect("client: message line after the peer left", client.text2, "CLOSE")
    server.choose("接続", "s")
    c.expect("server: message line", server.text2, "クライアント待受")
    client.choose("接続", "c")
    c.expect("client: message line", client.text2, "サーバーと接続が完了しました。")
    # The game goes on where it stood, on both boards and titles.
    for game in (server, client):
        c.expect_board(game, match.seen_by(game))
        c.expect(f"{game.role}: title after reconnecting", game.title,
                 title(match.side[game], match.move))
    c.expect(f"{mover.role}: status after reconnecting", mover.text1, YOUR_TURN)
    c.expect(f"{match.other(mover).role}: status after reconnecting",
             match.other(mover).text1, THINKING)


def resign(c, loser, winner):
    loser.choose("投了", "Return")
    c.expect(f"{loser.role}: the resignation question opens", lambda: len(loser.message_boxes()), 1)
    if not loser.close_message_box("y"):
        raise Failure(f"{loser.role}: the resignation question did not close on y")
    c.expect(f"{winner.role}: message line after the resignation", winner.text2, RESIGNED_TEXT)
    for game in (loser, winner):
        c.expect(f"{game.role}: status after the resignation", game.text1, GAME_OVER)


def agree_new_game(c, asker, asked):
    # 初期化 is the item above 将棋終了, the last of ファイル: Up from the
    # first item goes round to the last.
    asker.choose("ファイル", "Up", "Up", "Return")
    c.expect(f"{asker.role}: message line after asking", asker.text2, ASKED)
    c.expect(f"{asked.role}: the new-game question opens", lambda: len(asked.message_boxes()), 1)
    if not asked.close_message_box("y"):
        raise Failure(f"{asked.role}: the new-game question did not close on y")
    for game in (asker, asked):
        c.expect_board(game, initial_board())


def play_shared_game(c, server, client):
    connect(c, server, client)
    match = Match(c, server, client)
    mover = moves(match, server, 4)
    drop_and_reconnect(c, match, server, client, mover)
    mover = moves(match, mover, 3)
    # The client is to move, and resigns: over on both.
    resign(c, mover, match.other(mover))
    agree_new_game(c, server, client)
    # Either player may open the new game; the client, who resigned, does,
    # and so plays black. Until then both titles are as at start.
    second = Match(c, server, client)
    second.stone = {client: BLACK, server: WHITE}
    second.side = {client: "先手", server: "後手"}
    for game in (client, server):
        c.expect(f"{game.role}: status in the new game", game.text1, YOUR_TURN)
        c.expect(f"{game.role}: title in the new game", game.title, APP_TITLE)
    moves(second, client, 2)
    c.expect("client: tray stone in the new game", client.tray_stone, BLACK)
    c.expect("server: tray stone in the new game", server.tray_stone, WHITE)


if __name__ == "__main__":
    sys.exit(main(play_shared_game, __doc__, "resume_and_new_game"))
