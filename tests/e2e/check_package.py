#!/usr/bin/env python3
"""The Debian package: built, installed with the system's tools, started from its
desktop entry, removed.

usage: check_package.py BUILD_DIR

Builds the package with `cpack -G DEB`, looks inside it (files, dependencies, a
valid AppStream description), then installs it. As root with apt, that is
`apt-get install ./myoruto_*.deb`, so the dependencies come from the archive as
they would for a player, and `dpkg -r` removes it at the end. Otherwise (not
root, no apt, or a copy of the package already installed, which is left alone)
the build is installed with `cmake --install` under a temporary prefix instead.

The game is then started from the entry's Exec in its Path on an Xvfb display:
the window opens with its caption, the stones come from the installed images and
the server box from the installed list. Installed system-wide, an ordinary
player (nobody) starts it too: the program's directory is not theirs to write,
so their own list in ~/.config/myoruto is the one shown.
"""

import fcntl
import glob
import os
import pwd
import shlex
import shutil
import subprocess
import sys
import tempfile

from game_window import APP_TITLE
from installed_game import EntryGame, check, check_entry, desktop_entry
from reversi_model import BLACK, WHITE
from x11_session import Failure, XDisplay

PACKAGE = "myoruto"
# Any package the game needs only at run time, which dpkg-shlibdeps cannot see.
RUNTIME_DEPENDS = ["fonts-ipafont-mincho", "qt6-translations-l10n", "qt6-wayland",
                   "libqt6multimedia6", "libqt6widgets6"]
INSTALL_TIMEOUT = 400  # apt may fetch the font and the translations
# Installs of the package from several build trees on one machine take turns.
LOCK = "/var/tmp/myoruto-package-test.lock"


def run(args, timeout=120, env=None, **kw):
    done = subprocess.run(args, capture_output=True, text=True, timeout=timeout, env=env, **kw)
    if done.returncode != 0:
        raise Failure(f"{shlex.join(args)} failed ({done.returncode}):\n{done.stdout}{done.stderr}")
    return done.stdout


def package_installed():
    done = subprocess.run(["dpkg-query", "-W", "-f=${db:Status-Status}", PACKAGE],
                          capture_output=True, text=True)
    return done.returncode == 0 and done.stdout == "installed"





def build_package(build, out):
    run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out],
        timeout=300)
    debs = glob.glob(os.path.join(out, f"{PACKAGE}_*.deb"))
    check(len(debs) == 1, f"cpack made one package: {[os.path.basename(d) for d in debs]}")
    return debs[0]


def inspect_package(deb, scratch):
    fields = {}
    for name in ("Package", "Architecture", "Section", "Depends"):
        fields[name] = run(["dpkg-deb", "-f", deb, name]).strip()
    check(fields["Package"] == PACKAGE and fields["Section"] == "games",
          f"package {fields['Package']}, section {fields['Section']}")
    depends = [d.strip().split(" ")[0] for d in fields["Depends"].split(",")]
    for name in RUNTIME_DEPENDS:
        check(name in depends, f"it depends on {name}")
    contents = os.path.join(scratch, "contents")
    run(["dpkg-deb", "-x", deb, contents])
    for path in ["usr/lib/myoruto/myoruto", "usr/lib/myoruto/bl1.bmp", "usr/lib/myoruto/wh2.bmp",
                 "usr/lib/myoruto/bl1@1.5x.bmp", "usr/lib/myoruto/wh2@2x.bmp",
                 "usr/lib/myoruto/bl1@3x.bmp", "usr/lib/myoruto/O.wav", "usr/lib/myoruto/Shogi.txt",
                 "usr/share/applications/myoruto.desktop",
                 "usr/share/icons/hicolor/64x64/apps/myoruto.png"]:
        check(os.path.isfile(os.path.join(contents, path)), f"/{path} in the package")
    kind = run(["file", "-b", os.path.join(contents, "usr/lib/myoruto/myoruto")])
    check(kind.startswith("ELF") and "not stripped" not in kind, "the program is a stripped ELF file")
    metainfo = glob.glob(os.path.join(contents, "usr/share/metainfo/*.metainfo.xml"))
    check(len(metainfo) == 1, "one AppStream description in /usr/share/metainfo")
    report = subprocess.run(["appstreamcli", "validate", "--no-net", metainfo[0]],
                            capture_output=True, text=True, timeout=60)
    print(report.stdout.strip(), flush=True)
    check(report.returncode == 0, "appstreamcli finds the description valid")
    with open(metainfo[0], encoding="utf-8") as f:
        text = f.read()
    check("docs/screenshot.png</image>" in text, "it shows the README's screenshot")
    entry = desktop_entry(os.path.join(contents, "usr/share/applications/myoruto.desktop"))
    check(entry.get("Exec") == "/usr/lib/myoruto/myoruto" and entry.get("Path") == "/usr/lib/myoruto",
          "the packaged entry starts /usr/lib/myoruto/myoruto in its directory")


