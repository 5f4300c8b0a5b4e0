#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The installed game, started the way the desktop's menu starts it and by its command.

usage: check_install.py BUILD_DIR

Installs the build under a temporary prefix, reads the desktop entry, checks
that its program, working directory and icon are there, then runs its Exec
line in its Path on an Xvfb display of its own and looks at the window: the
stones come from the installed images and the server box from the installed
server list, so the game found its files. Then the same from a shell in
another directory that types `myoruto` with the prefix's games/ on its PATH,
and `man 6 myoruto` with the prefix's manual pages.
"""

import os
import shutil
import subprocess
import sys
import tempfile

from installed_game import (check_command, check_entry, check_manual, desktop_entry, entry_game,
                            play, typed_game)
from x11_session import Failure, XDisplay


def main():
    build = os.path.abspath(sys.argv[1])
    prefix = tempfile.mkdtemp(prefix="install-")
    home = tempfile.mkdtemp(prefix="home-")
    xd = XDisplay("installed", home)
    try:
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL, timeout=60)
        entry = desktop_entry(os.path.join(prefix, "share/applications/myoruto.desktop"))
        check_entry(entry, prefix)
        check_command(prefix, entry)
        check_manual(entry["Path"], dict(os.environ, MANPATH=os.path.join(prefix, "share/man")))
        xd.start()
        play(entry_game(xd, entry, home), "127.0.0.1", "started from the entry")
        path = os.path.join(prefix, "games") + os.pathsep + os.environ.get("PATH", os.defpath)
        play(typed_game(xd, entry["Path"], home, home, path=path), "127.0.0.1",
             "typed in a shell in the home directory")
        print("check_install: all checks passed", flush=True)
        return 0
    except Failure as e:
        print(f"FAIL {e}", flush=True)
        return 1
    finally:
        xd.stop()
        shutil.rmtree(prefix, ignore_errors=True)
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
