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
import shutil
import subprocess
import sys
import tempfile

from game_window import APP_TITLE
from installed_game import EntryGame, check, check_entry, desktop_entry
from reversi_model import BLACK, WHITE
from x11_session import Failure, XDisplay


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
        check_entry(entry, prefix)
        xd.start()
        game = EntryGame(xd, entry, home)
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
