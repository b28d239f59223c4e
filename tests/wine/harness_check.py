#!/usr/bin/env python3
"""The Wine harness as a user meets it, through ./run in this checkout.

leftovers: Wine runs in a row, ending every way (passing, failing, Ctrl+C,
SIGTERM, killed outright as a test's time-out kills), leave no Wine process
of the prefix, no Xvfb, no display lock or socket, no wineserver folder and
no temporary file that was not there before, and the run after them works.

concurrent: two Wine runs started at once in one checkout both finish with
their right results; the second says that it waits for the first.

Each check runs ./run itself, so it needs the lock of the checkout's Wine
environment: ./run test runs these after its other Wine tests, outside the
environment.
"""
import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "wine"))
sys.path.insert(0, os.path.join(ROOT, "tests"))
import leftovers  # noqa: E402
from checklist import Checklist  # noqa: E402

BUILD = os.path.join(ROOT, "build", "win32")
PREFIX = os.path.join(BUILD, "wineprefix")
OWNER = os.path.join(BUILD, "wine-run.lock.owner")
SCENARIOS = os.path.join(ROOT, "tests", "scenarios")
RUN_TIMEOUT = 300


def check(checks, ok, what, detail=""):
    """A named check that shows DETAIL (what the run printed, say) when it fails."""
    return checks(ok, what + (f"\n{detail}" if detail and not ok else ""))


def start_run(scenario, temp, expected=None):
    """./run scenario --wine on a checked-in scenario, in its own process group."""
    command = [os.path.join(ROOT, "run"), "scenario", "--wine", os.path.join(SCENARIOS, scenario + ".json"),
               "--expect", expected or os.path.join(SCENARIOS, scenario + ".expected.json")]
    environment = dict(os.environ, TMPDIR=temp)
    for name in ["WINEPREFIX", "WINEARCH", "WINEDEBUG", "DISPLAY"]:
        environment.pop(name, None)
    return subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=environment, start_new_session=True, text=True)


def environment_of(run, timeout=120):
    """The display and server process ids of a run, once it has started them."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and run.poll() is None:
        text = leftovers._read(OWNER) or ""
        for line in text.splitlines():
            if line.startswith("display "):
                words = line.split()
                return {"display": words[1][1:], "pids": [int(words[3]), int(words[5])]}
        time.sleep(0.05)
    return None


def wait_gone(pids, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not any(leftovers._alive(pid) for pid in pids):
            return True
        time.sleep(0.1)
    return False


def check_leftovers(checks):
    with tempfile.TemporaryDirectory(prefix="stavenor-harness-") as temp:
        wrong = os.path.join(temp, "wrong.expected.json")
        with open(wrong, "w", encoding="utf-8") as file:
            file.write("{}")
        runs_temp = os.path.join(temp, "runs")
        os.mkdir(runs_temp)
        before = leftovers.state(PREFIX, runs_temp)
        # How each run ends: its scenario, the expected file, what is done to
        # it once its environment is up, and the exit it must have.
        endings = [
            ("passes", "place_three_pages", None, None, [0]),
            ("differs from its expected file", "place_three_pages", wrong, None, [1]),
            ("Ctrl+C", "options_dialog_steps", None, ("group", signal.SIGINT), [-signal.SIGINT, 130]),
            ("SIGTERM", "options_dialog_steps", None, ("run", signal.SIGTERM), [-signal.SIGTERM, 143]),
            ("killed outright", "options_dialog_steps", None, ("run", signal.SIGKILL), [-signal.SIGKILL]),
            ("passes after them", "confirmation", None, None, [0]),
        ]
        for name, scenario, expected, interruption, exits in endings:
            run = start_run(scenario, runs_temp, expected)
            environment = environment_of(run)
            if interruption and environment:
                time.sleep(1.0)
                target, signal_number = interruption
                if target == "group":
                    os.killpg(run.pid, signal_number)
                else:
                    os.kill(run.pid, signal_number)
            try:
                out, err = run.communicate(timeout=RUN_TIMEOUT)
            except subprocess.TimeoutExpired:
                os.killpg(run.pid, signal.SIGKILL)
                out, err = run.communicate()
            check(checks, environment is not None, f"{name}: the run started its Wine environment", err[-2000:])
            check(checks, run.returncode in exits, f"{name}: exit {run.returncode}, expected one of {exits}",
                         err[-2000:])
            if environment:
                check(checks, wait_gone(environment["pids"]), f"{name}: Xvfb and the wineserver ended")
                display = environment["display"]
                check(checks, not os.path.exists(f"/tmp/.X11-unix/X{display}") or
                             leftovers._read(f"/tmp/.X{display}-lock") is not None,
                             f"{name}: the display :{display} is given back")
            time.sleep(0.5)
            left = [item for item in leftovers.state(PREFIX, runs_temp) if item not in before]
            check(checks, not left, f"{name}: nothing left behind", "\n".join(left))
            check(checks, not os.path.exists(OWNER), f"{name}: the lock's owner note is removed")


def check_concurrent(checks):
    with tempfile.TemporaryDirectory(prefix="stavenor-harness-") as temp:
        first = start_run("options_dialog_steps", temp)
        check(checks, environment_of(first) is not None, "the first run started its Wine environment")
        second = start_run("place_three_pages", temp)
        results = []
        for run in [first, second]:
            try:
                results.append(run.communicate(timeout=RUN_TIMEOUT))
            except subprocess.TimeoutExpired:
                os.killpg(run.pid, signal.SIGKILL)
                results.append(run.communicate())
        for name, run, (out, err) in [("first", first, results[0]), ("second", second, results[1])]:
            check(checks, run.returncode == 0, f"the {name} run ends with its expected result", err[-2000:])
        check(checks, "waiting for it to end" in results[1][1], "the second run says that it waits",
                     results[1][1][-2000:])
        check(checks, "waiting" not in results[0][1], "the first run did not wait")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check", choices=["leftovers", "concurrent"])
    args = parser.parse_args()
    if os.environ.get("WINEPREFIX") and os.path.exists(OWNER):
        print("run this check outside the Wine environment of ./run test (ctest -L harness)")
        return 77
    checks = Checklist()
    {"leftovers": check_leftovers, "concurrent": check_concurrent}[args.check](checks)
    return checks.report()


if __name__ == "__main__":
    sys.exit(main())
