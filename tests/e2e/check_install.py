#!/usr/bin/env python3
"""The installed game, started the way the desktop's menu starts it.

usage: check_install.py BUILD_DIR

Installs the build under a temporary prefix, reads the desktop entry, checks
that its program, working directory and icon are there, then runs its Exec
line in its Path on an Xvfb display of its own and looks at the window: the
stones come from the installed images and the server box from the installed
server list, so the game found its files.
"""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile

from game_window import APP_TITLE, GameWindow
from reversi_model import BLACK, WHITE
from x11_session import Failure, XDisplay, stop_process


def desktop_entry(path):
    entry = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            key, sep, value = line.strip().partition("=")
            if sep:
                entry[key] = value
    return entry


class InstalledGame(GameWindow):
    """The game as installed: nothing copied, started from the desktop entry."""

    def __init__(self, xdisplay, entry):
        super().__init__("installed", xdisplay, entry["Path"], entry["Path"])
        self.command = shlex.split(entry["Exec"])

    def start(self):
        env = self.x.env()
        env["QT_QPA_PLATFORM"] = "xcb"
        self.log = open(os.path.join(self.x.home, "game.log"), "wb")
        self.proc = subprocess.Popen(self.command, cwd=self.dir, env=env, stdin=subprocess.DEVNULL,
                                     stdout=self.log, stderr=subprocess.STDOUT)


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        raise Failure(what)


def main():
    build = os.path.abspath(sys.argv[1])
    prefix = tempfile.mkdtemp(prefix="install-")
    home = tempfile.mkdtemp(prefix="home-")
    xd = XDisplay("installed", home)
    game = None
    try:
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL, timeout=60)
        entry = desktop_entry(os.path.join(prefix, "share/applications/myoruto.desktop"))
        program = shlex.split(entry["Exec"])[0]
        check(program.startswith(prefix) and os.access(program, os.X_OK),
              f"the entry's program {program} is installed")
        check(entry.get("Path") == os.path.dirname(program), "it starts in the program's directory")
        for name in ("bl1.bmp", "wh2.bmp", "bl1@2x.bmp", "wh2@1.5x.bmp", "O.wav", "Shogi.txt"):
            check(os.path.isfile(os.path.join(entry["Path"], name)), f"{name} beside the program")
        icon = os.path.join(prefix, "share/icons/hicolor/64x64/apps", entry["Icon"] + ".png")
        check(os.path.isfile(icon), f"the icon {entry['Icon']} is installed")
        check(entry.get("Type") == "Application" and "Game" in entry.get("Categories", ""),
              "an application entry in the games menu")
        xd.start()
        game = InstalledGame(xd, entry)
        game.start()
        game.locate()
        check(game.title() == APP_TITLE, "the window opens with its caption")
        board = game.board()
        check(board[3][3] == BLACK and board[4][4] == BLACK and board[3][4] == WHITE
              and board[4][3] == WHITE, "the stones come from the installed images")
        check(game.combo_text() == "127.0.0.1", "the server list comes from the installed file")
        print("check_install: all checks passed", flush=True)
        return 0
    except Failure as e:
        print(f"FAIL {e}", flush=True)
        if game is not None:
            print(game.log_text())
        return 1
    finally:
        if game is not None:
            game.stop()
        xd.stop()
        shutil.rmtree(prefix, ignore_errors=True)
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
