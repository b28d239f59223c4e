#!/usr/bin/env python3
"""Runs scenarios on the real DLL under Wine under other ANSI code pages and
compares each result with the scenario's expected one: the plug-in and the
test host must give the same results whatever the system's code page.

    code_pages.py --host FINALE.EXE --helper HELPER --code-page N [--code-page M ...] SCENARIO.json...

Wine gives a process the code page of the Unix locale it starts with, so
each run is started under the locale of the code page (wine_run.py names
them), and the test host checks that it has that code page (a locale that
does not exist gives another); a scenario that names its own code page runs
under that one. A scenario that the code page cannot carry (text typed or
registry strings whose bytes are no text in it) is reported as not
runnable and counted apart. Each run prints a line as it ends; a differing
one prints the places where it differs. Exit codes: 0 all equal, 1 a run
differs or fails, 77 without a Wine environment.
"""
import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "wine"))
import wine_run  # noqa: E402

WINE_TIMEOUT = 120
NOT_RUNNABLE = 4


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True, help="the Wine test host, FINALE.EXE")
    parser.add_argument("--helper", required=True, help="the test helper to install")
    parser.add_argument("--code-page", type=int, action="append", required=True,
                        choices=sorted(wine_run.CODE_PAGE_LOCALES))
    parser.add_argument("scenarios", nargs="+")
    args = parser.parse_args()

    if not wine_run.have_environment():
        print(wine_run.NO_ENVIRONMENT)
        return wine_run.SKIPPED
    # A folder's files may be given as a whole: the expected results are not scenarios.
    scenarios = sorted(path for path in args.scenarios if not path.endswith(".expected.json"))
    host = os.path.abspath(args.host)
    runs = [(code_page, path) for code_page in args.code_page for path in scenarios]
    failed = []
    not_runnable = 0
    started = time.monotonic()
    for number, (code_page, path) in enumerate(runs, 1):
        name = os.path.basename(path)[:-len(".json")]
        expected = path[:-len(".json")] + ".expected.json"
        own = wine_run.scenario_code_page(path, code_page)
        begun = time.monotonic()
        wine = wine_run.run(["wine", host, "--helper", wine_run.windows_path(args.helper), "--expect",
                             wine_run.windows_path(expected), wine_run.windows_path(path)],
                            cwd=os.path.dirname(host), timeout=WINE_TIMEOUT,
                            env=wine_run.code_page_environment(own))
        seconds = time.monotonic() - begun
        under = f"{own}" + ("" if own == code_page else " (its own)")
        if wine.returncode == 0:
            verdict = "same"
        elif wine.returncode == NOT_RUNNABLE:
            verdict = "not runnable: " + wine.stderr.strip().split("not runnable under Wine: ")[-1]
            not_runnable += 1
        else:
            verdict = "DIFFERS" if wine.returncode == 1 else f"FAILED (exit code {wine.returncode})"
            failed.append(f"{name} under {under}")
        print(f"[{number}/{len(runs)}] {name} under {under}: {verdict} ({seconds:.1f} s)", flush=True)
        if wine.returncode not in (0, NOT_RUNNABLE):
            print("    " + wine.stderr.strip().replace("\n", "\n    "), flush=True)
    print(f"{len(runs)} runs of {len(scenarios)} scenarios under code pages "
          f"{', '.join(str(page) for page in args.code_page)} in {time.monotonic() - started:.0f} s: "
          f"{len(failed)} differ or fail, {not_runnable} not runnable under Wine there")
    for run in failed:
        print(f"  {run}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
