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
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "wine"))
import wine_run  # noqa: E402

WINE_TIMEOUT = 120
NOT_RUNNABLE = 4  # FINALE.EXE: the scenario cannot be run faithfully under Wine


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--native", required=True, help="the native runner, stavenor-scenario")
    parser.add_argument("--host", required=True, help="the Wine test host, FINALE.EXE")
    parser.add_argument("--helper", required=True, help="the test helper to install")
    parser.add_argument("--expected", required=True)
    parser.add_argument("--code-page", type=int, default=wine_run.DEFAULT_CODE_PAGE,
                        choices=sorted(wine_run.CODE_PAGE_LOCALES),
                        help="the ANSI code page the test host runs under when the scenario names none")
    parser.add_argument("scenario")
    args = parser.parse_args()

    if not wine_run.have_environment():
        print(wine_run.NO_ENVIRONMENT)
        return wine_run.SKIPPED
    if not os.path.exists(args.native):
        print(f"{args.native} is missing: build the native preset first")
        return 1

    native = wine_run.run([args.native, args.scenario])
    if native.returncode != 0:
        print(f"native runner failed ({native.returncode}):\n{native.stderr}")
        return 1
    host = os.path.abspath(args.host)
    code_page = wine_run.scenario_code_page(args.scenario, args.code_page)
    wine = wine_run.run(["wine", host, "--helper", wine_run.windows_path(args.helper),
                         wine_run.windows_path(args.scenario)],
                        cwd=os.path.dirname(host), timeout=WINE_TIMEOUT,
                        env=wine_run.code_page_environment(code_page))
    if wine.returncode == NOT_RUNNABLE:
        print(wine.stderr, end="")
        return wine_run.SKIPPED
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
