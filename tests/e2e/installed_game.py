# SPDX-License-Identifier: GPL-3.0-or-later
"""What the installed-build and package tests share: their checks, the desktop
entry, the game started from that entry as the desktop's menu starts it or by
its command from a shell, and its manual page."""

import os
import shlex
import subprocess

from game_window import APP_TITLE, GameWindow
from reversi_model import BLACK, WHITE
from x11_session import Failure


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        raise Failure(what)


def desktop_entry(path):
    entry = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            key, sep, value = line.strip().partition("=")
            if sep:
                entry[key] = value
    return entry


def check_entry(entry, prefix):
    """The entry's program, its files beside it and its icon are installed under prefix."""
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


def check_command(prefix, entry):
    """The command in games/ is a shell script that starts the entry's program in its directory."""
    command = os.path.join(prefix, "games", "myoruto")
    check(os.path.isfile(command) and os.access(command, os.X_OK),
          f"the command {command} is installed")
    with open(command, encoding="utf-8") as f:
        text = f.read()
    check(text.startswith("#!/bin/sh\n") and shlex.split(entry["Exec"])[0] in text,
          "it is a shell script that starts the entry's program")
    return command


class InstalledGame(GameWindow):
    """The installed game, started by a command in a directory, optionally as another user."""

    def __init__(self, xdisplay, command, cwd, program_dir, home, user=None, path=None):
        super().__init__("installed", xdisplay, program_dir, program_dir)
        self.command = command
        self.cwd = cwd
        self.home = home
        self.user = user
        self.path = path

    def start(self):
        env = self.x.env()
        env.update(QT_QPA_PLATFORM="xcb", HOME=self.home, XDG_RUNTIME_DIR=self.home)
        if self.path is not None:
            env["PATH"] = self.path
        command = self.command
        if self.user is not None:
            env.update(USER=self.user.pw_name, LOGNAME=self.user.pw_name)
            command = ["setpriv", f"--reuid={self.user.pw_uid}", f"--regid={self.user.pw_gid}",
                       "--clear-groups", "--"] + command
        # The program's directory may not be writable: the log goes beside the display's.
        self.log_path = os.path.join(self.x.home, f"game-{self.user.pw_name if self.user else 'own'}.log")
        self.log = open(self.log_path, "wb")
        self.proc = subprocess.Popen(command, cwd=self.cwd, env=env, stdin=subprocess.DEVNULL,
                                     stdout=self.log, stderr=subprocess.STDOUT)

    def log_text(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", errors="replace")


def entry_game(xdisplay, entry, home, user=None):
    """The game as the desktop's menu starts it: the entry's Exec in its Path."""
    return InstalledGame(xdisplay, shlex.split(entry["Exec"]), entry["Path"], entry["Path"],
                         home, user)


def typed_game(xdisplay, program_dir, cwd, home, user=None, path=None, login=False):
    """The game as a player starts it by typing `myoruto` in a shell in cwd: with the PATH
    given, or as a login shell, which takes the PATH that the system gives its users."""
    shell = ["sh", "-l", "-c", "exec myoruto"] if login else ["sh", "-c", "exec myoruto"]
    return InstalledGame(xdisplay, shell, cwd, program_dir, home, user, path)


def play(game, server_text, what):
    """Starts the game and looks at its window: its caption, the stones drawn from the installed
    images (opened by bare name, so it runs in its own directory) and the server list shown."""
    try:
        game.start()
        game.locate()
        check(game.title() == APP_TITLE, f"{what}: the window opens with its caption")
        board = game.board()
        check(board[3][3] == BLACK and board[4][4] == BLACK and board[3][4] == WHITE
              and board[4][3] == WHITE, f"{what}: the stones come from the installed images")
        check(game.combo_text() == server_text, f"{what}: the server box shows {server_text}")
    except Failure:
        print(game.log_text())
        raise
    finally:
        game.stop()


# What the manual page says, looked for in each language's page: what the game
# is, how to serve and join, the port, and where the player's files are.
MANUAL_PAGES = [
    ("English", [], ["myoruto - two-player Reversi over the network", "SERVING AND JOINING",
                     "サーバー（S）", "クライアント（C）", "TCP port 8000"]),
    ("Japanese", ["-L", "ja"], ["myoruto - 通信対戦リバーシ", "サーバーと接続",
                                "サーバー（S）", "クライアント（C）", "ポート 8000"]),
]
PLAYER_FILES = ["~/.local/share/myoruto/ChessAll.chs", "~/.config/myoruto/Shogi.txt",
                "~/.config/myoruto/myoruto.conf"]


def check_manual(program_dir, env=None):
    """`man 6 myoruto` shows the page in English, and in Japanese to a Japanese reader, without
    a warning from man or groff; the installed directory is named in it."""
    base = dict(env if env is not None else os.environ)
    base.update(LANG="C.UTF-8", LC_ALL="C.UTF-8", MANPAGER="cat", PAGER="cat", MANWIDTH="100")
    for language, options, expected in MANUAL_PAGES:
        done = subprocess.run(["man", "--warnings", "--nh", "--nj"] + options + ["6", "myoruto"],
                              env=base, capture_output=True, text=True, timeout=60)
        problem = done.stderr.strip()
        check(done.returncode == 0 and not problem,
              f"man 6 myoruto shows the {language} page without a warning"
              + ("" if done.returncode == 0 and not problem
                 else f" (status {done.returncode}): {problem}"))
        # Japanese lines may be broken between any two characters.
        text = "".join(done.stdout.split())
        wanted = expected + PLAYER_FILES + [os.path.join(program_dir, "Shogi.txt")]
        missing = [w for w in wanted if "".join(w.split()) not in text]
        check(not missing, f"the {language} page says what the game is, how to serve and join, "
              f"its port and where the player's files are" + (f"; missing: {missing}" if missing else ""))
