#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A person plays the computer: one real copy of the game on its own X display, a
whole game against each level from 1 to 6, driven only by pointer and key events and
checked only by what the screen shows and what can be copied out of its text boxes.

Usage: play_computer.py BIN_DIR   (the build's bin/, holding myoruto and its assets)

The player moves first against the odd levels and second against the even ones; its
stones go down by clicks on legal cells, chosen by a fixed seed, and it passes when
it has none. Each answer of the computer must be one legal move (or a pass, whose
notice is closed) and come within a bound well above the level's time. Against
level 1 one move is taken back with Ctrl+Z. Each game must end with the counts and
the result in the message line and 対局終了 in the status box; then 切断 ends it.
Against level 6, which thinks three seconds a move, the status box must show 考え中….

Like play_game.py, the test runs in network and process namespaces of its own, and
leaves a screenshot and the game's log in the working directory when a check fails.
"""

import os
import random
import sys
import time

sys.dont_write_bytecode = True  # the helpers beside this file live in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from game_window import PASS_BUTTON  # noqa: E402
from play_game import GAME_OVER, Reported, one_window_main, title  # noqa: E402
from reversi_model import (BLACK, EMPTY, WHITE, flips, initial_board, legal_moves,  # noqa: E402
                           opponent, picture, play)
from x11_session import Failure, wait_for  # noqa: E402

SEED = 20240602
LEVELS = range(1, 7)
ANSWER_TIMEOUT = 45.0  # the strongest level thinks three seconds a move
THINKING = "考え中…"


def game_over(board):
    return not legal_moves(board, BLACK) and not legal_moves(board, WHITE)


def end_notice(board, mine):
    black = sum(row.count(BLACK) for row in board)
    white = sum(row.count(WHITE) for row in board)
    own, other = (black, white) if mine == BLACK else (white, black)
    result = ("あなたの勝ちです。" if own > other else "あなたの負けです。" if own < other
              else "引き分けです。")
    return f"終局\u3000黒{black}\u3000白{white}\u3000{result}"


class ComputerGame:
    """One game against one level, the model held from the player's side of the board,
    which is also the computer's: its answers arrive turned round twice."""

    def __init__(self, checks, game, level, rng):
        self.c, self.game, self.level, self.rng = checks, game, level, rng
        self.first = level % 2 == 1
        self.mine = BLACK if self.first else WHITE
        self.side = "先手" if self.first else "後手"
        self.board = initial_board()
        self.move = 0
        self.thinking_seen = False
        self.taken_back = False

    def start(self):
        g, c = self.game, self.c
        g.choose("接続", "p", "f" if self.first else "g")
        g.choose("接続", "p", str(self.level))
        c.expect(f"level {self.level}: message line", g.text2,
                 f"コンピュータ（レベル{self.level}）と対局します。")
        if self.first:
            c.expect(f"level {self.level}: title", g.title, title(self.side, 0))
        else:
            self.await_answer()

    def await_answer(self):
        """Waits for the computer's move or pass on the board as the model stands."""
        theirs = opponent(self.mine)
        answers = {}
        for x, y in legal_moves(self.board, theirs):
            after = [row[:] for row in self.board]
            play(after, x, y, theirs)
            answers[(x, y)] = after
        started = time.monotonic()
        if not answers:
            # No stone to play: the computer passes, as a peer does, with its notice.
            self.c.expect(f"level {self.level}: the computer's pass notice",
                          lambda: len(self.game.message_boxes()), 1, ANSWER_TIMEOUT)
            if not self.game.close_message_box():
                raise Failure("the pass notice did not close on Return")
            self.move += 1
            return

        def seen():
            shown = self.game.board()
            return next((cell for cell, after in answers.items() if after == shown), None)
        ok, cell = wait_for(seen, lambda v: v is not None, ANSWER_TIMEOUT, 0.1)
        if not ok:
            print(f"FAIL level {self.level}: no answer to move {self.move} within "
                  f"{ANSWER_TIMEOUT:.0f} s; the model before it:\n{picture(self.board)}\n"
                  f"on the screen:\n{picture(self.game.board())}", flush=True)
            raise Reported("the computer's answer")
        self.board = answers[cell]
        self.move += 1
        print(f"--   move {self.move}: the computer plays ({cell[0]},{cell[1]}) after "
              f"{time.monotonic() - started:.1f} s", flush=True)

    def player_turn(self):
        g = self.game
        moves = legal_moves(self.board, self.mine)
        if not moves:
            print(f"--   move {self.move + 1}: the player passes", flush=True)
            g.click(PASS_BUTTON)
        else:
            x, y = self.rng.choice(moves)
            print(f"--   move {self.move + 1}: the player clicks ({x},{y})", flush=True)
            before = [row[:] for row in self.board]
            g.click_cell(x, y)
            play(self.board, x, y, self.mine)
            if not self.taken_back and self.level == 1 and self.move >= 4:
                self.take_back(before)
        self.move += 1
        # The strongest level thinks long enough to be seen thinking.
        if self.level == 6 and not self.thinking_seen and not game_over(self.board) \
                and legal_moves(self.board, opponent(self.mine)):
            self.thinking_seen = g.text1() == THINKING

    def take_back(self, before):
        """Ctrl+Z once the computer has answered: back to the board before the click."""
        self.move += 1
        self.await_answer()
        self.game.x.key("ctrl+z")
        self.c.expect(f"level {self.level}: message line after Ctrl+Z", self.game.text2,
                      "取り消しました。")
        ok, shown = wait_for(self.game.board, lambda b: b == before, 10)
        if not ok:
            print(f"FAIL Ctrl+Z: expected\n{picture(before)}\non the screen\n{picture(shown)}",
                  flush=True)
            raise Reported("Ctrl+Z")
        self.c.note(f"level {self.level}: Ctrl+Z took back the move and the answer")
        self.board = before
        self.move -= 2  # back to before the click; the new click is counted by the caller
        self.taken_back = True
        x, y = self.rng.choice(legal_moves(self.board, self.mine))
        print(f"--   move {self.move + 1}: the player clicks ({x},{y}) instead", flush=True)
        self.game.click_cell(x, y)
        play(self.board, x, y, self.mine)

    def play_out(self):
        for _ in range(130):
            if game_over(self.board):
                break
            self.player_turn()
            if game_over(self.board):
                break
            self.await_answer()
        else:
            raise Failure(f"level {self.level}: the game did not end")
        g, c = self.game, self.c
        c.expect(f"level {self.level}: status at the end", g.text1, GAME_OVER)
        c.expect(f"level {self.level}: the result", g.text2, end_notice(self.board, self.mine))
        c.expect(f"level {self.level}: title at the end", g.title, title(self.side, self.move))
        if self.level == 6:
            if not self.thinking_seen:
                raise Failure(f"level {self.level}: the status box never showed {THINKING}")
            c.note(f"level {self.level}: the status box showed {THINKING}")
        g.choose("接続", "a")
        c.expect(f"level {self.level}: status after 切断", g.text1, "切断しました")


def play_every_level(c, game):
    rng = random.Random(SEED)
    for level in LEVELS:
        one = ComputerGame(c, game, level, rng)
        one.start()
        one.play_out()
    game.choose("ファイル", "q")
    ok, code = wait_for(game.proc.poll, lambda rc: rc is not None, 10)
    if not ok:
        raise Failure("the game did not end after 将棋終了")
    c.expect("exit status after 将棋終了", lambda: code, 0)


def main():
    return one_window_main(play_every_level, __doc__, "play_computer", "player")


if __name__ == "__main__":
    sys.exit(main())
