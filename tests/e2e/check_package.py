#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The Debian package: built, checked by Debian's tools, installed, started from
its desktop entry and by its command, removed.

usage: check_package.py BUILD_DIR

Builds the package with `cpack -G DEB`, looks inside it (files, dependencies,
the changelog), has lintian find neither an error nor a warning in it, and
appstreamcli and desktop-file-validate find its AppStream description and
desktop entry valid; then installs it. As root with apt, that is
`apt-get install ./myoruto_*.deb`, so the dependencies come from the archive as
they would for a player, and `dpkg -r` removes it at the end. Otherwise (not
root, no apt, or a copy of the package already installed, which is left alone)
the build is installed with `cmake --install` under a temporary prefix instead.

The game is then started from the entry's Exec in its Path on an Xvfb display:
the window opens with its caption, the stones come from the installed images and
the server box from the installed list. Installed system-wide, an ordinary
player (nobody) starts it too, from the entry and by typing `myoruto` in a login
shell in their home, whose PATH is the one Debian gives its users: the
program's directory is not theirs to write, so their own list in
~/.config/myoruto is the one shown. `man 6 myoruto` shows the manual page in
English and in Japanese.
"""

import fcntl
import glob
import gzip
import os
import pwd
import shlex
import shutil
import subprocess
import sys
import tempfile

from installed_game import (check, check_command, check_entry, check_manual, desktop_entry,
                            entry_game, play, typed_game)
from x11_session import Failure, XDisplay

PACKAGE = "myoruto"
PROGRAM_DIR = "usr/lib/games/myoruto"
# What the package holds, beyond the program's directory.
PACKAGED_FILES = ["usr/games/myoruto", "usr/share/applications/myoruto.desktop",
                  "usr/share/icons/hicolor/64x64/apps/myoruto.png",
                  "usr/share/man/man6/myoruto.6.gz", "usr/share/man/ja/man6/myoruto.6.gz",
                  "usr/share/doc/myoruto/copyright", "usr/share/doc/myoruto/changelog.gz"]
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


def run_lintian(deb):
    """lintian's own profile for Debian; an error or a warning fails (overrides, each with the
    reason it is right, would be shipped in the package and are shown)."""
    done = subprocess.run(["lintian", "--fail-on", "error,warning", "--show-overrides", deb],
                          capture_output=True, text=True, timeout=300)
    report = [line for line in done.stdout.splitlines() if line.strip()]
    print("\n".join(report) or "(lintian reports nothing)", flush=True)
    flagged = [line for line in report if line.startswith(("E:", "W:"))]
    check(done.returncode == 0 and not flagged,
          f"lintian finds no error and no warning (status {done.returncode})"
          + ("" if done.returncode == 0 else f": {done.stderr.strip()}"))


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
    program_files = ["myoruto", "libmyoruto_audio.so", "bl1.bmp", "wh2.bmp", "bl1@1.5x.bmp",
                     "wh2@2x.bmp", "bl1@3x.bmp", "O.wav", "Shogi.txt"]
    for path in [os.path.join(PROGRAM_DIR, name) for name in program_files] + PACKAGED_FILES:
        check(os.path.isfile(os.path.join(contents, path)), f"/{path} in the package")
    kind = run(["file", "-b", os.path.join(contents, PROGRAM_DIR, "myoruto")])
    check(kind.startswith("ELF") and "not stripped" not in kind, "the program is a stripped ELF file")
    version = run(["dpkg-deb", "-f", deb, "Version"]).strip()
    with gzip.open(os.path.join(contents, "usr/share/doc/myoruto/changelog.gz"), "rt",
                   encoding="utf-8") as f:
        first = f.readline().strip()
    check(first == f"{PACKAGE} ({version}) unstable; urgency=medium",
          f"the changelog's first entry is the package's version: {first}")

    metainfo = glob.glob(os.path.join(contents, "usr/share/metainfo/*.metainfo.xml"))
    check(len(metainfo) == 1, "one AppStream description in /usr/share/metainfo")
    report = subprocess.run(["appstreamcli", "validate", "--pedantic", "--no-net", metainfo[0]],
                            capture_output=True, text=True, timeout=60)
    print(report.stdout.strip(), flush=True)
    # The one remark left is an information: the placeholder domain's top level is unknown.
    remarks = [line for line in report.stdout.splitlines() if line.startswith(("E:", "W:", "P:"))]
    check(report.returncode == 0 and not remarks,
          "appstreamcli finds the description valid, even pedantically")
    with open(metainfo[0], encoding="utf-8") as f:
        text = f.read()
    check("docs/screenshot.png</image>" in text, "it shows the README's screenshot")
    check("<project_license>GPL-3.0-or-later</project_license>" in text
          and f'<release version="{version}" date="' in text,
          "it names the licence and the release of the package's version")

    entry_path = os.path.join(contents, "usr/share/applications/myoruto.desktop")
    validated = subprocess.run(["desktop-file-validate", entry_path], capture_output=True,
                               text=True, timeout=60)
    check(validated.returncode == 0 and not validated.stdout.strip(),
          "desktop-file-validate finds the entry valid" + (f": {validated.stdout.strip()}"
                                                        if validated.stdout.strip() else ""))
    entry = desktop_entry(entry_path)
    check(entry.get("Exec") == f"/{PROGRAM_DIR}/myoruto" and entry.get("Path") == f"/{PROGRAM_DIR}",
          f"the packaged entry starts /{PROGRAM_DIR}/myoruto in its directory")
    run_lintian(deb)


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
    gone = not package_installed() and not os.path.exists(f"/{PROGRAM_DIR}") \
        and not os.path.exists("/usr/games/myoruto")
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
        check_command(prefix, entry)

        xd.start()
        play(entry_game(xd, entry, own_home), "127.0.0.1", "started from the entry")
        if system_wide:
            check_manual(entry["Path"])
            nobody = pwd.getpwnam("nobody")
            home = player_home(scratch, nobody)
            play(entry_game(xd, entry, home, nobody), "10.0.0.2", "an ordinary player")
            play(typed_game(xd, entry["Path"], home, home, nobody, login=True), "10.0.0.2",
                 "an ordinary player typing myoruto in a login shell in their home")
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
