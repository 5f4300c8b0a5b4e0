#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The game on a Wayland desktop (Weston inside Xvfb) asked to maximize and to fill the screen.

A Wayland compositor disconnects a client whose maximized window does not fill the size
it configured, and the game's window has a fixed size: pressing the maximize button of
Qt's own title bar used to end the program. Here the button is pressed as a person
presses it (a real pointer click on Weston's X11 window), twice, and the game must still
run with the size it started with; then its close box closes it. (Qt 6.4's title bar
takes a double click for the start of a move, not for a maximize.) Then the window tests that ask for the maximized and full-screen states from
the program and from the native window run on the same desktop.

Skips (exit code 77) when Weston, Xvfb, the X tools or Qt's Wayland plugin are missing.
Every wait has a deadline. Usage: weston_window_states.py BIN_DIR
"""

import glob
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
TOOL_TIMEOUT = 10
# Qt's title bar on Wayland: the window's own background colour, 30 pixels of height, and
# its buttons 18 pixels wide, 5 apart, 8 from the right edge, from right to left: close,
# maximize, minimize.
WINDOW_GREY = bytes((239, 239, 239))
TITLE_HEIGHT = 30
CLOSE_FROM_RIGHT = 8 + 9
MAXIMIZE_FROM_RIGHT = 8 + 18 + 5 + 9


class Failure(Exception):
    pass


def missing_tools():
    missing = [t for t in ("weston", "Xvfb", "xdotool", "import") if shutil.which(t) is None]
    if not glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland*.so"):
        missing.append("Qt's Wayland platform plugin (qt6-wayland)")
    return missing


def deadline_loop(timeout, interval=0.2):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        yield
        time.sleep(interval)


class Desktop:
    def __init__(self, home):
        self.home = home
        self.procs = []
        self.display = None
        self.socket = "wl-myoruto"

    def env(self, **extra):
        env = {k: v for k, v in os.environ.items()
               if k in ("PATH", "LD_LIBRARY_PATH", "USER", "LOGNAME")}
        env.update(HOME=self.home, XDG_RUNTIME_DIR=self.home, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        if self.display:
            env["DISPLAY"] = self.display
        env.update(extra)
        return env

    def start(self):
        read_end, write_end = os.pipe()
        self.procs.append(subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        os.close(write_end)
        number = b""
        for _ in deadline_loop(TOOL_TIMEOUT, 0):
            ready, _, _ = select.select([read_end], [], [], 0.2)
            if ready:
                chunk = os.read(read_end, 16)
                if not chunk or chunk.endswith(b"\n"):
                    number += chunk
                    break
                number += chunk
        os.close(read_end)
        if not number.strip().isdigit():
            raise Failure("Xvfb did not report a display number")
        self.display = ":" + number.strip().decode()
        # No idle time: a locked screen would stop the game's frames.
        self.procs.append(subprocess.Popen(
            ["weston", "--backend=x11-backend.so", f"--socket={self.socket}",
             "--width=1024", "--height=768", "--idle-time=0"],
            env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        for _ in deadline_loop(TOOL_TIMEOUT):
            if os.path.exists(os.path.join(self.home, self.socket)):
                time.sleep(1.0)  # the shell's panel and background come up after the socket
                break
        else:
            raise Failure("Weston did not open its socket")
        # On a loaded machine Weston sometimes never takes the pointer of its X window;
        # the title bar's buttons could then not be pressed at all. The desktop is then
        # started anew.
        if not self.pointer_reaches_compositor():
            self.stop()
            self.procs, self.display = [], None
            for name in (self.socket, self.socket + ".lock"):
                try:
                    os.remove(os.path.join(self.home, name))
                except FileNotFoundError:
                    pass
            return False
        return True

    def screenshot(self):
        ppm = self.run(["import", "-window", "root", "-depth", "8", "ppm:-"]).stdout
        _, dims, _, data = ppm.split(b"\n", 3)
        width, height = map(int, dims.split())
        return width, height, data

    def cursor_at(self, x, y):
        """Whether the compositor draws its pointer at (x, y): its arrow is black and
        white, which the desktop's grey background never is."""
        width, _, data = self.screenshot()
        colours = set()
        for row in range(y, y + 16):
            line = data[(row * width + x) * 3:(row * width + x + 10) * 3]
            colours.update(line[i:i + 3] for i in range(0, len(line), 3))
        return bytes(3) in colours and b"\xff\xff\xff" in colours

    def pointer_reaches_compositor(self):
        for x, y in ((700, 600), (760, 640)):
            # Moved again on every look: a move made before the compositor listened
            # is not seen again. Each look enters the compositor's window from outside:
            # Xvfb starts with its pointer inside where that window opens, and Weston
            # ignores motion there until the pointer has entered.
            for _ in deadline_loop(5, 0.3):
                self.run(["xdotool", "mousemove", "1270", "1015"])
                self.run(["xdotool", "mousemove", str(x - 1), str(y)])
                self.run(["xdotool", "mousemove", str(x), str(y)])
                time.sleep(0.1)
                if self.cursor_at(x, y):
                    break
            else:
                return False
        return True

    def wayland_env(self):
        return self.env(WAYLAND_DISPLAY=self.socket, QT_QPA_PLATFORM="wayland")

    def run(self, args):
        try:
            return subprocess.run(args, env=self.env(), capture_output=True, timeout=TOOL_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure(f"{args[0]} did not finish")

    def window(self):
        """The outer rectangle (left, top, right, bottom, inclusive) of the one window in
        the title bar's grey, found by runs of that grey, or None."""
        ppm = self.run(["import", "-window", "root", "-depth", "8", "ppm:-"]).stdout
        _, dims, _, data = ppm.split(b"\n", 3)
        width, height = map(int, dims.split())
        run = WINDOW_GREY * 20
        left = top = 1 << 30
        right = bottom = -1
        for y in range(height):
            row = data[y * width * 3:(y + 1) * width * 3]
            i = row.find(run)
            while i != -1 and i % 3:
                i = row.find(run, i + 1)
            if i == -1:
                continue
            j = row.rfind(run)
            while j != -1 and j % 3:
                j = row.rfind(run, 0, j + len(run) - 1)
            left, right = min(left, i // 3), max(right, j // 3 + 19)
            top, bottom = min(top, y), max(bottom, y)
        return None if right < 0 else (left, top, right, bottom)

    def click(self, x, y):
        self.run(["xdotool", "mousemove", str(x), str(y)])
        time.sleep(0.3)
        self.run(["xdotool", "click", "1"])

    def save_screenshot(self, path):
        self.run(["import", "-window", "root", path])

    def stop(self):
        for proc in reversed(self.procs):
            stop(proc)


def stop(proc):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(5)


def size(rect):
    return (rect[2] - rect[0] + 1, rect[3] - rect[1] + 1)


def settled_window(desktop, game, expected_size, what):
    """Waits until the window shows at the expected size again; fails if the game ended."""
    rect = None
    for _ in deadline_loop(5):
        if game.poll() is not None:
            raise Failure(f"the game ended after {what} (exit status {game.returncode})")
        rect = desktop.window()
        if rect is not None and size(rect) == expected_size:
            return rect
    raise Failure(f"after {what} the window is {rect and size(rect)}, not {expected_size}")


def title_bar_requests(desktop, bin_dir, log):
    game = subprocess.Popen([os.path.join(bin_dir, "myoruto")], cwd=bin_dir,
                            env=desktop.wayland_env(), stdout=log, stderr=log)
    desktop.procs.append(game)
    rect = None
    for _ in deadline_loop(15):
        if game.poll() is not None:
            raise Failure(f"the game ended at start-up (exit status {game.returncode})")
        rect = desktop.window()
        if rect is not None and size(rect)[0] > 400:
            break
    else:
        raise Failure("the game's window did not show")
    time.sleep(0.5)
    rect = desktop.window()
    start_size = size(rect)
    print(f"window at {rect[:2]}, size {start_size}")

    for what in ("a press on the maximize button", "a second press on the maximize button"):
        desktop.click(rect[2] - MAXIMIZE_FROM_RIGHT, rect[1] + TITLE_HEIGHT // 2)
        time.sleep(0.5)
        rect = settled_window(desktop, game, start_size, what)
        print(f"{what}: still running, size {size(rect)}")
    desktop.click(rect[2] - CLOSE_FROM_RIGHT, rect[1] + TITLE_HEIGHT // 2)
    try:
        status = game.wait(10)
    except subprocess.TimeoutExpired:
        raise Failure("the close box did not close the game")
    if status != 0:
        raise Failure(f"the game ended with status {status} on its close box")


def program_requests(desktop, bin_dir, log):
    test = os.path.join(bin_dir, "test_form1")
    try:
        done = subprocess.run([test, "desktopStateRequestsKeepTheFixedSize"], cwd=bin_dir,
                              env=desktop.wayland_env(), stdout=log, stderr=log, timeout=60)
    except subprocess.TimeoutExpired:
        raise Failure("the window tests on Weston did not finish")
    if done.returncode != 0:
        raise Failure(f"the window tests on Weston failed (status {done.returncode})")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    missing = missing_tools()
    if missing:
        print("SKIP: not installed: " + ", ".join(missing) + " (scripts/setup.sh --test)")
        return SKIP
    bin_dir = os.path.abspath(sys.argv[1])
    home = tempfile.mkdtemp(prefix="myoruto-weston-")
    os.chmod(home, 0o700)
    log_path = os.path.join(home, "programs.log")
    desktop = Desktop(home)
    ok = False
    try:
        with open(log_path, "w") as log:
            for _ in range(3):
                if desktop.start():
                    break
                print("the compositor took no pointer; starting it again")
            else:
                raise Failure("Weston never took the pointer")
            title_bar_requests(desktop, bin_dir, log)
            program_requests(desktop, bin_dir, log)
        ok = True
        print("PASS")
    except Failure as e:
        print(f"FAIL: {e}")
        try:
            desktop.save_screenshot(os.path.join(home, "failure.png"))
        except Failure:
            pass
        with open(log_path, errors="replace") as log:
            sys.stdout.write(log.read()[-4000:])
        print(f"screenshot and log kept in {home}")
    finally:
        desktop.stop()
        if ok:
            shutil.rmtree(home, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
