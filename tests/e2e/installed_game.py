"""What the installed-build and package tests share: their checks, the desktop
entry, and the game started from that entry as the desktop's menu starts it."""

import os
import shlex
import subprocess

from game_window import GameWindow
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


class EntryGame(GameWindow):
    """The game started as the desktop's menu starts it, optionally as another user."""

    def __init__(self, xdisplay, entry, home, user=None):
        super().__init__("installed", xdisplay, entry["Path"], entry["Path"])
        self.command = shlex.split(entry["Exec"])
        self.home = home
        self.user = user

    def start(self):
        env = self.x.env()
        env.update(QT_QPA_PLATFORM="xcb", HOME=self.home, XDG_RUNTIME_DIR=self.home)
        command = self.command
        if self.user is not None:
            env.update(USER=self.user.pw_name, LOGNAME=self.user.pw_name)
            command = ["setpriv", f"--reuid={self.user.pw_uid}", f"--regid={self.user.pw_gid}",
                       "--clear-groups", "--"] + command
        # The program's directory may not be writable: the log goes beside the display's.
        self.log_path = os.path.join(self.x.home, f"game-{self.user.pw_name if self.user else 'own'}.log")
        self.log = open(self.log_path, "wb")
        self.proc = subprocess.Popen(command, cwd=self.dir, env=env, stdin=subprocess.DEVNULL,
                                     stdout=self.log, stderr=subprocess.STDOUT)

    def log_text(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", errors="replace")