def play(xd, entry, home, user, server_text, what):
    game = EntryGame(xd, entry, home, user)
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


def player_home(scratch, user):
    """A home of the player's own, with their own server list."""
    home = os.path.join(scratch, "player")
    config = os.path.join(home, ".config", PACKAGE)
    os.makedirs(config)
    with open(os.path.join(config, "Shogi.txt"), "wb") as f:
        f.write(b"10.0.0.2\r\n")
    for root, dirs, files in os.walk(home):
        for name in [root] + [os.path.join(root, n) for n in dirs + files]:
            os.chown(name, user.pw_uid, user.pw_gid)
    os.chmod(home, 0o700)
    os.chmod(scratch, 0o755)  # the way to it
    return home


def remove_package():
    removed = subprocess.run(["dpkg", "-r", PACKAGE], capture_output=True, text=True, timeout=120)
    gone = not package_installed() and not os.path.exists("/usr/lib/myoruto")
    print(("ok   " if gone else "FAIL ") + "dpkg -r removes the package and its directory",
          flush=True)
    if not gone:
        print(removed.stdout + removed.stderr)
    return gone


def main():
    build = os.path.abspath(sys.argv[1])
    scratch = tempfile.mkdtemp(prefix="package-")
    own_home = os.path.join(scratch, "home")
    os.makedirs(own_home, mode=0o700)
    xd = XDisplay("installed", own_home)
    lock = None
    installed = False
    result = 1
    try:
        deb = build_package(build, os.path.join(scratch, "deb"))
        inspect_package(deb, scratch)

        system_wide = os.geteuid() == 0 and shutil.which("apt-get") is not None
        if system_wide:
            lock = open(LOCK, "w")
            fcntl.flock(lock, fcntl.LOCK_EX)
            if package_installed():
                print(f"note: {PACKAGE} is installed already and is left as it is", flush=True)
                system_wide = False
        if system_wide:
            env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
            installed = True
            run(["apt-get", "install", "-y", "-q", "-o", "DPkg::Lock::Timeout=120", deb],
                timeout=INSTALL_TIMEOUT, env=env)
            check(package_installed(), f"apt-get installed {os.path.basename(deb)}")
            prefix = "/usr"
        else:
            print("note: not installed system-wide; cmake --install under a temporary prefix",
                  flush=True)
            prefix = os.path.join(scratch, "prefix")
            run(["cmake", "--install", build, "--prefix", prefix], timeout=60)
        entry = desktop_entry(os.path.join(prefix, "share/applications/myoruto.desktop"))
        check_entry(entry, prefix)

        xd.start()
        play(xd, entry, own_home, None, "127.0.0.1", "started from the entry")
        if system_wide:
            nobody = pwd.getpwnam("nobody")
            play(xd, entry, player_home(scratch, nobody), nobody, "10.0.0.2",
                 "an ordinary player")
        result = 0
    except Failure as e:
        print(f"FAIL {e}", flush=True)
    except (subprocess.TimeoutExpired, OSError, KeyError) as e:
        print(f"FAIL {e!r}", flush=True)
    finally:
        xd.stop()
        if installed and not remove_package():
            result = 1
        if lock is not None:
            lock.close()
        shutil.rmtree(scratch, ignore_errors=True)
    if result == 0:
        print("check_package: all checks passed", flush=True)
    return result


if __name__ == "__main__":
    sys.exit(main())
