#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Two people play a game over the network: two real copies of the game, each on its
own X display, driven only by pointer and key events, checked only by what their
screens show and what can be copied out of their text boxes.

Usage: play_game.py BIN_DIR   (the build's bin/, holding myoruto and its assets)

The test puts itself into a network namespace of its own with only loopback up,
so that the serving copy's own address is 127.0.0.1 and nothing leaves the
machine, and into a process namespace of its own, so that every process it
started ends with it however it ends. Screenshots and the games' logs are left
in the working directory when a check fails.
"""

import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

sys.dont_write_bytecode = True  # the helpers beside this file live in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from game_window import APP_TITLE, PASS_BUTTON, SEND_BUTTON, GameWindow  # noqa: E402
from reversi_model import (BLACK, WHITE, initial_board, legal_moves, picture,  # noqa: E402
                           play, turned_round)
from x11_session import Failure, XDisplay, wait_for  # noqa: E402

INSIDE_MARK = "MYORUTO_E2E_INSIDE_NAMESPACES"
SEED = 20240601  # fixed, so that a failing game can be replayed move for move
STONE_MOVES_BEFORE_PASS = 6
STONE_MOVES_AFTER_PASS = 6

THINKING = "相手は考え中"
YOUR_TURN = "あなたの番"
GAME_OVER = "対局終了"
RESIGNED_TEXT = "投了です。あなたの勝ちです。有り難うございました。"


def title(side, move):
    return f"通信将棋：あなた={side}:第 {move}手"


class Reported(Failure):
    """A failure whose details have been printed already."""


class Checks:
    def __init__(self):
        self.passed = 0

    def expect(self, what, probe, expected, timeout=10.0):
        ok, got = wait_for(probe, lambda v: v == expected, timeout)
        if not ok:
            print(f"FAIL {what}: expected {expected!r}, saw {got!r}", flush=True)
            raise Reported(what)
        self.passed += 1
        print(f"ok   {what}: {expected!r}", flush=True)

    def expect_board(self, game, expected, timeout=10.0):
        ok, got = wait_for(game.board, lambda b: b == expected, timeout)
        if not ok:
            print(f"FAIL {game.role}: board\n expected:\n{picture(expected)}\n "
                  f"on the screen:\n{picture(got)}", flush=True)
            raise Reported(f"{game.role} board")
        self.passed += 1
        print(f"ok   {game.role}: board as expected", flush=True)

    def note(self, what):
        self.passed += 1
        print(f"ok   {what}", flush=True)


class Match:
    """The game as both players should see it: the model from the server's side."""

    def __init__(self, checks, server, client):
        self.checks = checks
        self.server, self.client = server, client
        self.board = initial_board()
        self.move = 0
        self.rng = random.Random(SEED)
        self.stone = {server: BLACK, client: WHITE}
        self.side = {server: "先手", client: "後手"}

    def other(self, game):
        return self.client if game is self.server else self.server

    def seen_by(self, game):
        return self.board if game is self.server else turned_round(self.board)

    def stone_move(self, mover, by="drag"):
        moves = legal_moves(self.board, self.stone[mover])
        if not moves:
            raise Failure(f"the model has no move for the {mover.role} at move {self.move + 1}")
        x, y = self.rng.choice(moves)
        col, row = (x, y) if mover is self.server else (7 - x, 7 - y)
        how = {"drag": "drops on", "click": "clicks", "keys": "goes by keys to"}[by]
        print(f"--   move {self.move + 1}: the {mover.role} {how} its cell ({col},{row})",
              flush=True)
        if by == "click":
            mover.click_cell(col, row)
        elif by == "keys":
            mover.key_stone(col, row)
        else:
            mover.drop_stone(col, row)
        play(self.board, x, y, self.stone[mover])
        self.move += 1
        self.check_turn_passed(mover)

    def pass_turn(self, mover):
        receiver = self.other(mover)
        print(f"--   move {self.move + 1}: the {mover.role} passes", flush=True)
        c = self.checks
        if legal_moves(self.board, self.stone[mover]):
            # With a stone still to play, the pass is asked about; "no" (the default,
            # on Return) passes nothing, "yes" passes.
            mover.click(PASS_BUTTON)
            c.expect(f"{mover.role}: the pass question opens", lambda: len(mover.message_boxes()), 1)
            if not mover.close_message_box("Return"):
                raise Failure(f"{mover.role}: the pass question did not close on Return")
            c.expect(f"{receiver.role}: no message box after a pass not made",
                     lambda: len(receiver.message_boxes()), 0)
            c.expect(f"{mover.role}: status after a pass not made", mover.text1, YOUR_TURN)
            for game in (mover, receiver):
                c.expect(f"{game.role}: title after a pass not made", game.title,
                         title(self.side[game], self.move))
            mover.click(PASS_BUTTON)
            c.expect(f"{mover.role}: the pass question opens again",
                     lambda: len(mover.message_boxes()), 1)
            if not mover.close_message_box("y"):
                raise Failure(f"{mover.role}: the pass question did not close on y")
        else:
            mover.click(PASS_BUTTON)
        self.move += 1
        c.expect(f"{receiver.role}: a message box opens", lambda: len(receiver.message_boxes()), 1)
        c.expect(f"{mover.role}: no message box", lambda: len(mover.message_boxes()), 0)
        if not receiver.close_message_box():
            raise Failure(f"{receiver.role}: the message box did not close on Return")
        c.note(f"{receiver.role}: the message box closed on Return")
        c.expect(f"{receiver.role}: message line", receiver.text2, "PASS")
        self.check_turn_passed(mover)

    def check_turn_passed(self, mover):
        receiver, c = self.other(mover), self.checks
        for game in (mover, receiver):
            c.expect_board(game, self.seen_by(game))
        for game in (mover, receiver):
            c.expect(f"{game.role}: title", game.title, title(self.side[game], self.move))
        c.expect(f"{mover.role}: status", mover.text1, THINKING)
        c.expect(f"{receiver.role}: status", receiver.text1, YOUR_TURN)


def connect(c, server, client):
    for game in (server, client):
        c.expect(f"{game.role}: title at start", game.title, APP_TITLE)
        c.expect_board(game, initial_board())
    c.expect("client: the server list shows its first entry", client.combo_text, "127.0.0.1")
    server.choose("接続", "s")
    c.expect("server: own address", server.text1, "127.0.0.1")
    c.expect("server: message line", server.text2, "クライアント待受")
    client.choose("接続", "c")
    c.expect("client: message line", client.text2, "サーバーと接続が完了しました。")
    c.expect("server: message line", server.text2, " 127. 0. 0. 1が接続してきました。")


def play_moves(c, match):
    """The server opens; some stone moves, a pass, and as many stone moves again."""
    mover = match.server
    for _ in range(STONE_MOVES_BEFORE_PASS):
        match.stone_move(mover)
        if match.move == 1:
            c.expect("client: tray stone after the first move", match.client.tray_stone, WHITE)
            c.expect("server: tray stone after the first move", match.server.tray_stone, BLACK)
        mover = match.other(mover)
    match.pass_turn(mover)
    mover = match.other(mover)
    # After the pass the stones go down by a click on their cells, the last two
    # moves (one each) by the keyboard's cell cursor.
    for i in range(STONE_MOVES_AFTER_PASS):
        match.stone_move(mover, by="keys" if i >= STONE_MOVES_AFTER_PASS - 2 else "click")
        mover = match.other(mover)


def chat(c, server, client):
    for sender, receiver, words in ((server, client, "Hello from the server"),
                                    (client, server, "Thanks, client here")):
        sender.clear_and_type(words)
        c.expect(f"{sender.role}: typed text", sender.text2, words)
        sender.click(SEND_BUTTON)
        c.expect(f"{receiver.role}: chat arrives", receiver.text2, words)


def resign_and_leave(c, server, client):
    # The resignation is asked about first; "no" (the default, on Return)
    # resigns nothing, "y" resigns.
    status = client.text1()
    client.choose("投了", "Return")
    c.expect("client: the resignation question opens", lambda: len(client.message_boxes()), 1)
    if not client.close_message_box("Return"):
        raise Failure("client: the resignation question did not close on Return")
    c.expect("client: status after a resignation not made", client.text1, status)
    client.choose("投了", "Return")
    c.expect("client: the resignation question opens again", lambda: len(client.message_boxes()), 1)
    if not client.close_message_box("y"):
        raise Failure("client: the resignation question did not close on y")
    c.expect("client: message line after resigning", client.text2, "あなたの負けです。")
    c.expect("server: message line after the resignation", server.text2, RESIGNED_TEXT)
    for game in (server, client):
        c.expect(f"{game.role}: status after the resignation", game.text1, GAME_OVER)
    server.choose("接続", "a")
    c.expect("server: status after disconnecting", server.text1, "切断しました")
    c.expect("client: message line after the peer left", client.text2, "CLOSE")
    for game in (server, client):
        game.choose("ファイル", "q")
        ok, code = wait_for(game.proc.poll, lambda rc: rc is not None, 10)
        if not ok:
            raise Failure(f"{game.role}: the game did not end after 将棋終了")
        c.expect(f"{game.role}: exit status after 将棋終了", lambda: code, 0)


def play_the_game(c, server, client):
    connect(c, server, client)
    play_moves(c, Match(c, server, client))
    chat(c, server, client)
    # For the pictures in the docs: both screens in mid-game, on request.
    shots = os.environ.get("E2E_SCREENSHOTS")
    if shots:
        for game in (server, client):
            game.x.save_screenshot(os.path.join(shots, f"game-{game.role}.png"))
    resign_and_leave(c, server, client)


def enter_namespaces():
    """Re-runs the script started inside new user, network and process namespaces."""
    os.environ[INSIDE_MARK] = "1"
    args = ["unshare", "-rn", "--pid", "--fork", "--kill-child",
            sys.executable, os.path.abspath(sys.argv[0]), *sys.argv[1:]]
    try:
        os.execvp(args[0], args)
    except OSError as e:
        print(f"FAIL cannot start unshare: {e}", flush=True)
        sys.exit(1)


def bring_up_loopback(c):
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True, timeout=10)
    links = subprocess.run(["ip", "-o", "link", "show"], check=True, timeout=10,
                           capture_output=True, text=True).stdout
    interfaces = sorted(line.split(":")[1].strip() for line in links.splitlines())
    if interfaces != ["lo"]:
        raise Failure(f"the namespace should hold loopback only, has {interfaces}")
    c.note("network namespace with loopback only")


