#!/usr/bin/env python3
"""Runs one scenario on both runners and compares their results.

The native runner drives the module over the simulation; FINALE.EXE drives
the real plug-in under Wine, with the test helper given. The two results
must be the same JSON, and both must equal the scenario's expected result.
A difference is printed line by line. Exit codes: 0 equal, 1 different, 77
when there is no Wine environment to run in (./run test provides one) or the
scenario cannot be run under Wine (the host says why).
"""
import argparse
import difflib
import json
import os
import subprocess
import sys
import tempfile

WINE_TIMEOUT = 120
NOT_RUNNABLE = 4  # FINALE.EXE: the scenario cannot be run faithfully under Wine
SKIPPED = 77


def windows_path(path):
    return "Z:" + os.path.abspath(path)


def run(command, **kwargs):
    """Runs a command with its output in files, not pipes: a Wine program may
    start Wine's services, which inherit its handles and would keep a pipe
    open long after it ended."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=out, stderr=err, **kwargs)
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(command, done.returncode, out.read().decode("utf-8"),
                                           err.read().decode("utf-8", "replace"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--native", required=True, help="the native runner, stavenor-scenario")
    parser.add_argument("--host", required=True, help="the Wine test host, FINALE.EXE")
    parser.add_argument("--helper", required=True, help="the test helper to install")
    parser.add_argument("--expected", required=True)
    parser.add_argument("scenario")
    args = parser.parse_args()

    if not os.environ.get("WINEPREFIX") or not os.environ.get("DISPLAY"):
        print("no Wine environment (WINEPREFIX and DISPLAY): run the tests with ./run test")
        return SKIPPED
    if not os.path.exists(args.native):
        print(f"{args.native} is missing: build the native preset first")
        return 1

    native = run([args.native, args.scenario])
    if native.returncode != 0:
        print(f"native runner failed ({native.returncode}):\n{native.stderr}")
        return 1
    host = os.path.abspath(args.host)
    wine = run(["wine", host, "--helper", windows_path(args.helper), windows_path(args.scenario)],
               cwd=os.path.dirname(host), timeout=WINE_TIMEOUT)
    if wine.returncode == NOT_RUNNABLE:
        print(wine.stderr, end="")
        return SKIPPED
    if wine.returncode != 0:
        print(f"Wine runner failed ({wine.returncode}):\n{wine.stderr}")
        return 1

    failed = False
    if wine.stdout != native.stdout:
        failed = True
        print("the two runners' results differ (- native, + Wine):")
        sys.stdout.writelines(difflib.unified_diff(native.stdout.splitlines(True), wine.stdout.splitlines(True),
                                                   "native", "wine", n=2))
    with open(args.expected, encoding="utf-8") as file:
        expected = json.load(file)
    if json.loads(wine.stdout) != expected:
        failed = True
        print(f"the Wine runner's result differs from {args.expected}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
