#!/usr/bin/env python3
"""Start-up time to a visible, painted window, and peak memory, of the game
and of GNOME Reversi (iagno) side by side, measured in the same run.

Each program is started RUNS times on a private Xvfb display. Start-up is the
time from spawning the process to the first screenshot of its window that
shows more than a blank surface (at least three colours); peak memory is the
maximum resident set size that GNU time reports once the program is ended.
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
DISPLAY = ":97"
DEADLINE_S = 20.0


def window_ids(title):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                         env=dict(os.environ, DISPLAY=DISPLAY), capture_output=True, text=True)
    return out.stdout.split()


def colours(window_id):
    shot = subprocess.run(["import", "-display", DISPLAY, "-window", window_id, "png:-"],
                          capture_output=True)
    if shot.returncode != 0:
        return 0
    count = subprocess.run(["convert", "png:-", "-format", "%k", "info:"],
                           input=shot.stdout, capture_output=True)
    try:
        return int(count.stdout.decode().strip() or 0)
    except ValueError:
        return 0


def measure(command, cwd, title):
    rss_file = tempfile.NamedTemporaryFile(delete=False)
    rss_file.close()
    env = dict(os.environ, DISPLAY=DISPLAY, QT_QPA_PLATFORM="xcb", GSETTINGS_BACKEND="memory")
    start = time.monotonic()
    proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", rss_file.name] + command,
                            cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    painted = None
    while time.monotonic() - start < DEADLINE_S:
        ids = window_ids(title)
        if ids and colours(ids[-1]) >= 3:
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


def summary(name, results):
    times = [t for t, _ in results if t is not None]
    rss = [r for _, r in results if r is not None]
    if not times:
        return f"{name:10s}  no painted window within {DEADLINE_S:.0f} s"
    return (f"{name:10s}  start-up median {statistics.median(times) * 1000:6.0f} ms "
            f"(min {min(times) * 1000:.0f}, max {max(times) * 1000:.0f})   "
            f"peak RSS median {statistics.median(rss) / 1024:6.1f} MiB")


def main():
    game_dir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/bin")
    xvfb = subprocess.Popen(["Xvfb", DISPLAY, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1.0)
        programs = [("myoruto", [os.path.join(game_dir, "myoruto")], game_dir, "ミョルト")]
        iagno = shutil.which("iagno") or "/usr/games/iagno"
        if os.path.exists(iagno):
            programs.append(("iagno", [iagno], tempfile.gettempdir(), "Reversi"))
        for name, command, cwd, title in programs:
            results = [measure(command, cwd, title) for _ in range(RUNS)]
            print(summary(name, results), flush=True)
    finally:
        xvfb.terminate()
        xvfb.wait(timeout=10)


if __name__ == "__main__":
    main()