def save_evidence(displays, games):
    here = os.getcwd()
    for xd in displays:
        if xd.display is not None:
            xd.save_screenshot(os.path.join(here, f"e2e-{xd.name}.png"))
    for game in games:
        with open(os.path.join(here, f"e2e-{game.role}.log"), "w") as f:
            f.write(game.log_text())
    print(f"--   screenshots and game logs saved in {here}", flush=True)


def begin(doc):
    """The start of every end-to-end script: its one argument, the build's bin/, as an
    absolute path once the script runs inside its namespaces; None (after printing
    `doc`) when the arguments are wrong. A signal ends the run as a failure."""
    if len(sys.argv) != 2:
        print(doc)
        return None
    if os.environ.get(INSIDE_MARK) != "1":
        enter_namespaces()

    def stop_on_signal(signum, _frame):
        raise Failure(f"stopped by signal {signum}")
    signal.signal(signal.SIGTERM, stop_on_signal)
    signal.signal(signal.SIGINT, stop_on_signal)
    return os.path.abspath(sys.argv[1])


def main(play=play_the_game, doc=__doc__, name="play_game"):
    """Starts both copies and has `play` play them; another script's `play` may."""
    bin_dir = begin(doc)
    if bin_dir is None:
        return 2
    c = Checks()
    work = tempfile.mkdtemp(prefix="run-", dir=os.getcwd())
    displays = []
    for role in ("server", "client"):
        home = os.path.join(work, role + "-home")
        os.mkdir(home, 0o700)
        displays.append(XDisplay(role, home))
    games = []
    started = time.monotonic()
    try:
        bring_up_loopback(c)
        for xd in displays:
            xd.start()
            games.append(GameWindow(xd.name, xd, bin_dir, os.path.join(work, xd.name)))
        for game in games:
            game.start()
        for game in games:
            game.locate()
            c.note(f"{game.role}: window found, client area at screen {game.offset}, "
                   f"menus open at {game.menu_left}")
        play(c, *games)
    except Exception as e:  # noqa: BLE001 - any fault ends the game the same way
        if not isinstance(e, Failure):
            traceback.print_exc()
        if not isinstance(e, Reported):
            print(f"FAIL {e}", flush=True)
        save_evidence(displays, games)
        print(f"{name}: failed after {c.passed} checks passed", flush=True)
        return 1
    finally:
        for game in games:
            game.stop()
        for xd in displays:
            xd.stop()
        shutil.rmtree(work, ignore_errors=True)
    print(f"{name}: all {c.passed} checks passed in {time.monotonic() - started:.0f} s",
          flush=True)
    return 0


