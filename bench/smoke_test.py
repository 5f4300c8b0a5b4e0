#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""bench/smoke.py against a stand-in benchmark that writes the JSON it is
given and exits with the status it is given: the brief run must fail on
what Google Benchmark 1.7 reports only in its JSON."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))

STAND_IN = """import json, os, sys
out = [a.split("=", 1)[1] for a in sys.argv if a.startswith("--benchmark_out=")][0]
with open(out, "w") as f:
    f.write(os.environ["RESULTS"])
sys.exit(int(os.environ["STATUS"]))
"""


def result(name, **fields):
    return dict(name=name, run_name=name, run_type="iteration", iterations=1, real_time=1.0,
                cpu_time=1.0, time_unit="ns", **fields)


DRAG = ["BM_DragFrameToTheWindow", "BM_TwoPlainCopiesOfTheClientArea",
        "BM_TwoPlainCopiesAndTheSameRectanglesShown/drag_frame",
        "BM_TwoPlainCopiesAndTheSameRectanglesShown/received_position",
        "BM_ReceivedPositionToAcknowledgementSent/manual_time"]

# name, smoke.py's options, benchmarks written, exit status, whether it passes
CASES = [
    ("every benchmark ran through", [], [result("A"), result("B")], 0, True),
    ("one stopped with an error, status 0", [],
     [result("A"), result("B", error_occurred=True, error_message="no acknowledgement")], 0, False),
    ("no benchmark ran", [], [], 0, False),
    ("a failure status", [], [result("A")], 1, False),
    ("the drag's tables made", ["--tables", "drag"], [result(n) for n in DRAG], 0, True),
    ("the drag's tables without the received move", ["--tables", "drag"],
     [result(n) for n in DRAG[:-1]], 0, False),
]


class SmokeTest(unittest.TestCase):
    def test_cases(self):
        with tempfile.TemporaryDirectory() as work:
            stand_in = os.path.join(work, "stand_in")
            with open(stand_in, "w") as f:
                f.write(f"#!{sys.executable}\n" + STAND_IN)
            os.chmod(stand_in, 0o755)
            for name, options, benchmarks, status, passes in CASES:
                with self.subTest(name):
                    env = dict(os.environ, RESULTS=json.dumps({"benchmarks": benchmarks}),
                               STATUS=str(status))
                    done = subprocess.run([sys.executable, os.path.join(HERE, "smoke.py"), "run"]
                                          + options + [stand_in], env=env, capture_output=True, text=True,
                                          timeout=60)
                    self.assertEqual(done.returncode == 0, passes, done.stderr)
                    if not passes:
                        self.assertIn("smoke:", done.stderr)


if __name__ == "__main__":
    unittest.main()
