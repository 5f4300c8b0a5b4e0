#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up time to a visible, painted window, and peak memory, of the game,
of an empty Qt Widgets window of the same size and controls
(bench/empty_window.cpp) and of GNOME Reversi (iagno), side by side in one run.

Each program is started RUNS times, in turn with the others, on an Xvfb
display of this script's own. Start-up is the time from spawning the process
to the first screenshot of its window that shows more than a blank surface
(at least three colours); peak memory is the maximum resident set size that
GNU time reports once the program is ended.

    RUNS=10 bench/startup_memory.py build/bin
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = int(os.environ.get("RUNS", "5"))
DEADLINE_S = 20.0
TOOL_TIMEOUT_S = 2.0
MEMORY_TARGET = 1.2  # the game's peak memory against the empty window's


def tool(args, **kw):
    """An X tool's run, or None when it took too long: one that meets the server
    busy with a window that is just being mapped may wait for ever."""
    try:
        return subprocess.run(args, capture_output=True, timeout=TOOL_TIMEOUT_S, **kw)
    except subprocess.TimeoutExpired:
        return None


def window_ids(display, title):
    out = tool(["xdotool", "search", "--onlyvisible", "--name", title],
               env=dict(os.environ, DISPLAY=display), text=True)
    return out.stdout.split() if out else []


def colours(display, window_id):
    shot = tool(["import", "-display", display, "-window", window_id, "png:-"])
    if not shot or shot.returncode != 0:
        return 0
    count = tool(["convert", "png:-", "-format", "%k", "info:"], input=shot.stdout)
    try:
        return int(count.stdout.decode().strip() or 0) if count else 0
    except ValueError:
        return 0


def measure(display, command, cwd, title):
    rss_file = tempfile.NamedTemporaryFile(delete=False)
    rss_file.close()
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", GSETTINGS_BACKEND="memory")
    start = time.monotonic()
    proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", rss_file.name] + command,
                            cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    painted = None
    while time.monotonic() - start < DEADLINE_S:
        ids = window_ids(display, title)
        if ids and colours(display, ids[-1]) >= 3:
            painted = time.monotonic() - start
            break
        time.sleep(0.01)
    time.sleep(0.5)  # let it settle before the memory is read
    for child in subprocess.run(["pgrep", "-P", str(proc.pid)], capture_output=True,
                                text=True).stdout.split():
        os.kill(int(child), signal.SIGTERM)
    proc.wait(timeout=10)
    with open(rss_file.name) as f:
        lines = [l for l in f.read().split() if l.isdigit()]
    os.unlink(rss_file.name)
    return painted, int(lines[-1]) if lines else None


def start_xvfb():
    """An Xvfb server on the first free display, which it reports itself."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=[write_end],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not number.endswith(b"\n"):
            c = pipe.read(1)
            if not c:
                break
            number += c
    if not number.strip():
        xvfb.terminate()
        sys.exit("Xvfb did not report a display number")
    return xvfb, ":" + number.decode().strip()


def main():
    bin_dir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/bin")
    programs = [
        ("ミョルト", [os.path.join(bin_dir, "myoruto")], bin_dir, "ミョルト"),
        ("empty window", [os.path.join(bin_dir, "empty_window")], bin_dir, "空のウィンドウ"),
    ]
    iagno = shutil.which("iagno") or "/usr/games/iagno"
    if os.path.exists(iagno):
        programs.append(("GNOME Reversi", [iagno], tempfile.gettempdir(), "Reversi"))
    xvfb, display = start_xvfb()
    results = {name: [] for name, *_ in programs}
    try:
        for _ in range(RUNS):
            for name, command, cwd, title in programs:
                results[name].append(measure(display, command, cwd, title))
    finally:
        xvfb.terminate()
        xvfb.wait(timeout=10)

    def medians(name):
        times = [t for t, _ in results[name] if t is not None]
        rss = [r for _, r in results[name] if r is not None]
        return (statistics.median(times) * 1000 if times else None,
                statistics.median(rss) / 1024 if rss else None)

    base_time, base_rss = medians("empty window")
    print(f"| program | start-up to a painted window (median of {RUNS}) | peak memory (median) "
          "| against the empty window |")
    print("|---|---|---|---|")
    for name, *_ in programs:
        t, rss = medians(name)
        if t is None:
            print(f"| {name} | no painted window within {DEADLINE_S:.0f} s | | |")
            continue
        against = (f"{t / base_time:.2f}× time, {rss / base_rss:.2f}× memory"
                   if base_time and base_rss else "")
        print(f"| {name} | {t:.0f} ms | {rss:.1f} MiB | {against} |")
    game_rss = medians("ミョルト")[1]
    if game_rss and base_rss:
        ok = game_rss <= MEMORY_TARGET * base_rss
        print(f"\npeak memory of the game within {MEMORY_TARGET}× the empty window's: "
              f"{'yes' if ok else 'no'}")


if __name__ == "__main__":
    main()