def one_window_main(play, doc, name, role):
    """Starts one copy, as `role`, and has `play(c, game)` play it, alone or against a
    peer of the script's own; the evidence of a failure is saved as for two."""
    bin_dir = begin(doc)
    if bin_dir is None:
        return 2
    c = Checks()
    work = tempfile.mkdtemp(prefix="run-", dir=os.getcwd())
    home = os.path.join(work, role + "-home")
    os.mkdir(home, 0o700)
    xd = XDisplay(role, home)
    games = []
    started = time.monotonic()
    try:
        bring_up_loopback(c)
        xd.start()
        games.append(GameWindow(role, xd, bin_dir, os.path.join(work, role)))
        games[0].start()
        games[0].locate()
        c.note(f"window found, client area at screen {games[0].offset}")
        play(c, games[0])
    except Exception as e:  # noqa: BLE001 - any fault ends the run the same way
        if not isinstance(e, Failure):
            traceback.print_exc()
        if not isinstance(e, Reported):
            print(f"FAIL {e}", flush=True)
        save_evidence([xd], games)
        print(f"{name}: failed after {c.passed} checks passed", flush=True)
        return 1
    finally:
        for game in games:
            game.stop()
        xd.stop()
        shutil.rmtree(work, ignore_errors=True)
    print(f"{name}: all {c.passed} checks passed in {time.monotonic() - started:.0f} s",
          flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
