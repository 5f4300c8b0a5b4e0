#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A hostile peer against a real serving copy of the game: storms of new-game
questions and of greetings for other games, and a greeting whose board has no
move for either colour. The game runs on an X display of its own and is checked
only by what its screen shows and what it sends; the peer is a plain socket
speaking the wire format.

Usage: hostile_peer.py BIN_DIR   (the build's bin/, holding myoruto and its assets)

It runs in namespaces of its own, as play_game.py does, whose set-up it uses.
"""

import os
import socket
import sys
import threading
import time

sys.dont_write_bytecode = True  # the helpers beside this file live in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from play_game import GAME_OVER, Reported, one_window_main  # noqa: E402
from x11_session import Failure, wait_for  # noqa: E402

PORT = 8000
ACK = "SYOUGI_MSG3:SEND_OK"
STEM = "SYOUGI_MSG".encode("utf-16-le")
NEW_GAME_QUESTION_STORM = 200
GREETING_STORM = 300
CHAT_FLOOD = 20000
STORM_GAP = 0.01
# A read of a text box (a drag across it, then the selection) on a window that
# handles its events: a few tenths of a second; a window held in a storm of
# nested boxes does not answer it at all.
RESPONSIVE_READ = 1.5


class Peer:
    """One connection to the game's server, acknowledging what it receives as the
    game's own peer does, and keeping every message that came."""

    def __init__(self, c):
        self.c = c
        self.sock = None
        self.buffer = b""
        self.messages = []
        self.lock = threading.Lock()
        self.reader = None

    def connect(self):
        deadline = time.monotonic() + 10
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", PORT), timeout=5)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise Failure("the peer could not connect to the game's server")
                time.sleep(0.1)
        # Blocking, so that a large send waits for the game to read; close()
        # wakes the reader by shutting the socket down.
        self.sock.settimeout(None)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def close(self):
        sock, self.sock = self.sock, None
        if sock is not None:
            try:
                sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            sock.close()
        if self.reader is not None:
            self.reader.join(5)
            self.reader = None

    def _read(self):
        sock = self.sock
        while self.sock is sock:
            try:
                data = sock.recv(65536)
            except OSError:
                return
            if not data:
                return
            self._take(data)

    def _take(self, data):
        self.buffer += data
        # Messages are cut before every kind word but the first; the last one
        # stays until the next kind word shows where it ends, or is taken at
        # once when it is one the game only ever sends whole.
        cuts = []
        at = self.buffer.find(STEM, 1)
        while at >= 0:
            cuts.append(at)
            at = self.buffer.find(STEM, at + 2)
        start = 0
        taken = []
        for cut in cuts:
            taken.append(self.buffer[start:cut])
            start = cut
        tail = self.buffer[start:]
        text = tail.decode("utf-16-le", errors="replace") if len(tail) % 2 == 0 else ""
        if text == ACK or (text.startswith("SYOUGI_MSG1:") and text.endswith(";.")):
            taken.append(tail)
            start = len(self.buffer)
        self.buffer = self.buffer[start:]
        for raw in taken:
            message = raw.decode("utf-16-le", errors="replace")
            with self.lock:
                self.messages.append(message)
            if message != ACK:
                self.send(ACK)

    def send(self, text):
        sock = self.sock
        if sock is not None:
            sock.sendall(text.encode("utf-16-le"))

    def extension(self, verb, **fields):
        body = "".join(f";{k}={v}" for k, v in fields.items())
        self.send(f"SYOUGI_MSG1:my1;{verb}{body};.")

    def received(self, verb):
        prefix = f"SYOUGI_MSG1:my1;{verb};"
        with self.lock:
            return [m for m in self.messages if m.startswith(prefix)]

    def fields(self, message):
        return dict(part.split("=", 1) for part in message.split(";")[2:-1] if "=" in part)

    def greeting(self):
        ok, hellos = wait_for(lambda: self.received("hello"), lambda hs: len(hs) == 1, 10, 0.05)
        if not ok:
            raise Failure(f"the game sent {len(hellos)} greetings on a new connection, not one")
        return self.fields(hellos[0])


def responsive(c, game, what, expected):
    """The status box is read within RESPONSIVE_READ seconds and says `expected`."""
    started = time.monotonic()
    text = game.text1()
    took = time.monotonic() - started
    if text != expected or took > RESPONSIVE_READ:
        print(f"FAIL {what}: the status box read {text!r} in {took:.2f} s; expected "
              f"{expected!r} within {RESPONSIVE_READ} s", flush=True)
        raise Reported(what)
    c.passed += 1
    print(f"ok   {what}: {text!r} in {took:.2f} s", flush=True)


def storm(c, game, send, count, what):
    """Sends `count` messages STORM_GAP apart on a thread while the window is read:
    each read comes quickly, and the status box says what it said before."""
    status = game.text1()
    done = threading.Event()

    def run():
        for i in range(count):
            send(i)
            time.sleep(STORM_GAP)
        done.set()

    sender = threading.Thread(target=run, daemon=True)
    sender.start()
    reads = 0
    while not done.is_set() or reads < 2:
        responsive(c, game, f"{what}, read {reads + 1}", status)
        reads += 1
        if reads > 50:
            break
    sender.join(30)


def serve(c, game):
    game.choose("接続", "s")
    c.expect("server: own address", game.text1, "127.0.0.1")
    c.expect("server: message line", game.text2, "クライアント待受")


def peer_gone(c, game, peer):
    peer.close()
    c.expect("server: message line after the peer left", game.text2, "CLOSE")


def new_game_question_storm(c, game):
    peer = Peer(c)
    peer.connect()
    own = peer.greeting()
    # Both fresh: the server's game is the one that goes on.
    peer.extension("hello", g="00000000000000a1", n=0, b=own["b"], t=0, c="0-0", o=0, u=0, h=0)
    ok, _ = wait_for(lambda: peer.received("state"), lambda s: len(s) == 1, 10, 0.05)
    if not ok:
        raise Failure("the server did not answer the fresh greeting with its state")
    storm(c, game, lambda i: peer.extension("ask", q=i + 1), NEW_GAME_QUESTION_STORM,
          "server: status during a storm of new-game questions")
    c.expect("server: one new-game question is open after the storm",
             lambda: len(game.message_boxes()), 1)
    if not game.close_message_box("n"):
        raise Failure("server: the new-game question did not close on n")
    c.expect("server: every question of the storm answered once, and no",
             lambda: sorted((peer.fields(m)["q"], peer.fields(m)["a"])
                            for m in peer.received("answer")),
             sorted((str(q), "0") for q in range(1, NEW_GAME_QUESTION_STORM + 1)))
    time.sleep(0.5)
    c.expect("server: no question opens after the one answered",
             lambda: len(game.message_boxes()), 0, timeout=2)
    peer_gone(c, game, peer)


def dead_board_greeting(c, game):
    peer = Peer(c)
    peer.connect()
    peer.greeting()
    # A game of another copy whose board is full of black: neither colour can move.
    peer.extension("hello", g="00000000000000b2", n=40, b="0" * 64, t=0, c="120-130", o=0, u=0,
                   h=0)
    c.expect("server: a dead board taken over ends the game", game.text1, GAME_OVER)
    peer_gone(c, game, peer)


def greeting_storm(c, game):
    peer = Peer(c)
    peer.connect()
    own = peer.greeting()
    board = own["b"]
    # Another game in progress than the server's (taken over just now, and over):
    # the server's player is asked which goes on, once.
    other = "2" * 27 + "01" + "2" * 6 + "100" + "2" * 26
    assert len(other) == 64

    def hello(i):
        peer.extension("hello", g=f"{0xc300 + i:016x}", n=5, b=other, t=1,
                       c="99999999999-5", o=0, u=0, h=0)

    storm(c, game, hello, GREETING_STORM, "server: status during a storm of greetings")
    c.expect("server: one question which game goes on after the storm",
             lambda: len(game.message_boxes()), 1)
    if not game.close_message_box("y"):
        raise Failure("server: the question which game goes on did not close on y")
    ok, states = wait_for(lambda: peer.received("state"), lambda s: len(s) >= 1, 10, 0.05)
    if not ok:
        raise Failure("server: no state was sent once the question was answered")
    time.sleep(0.5)
    states = peer.received("state")
    reasons = [peer.fields(m).get("r") for m in states]
    c.expect("server: one state, the player's choice, answers the storm", lambda: reasons, ["c"])
    c.expect("server: the chosen game is the last greeting's",
             lambda: peer.fields(states[0])["g"], f"{0xc300 + GREETING_STORM - 1:016x}")
    c.expect("server: no question opens after the one answered",
             lambda: len(game.message_boxes()), 0, timeout=2)
    if peer.fields(states[0])["b"] == board:
        raise Failure("server: the state after choosing the peer's game still holds its own board")
    peer_gone(c, game, peer)


def chat_flood(c, game):
    """Long numbered chat lines in a few large sends, which the network cuts where it
    will: every line is acknowledged once, none lost, none answered twice."""
    peer = Peer(c)
    peer.connect()
    peer.greeting()
    with peer.lock:
        before = sum(1 for m in peer.messages if m == ACK)
    # 972 to 996 units each, within the 1000 a message may have.
    lines = [f"SYOUGI_MSG4:{i:05d}" + "あ" * (955 + i % 25) for i in range(CHAT_FLOOD)]
    for k in range(4):
        part = lines[k * CHAT_FLOOD // 4:(k + 1) * CHAT_FLOOD // 4]
        peer.sock.sendall("".join(part).encode("utf-16-le"))

    def acks():
        with peer.lock:
            return sum(1 for m in peer.messages if m == ACK) - before
    wait_for(acks, lambda n: n >= CHAT_FLOOD, 120, 0.2)
    time.sleep(1)
    c.expect(f"server: each of {CHAT_FLOOD} long chat lines acknowledged once", acks, CHAT_FLOOD,
             timeout=1)
    responsive(c, game, "server: status after the chat flood", game.text1())
    peer_gone(c, game, peer)


def attack(c, game):
    serve(c, game)
    chat_flood(c, game)
    serve(c, game)
    new_game_question_storm(c, game)
    serve(c, game)
    dead_board_greeting(c, game)
    serve(c, game)
    greeting_storm(c, game)


def main():
    return one_window_main(attack, __doc__, "hostile_peer", "server")


if __name__ == "__main__":
    sys.exit(main())
