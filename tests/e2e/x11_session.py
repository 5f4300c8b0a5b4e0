# SPDX-License-Identifier: GPL-3.0-or-later
"""A private X server and what a person does on it: pointer, keys, screenshots, selections.

Everything goes through the ordinary X tools (Xvfb, xdotool, xclip, ImageMagick's
import), so the game sees real input events and the test sees only what is on the
screen or what a user could copy out of a text box. Every wait has a deadline.
"""

import os
import select
import subprocess
import time

TOOL_TIMEOUT = 10  # seconds any one X tool may take
# Qt merges two presses within its double-click interval (400 ms) into a double
# click, and a double click clears the game's message line: keep presses apart.
PRESS_SPACING = 0.6


class Failure(Exception):
    pass


def wait_for(probe, accept, timeout=10.0, interval=0.15):
    """Calls probe() until accept(value) holds or the time is up; returns (ok, last value)."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if accept(value):
            return True, value
        if time.monotonic() >= deadline:
            return False, value
        time.sleep(interval)


class Screenshot:
    def __init__(self, ppm):
        magic, dims, maxval, self.data = ppm.split(b"\n", 3)
        if magic != b"P6" or maxval != b"255":
            raise Failure(f"unexpected screenshot header {magic!r} {maxval!r}")
        self.width, self.height = map(int, dims.split())

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])


class XDisplay:
    def __init__(self, name, home):
        self.name = name
        self.home = home  # private, mode 0700: also the runtime directory
        self.server = None
        self.display = None
        self.last_press = 0.0
        self.sentinels = []

    def start(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "640x480x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + TOOL_TIMEOUT
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([read_end], [], [], 0.2)
            if ready:
                chunk = os.read(read_end, 16)
                if not chunk:
                    break
                number += chunk
        os.close(read_end)
        if not number.strip().isdigit():
            raise Failure(f"Xvfb for the {self.name} did not report a display number")
        self.display = ":" + number.strip().decode()

    def stop(self):
        for proc in self.sentinels:
            stop_process(proc)
        self.sentinels = []
        if self.server is not None:
            stop_process(self.server)
            self.server = None

    def env(self):
        """A plain desktop-less environment: nothing of the caller's desktop, sound server or
        Qt settings reaches the game, so that every run looks the same; the sanitizers'
        options do."""
        env = {k: v for k, v in os.environ.items()
               if k in ("PATH", "LD_LIBRARY_PATH", "USER", "LOGNAME") or k.endswith("SAN_OPTIONS")}
        env.update(DISPLAY=self.display, HOME=self.home, XDG_RUNTIME_DIR=self.home,
                   LANG="C.UTF-8", LC_ALL="C.UTF-8")
        return env

    def run(self, args, input_bytes=None, check=True):
        try:
            done = subprocess.run(args, env=self.env(), input=input_bytes, capture_output=True,
                                  timeout=TOOL_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure(f"{args[0]} on the {self.name}'s display did not finish: {args}")
        if check and done.returncode != 0:
            raise Failure(f"{args} failed: {done.stderr.decode(errors='replace').strip()}")
        return done

    def xdotool(self, *args):
        return self.run(["xdotool", *map(str, args)]).stdout.decode()

    # What a person sees.

    def screenshot(self):
        return Screenshot(self.run(["import", "-window", "root", "-depth", "8", "ppm:-"]).stdout)

    def save_screenshot(self, path):
        self.run(["import", "-window", "root", path], check=False)

    def visible_windows(self):
        done = self.run(["xdotool", "search", "--onlyvisible", "--class", "myoruto"], check=False)
        return [int(w) for w in done.stdout.split()]

    def window_name(self, window):
        done = self.run(["xdotool", "getwindowname", str(window)], check=False)
        return done.stdout.decode("utf-8", errors="replace").rstrip("\n")

    def window_geometry(self, window):
        """(x, y, width, height) of a window, or None when it has gone."""
        done = self.run(["xdotool", "getwindowgeometry", "--shell", str(window)], check=False)
        fields = {}
        for line in done.stdout.decode().splitlines():
            key, _, value = line.partition("=")
            if value.lstrip("-").isdigit():
                fields[key] = int(value)
        if done.returncode != 0 or not all(k in fields for k in ("X", "Y", "WIDTH", "HEIGHT")):
            return None
        return fields["X"], fields["Y"], fields["WIDTH"], fields["HEIGHT"]

    # What a person does.

    def _spaced_press(self):
        pause = self.last_press + PRESS_SPACING - time.monotonic()
        if pause > 0:
            time.sleep(pause)
        self.last_press = time.monotonic()

    def click(self, x, y):
        self._spaced_press()
        self.xdotool("mousemove", x, y, "click", 1)

    def move_pointer(self, x, y):
        self.xdotool("mousemove", x, y)

    def double_click(self, x, y):
        self._spaced_press()
        self.xdotool("mousemove", x, y, "click", "--repeat", 2, "--delay", 80, 1)
        self.last_press = time.monotonic()

    def drag(self, points, step_pause=0.03):
        """Presses at the first point, moves through the others, releases at the last."""
        self._spaced_press()
        (x0, y0), rest = points[0], points[1:]
        self.xdotool("mousemove", x0, y0, "mousedown", 1)
        for x, y in rest:
            time.sleep(step_pause)
            self.xdotool("mousemove", x, y)
        time.sleep(step_pause)
        self.xdotool("mouseup", 1)
        self.last_press = time.monotonic()

    def key(self, *keys):
        self.xdotool("key", "--delay", 60, *keys)

    def type_text(self, text):
        self.xdotool("type", "--delay", 40, text)

    def focus(self, window):
        self.xdotool("windowfocus", "--sync", window)

    def selected_text_after(self, select_action, timeout=3.0):
        """Runs select_action and returns what it put into the PRIMARY selection.

        A placeholder owns the selection first; it exits as soon as another client
        takes the selection over, which tells that the action selected something.
        Nothing selected (an empty box) gives the empty text.
        """
        placeholder = "\x01e2e-nothing-selected\x01"
        sentinel = subprocess.Popen(
            ["xclip", "-quiet", "-i", "-selection", "primary"], env=self.env(),
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.sentinels.append(sentinel)
        sentinel.stdin.write(placeholder.encode())
        sentinel.stdin.close()
        owned, _ = wait_for(self.primary_selection, lambda t: t == placeholder, timeout)
        if not owned:
            raise Failure(f"xclip could not own PRIMARY on the {self.name}'s display")
        select_action()
        try:
            sentinel.wait(timeout)
        except subprocess.TimeoutExpired:
            stop_process(sentinel)
            self.sentinels.remove(sentinel)
            return ""
        self.sentinels.remove(sentinel)
        text = self.primary_selection()
        return "" if text == placeholder else text

    def primary_selection(self):
        done = self.run(["xclip", "-o", "-selection", "primary"], check=False)
        return done.stdout.decode("utf-8", errors="replace") if done.returncode == 0 else None


def stop_process(proc, grace=5.0):
    if proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(grace)
