#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""One brief run of a benchmark, or of the start-up measurement, that fails
when it breaks; no figure is judged. The tests run it, so that a benchmark
that no longer runs through fails them, not the next measurement.

    bench/smoke.py run [--xvfb] [--tables drag|engine] BENCHMARK [ARGUMENT...]
    bench/smoke.py startup BIN_DIR

run: BENCHMARK with a minimal time, its results written as JSON. Fails on a
non-zero exit status, no benchmark run, or one stopped with an error: Google
Benchmark exits 0 after SkipWithError, and only the JSON tells. --xvfb runs it
in a real X window on an Xvfb server of its own. --tables then makes the
tables bench/run.sh makes of that output, into copies of the pages they go in.
startup: bench/startup_memory.py once; fails unless the game and the empty
window both showed a painted window.
"""
import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import engine_table  # noqa: E402
import ratios  # noqa: E402
import startup_memory  # noqa: E402

# Seconds; Google Benchmark 1.7 takes a plain number. At least one iteration
# runs whatever the time.
MIN_TIME = "0.001"
TIMEOUT_S = 100


def fail(message):
    print(f"smoke: {message}", file=sys.stderr)
    return 1


def run_benchmark(command, out, xvfb):
    env = dict(os.environ)
    server = None
    if xvfb:
        server, display = startup_memory.start_xvfb()
        env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb")
    try:
        return subprocess.run(command + [f"--benchmark_min_time={MIN_TIME}",
                                         f"--benchmark_out={out}", "--benchmark_out_format=json"],
                              env=env, timeout=TIMEOUT_S).returncode
    finally:
        if server:
            server.terminate()
            server.wait(timeout=10)


def errors(results):
    """A line for each benchmark that did not run through."""
    return [f"{b['name']}: {b.get('error_message', 'error')}"
            for b in results if b.get("error_occurred")]


def page_copy(work, page):
    copy = os.path.join(work, os.path.basename(page))
    shutil.copyfile(os.path.join(ROOT, page), copy)
    return copy


def drag_tables(out, work):
    """The ratios table, and the report that puts it into the performance page."""
    lines, _ = ratios.table([("smoke", out)])
    if len(lines) != 2 + len(ratios.MEASURED) or any("not measured" in l for l in lines):
        return fail("the ratios table lacks a figure:\n" + "\n".join(lines))
    table = os.path.join(work, "ratios.md")
    with open(table, "w") as f:
        f.write("\n".join(lines) + "\n")
    page = page_copy(work, "docs/performance.md")
    done = subprocess.run([sys.executable, os.path.join(HERE, "report.py"), "--readme", page,
                           "--out", os.path.join(work, "report.md"), "--load-before", "0",
                           "--repetitions", "1", table], capture_output=True, text=True)
    with open(page) as f:
        if done.returncode != 0 or lines[-1] not in f.read():
            return fail(f"report.py did not put the table into the page: {done.stderr}")
    return 0


def engine_tables(out, work):
    rows = engine_table.medians(out)
    lines, _ = engine_table.table(rows)
    solved = [n for n in rows if n.startswith("Solve/")]
    if not solved or any("not measured" in l for l in lines):
        return fail("the engine table lacks a figure:\n" + "\n".join(lines))
    args = argparse.Namespace(load_before="0", repetitions="1")
    text = engine_table.section(lines, args)
    for page in ("README.md", "docs/performance.md"):
        copy = page_copy(work, page)
        if not engine_table.write_into(copy, text):
            return fail(f"no place for the engine table in {page}")
    return 0


def run(args):
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "results.json")
        status = run_benchmark([os.path.abspath(args.benchmark)] + args.arguments, out, args.xvfb)
        if status != 0:
            return fail(f"{args.benchmark} exited with status {status}")
        with open(out) as f:
            results = json.load(f)["benchmarks"]
        if not results:
            return fail(f"{args.benchmark} ran no benchmark")
        broken = errors(results)
        if broken:
            return fail("stopped with an error:\n  " + "\n  ".join(broken))
        if args.tables == "drag":
            return drag_tables(out, work)
        if args.tables == "engine":
            return engine_tables(out, work)
        return 0


def startup(args):
    env = dict(os.environ, RUNS="1")
    # A session of its own, so that nothing it started outlives a timeout.
    proc = subprocess.Popen([sys.executable, os.path.join(HERE, "startup_memory.py"), args.bin_dir],
                            env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            start_new_session=True)
    try:
        stdout, stderr = proc.communicate(timeout=TIMEOUT_S)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.communicate()
        return fail(f"startup_memory.py took more than {TIMEOUT_S} s")
    done = subprocess.CompletedProcess(proc.args, proc.returncode, stdout, stderr)
    print(done.stdout, end="")
    rows = {line.split("|")[1].strip(): line for line in done.stdout.splitlines()
            if line.startswith("| ") and not line.startswith("| program")}
    for program in ("ミョルト", "empty window"):
        if " ms |" not in rows.get(program, ""):
            return fail(f"no painted window of {program}: {done.stderr}")
    return 0 if done.returncode == 0 else fail(f"status {done.returncode}: {done.stderr}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    r = commands.add_parser("run")
    r.add_argument("--xvfb", action="store_true")
    r.add_argument("--tables", choices=["drag", "engine"])
    r.add_argument("benchmark")
    r.add_argument("arguments", nargs=argparse.REMAINDER)
    s = commands.add_parser("startup")
    s.add_argument("bin_dir")
    args = parser.parse_args()
    return run(args) if args.command == "run" else startup(args)


if __name__ == "__main__":
    sys.exit(main())
