#!/usr/bin/env python3
"""The random soak of the two runners: ./run soak [N] [--seed S].

Each random scenario (features.py) runs on the native runner and on the real
DLL under Wine, alternating the two test helper builds, and the two results
must be the same. The first difference is shrunk (shrink.py) and written to
the failures folder with the command that replays it; the soak then stops.
It prints a progress line and a closing summary: scenarios run, how many had
each feature, the time a scenario took on each runner, the differences.
Exit codes: 0 no difference, 1 a difference, 2 a scenario the native runner
calls malformed (a fault of the generator).
"""
import argparse
import difflib
import json
import os
import random
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "wine"))
import features  # noqa: E402
import shrink  # noqa: E402
import wine_run  # noqa: E402

WINE_TIMEOUT = 150  # past the host's own watchdog of 120 s
NOT_RUNNABLE = 4
CONVENTIONS = ["cdecl", "stdcall"]


class Runners:
    """The two runners over scenario files in one work folder, with their times."""

    def __init__(self, native, host, helpers, work):
        self.native, self.host, self.helpers, self.work = native, os.path.abspath(host), helpers, work
        self.seconds = {"native": 0.0, "cdecl": 0.0, "stdcall": 0.0}
        self.runs = {"native": 0, "cdecl": 0, "stdcall": 0}

    def write(self, scenario, name="scenario.json"):
        path = os.path.join(self.work, name)
        with open(path, "w", encoding="utf-8") as file:
            json.dump(scenario, file, indent=1)
        return path

    def _timed(self, key, command, **kwargs):
        started = time.monotonic()
        try:
            done = wine_run.run(command, **kwargs)
        except Exception as error:  # a time-out: the runner did not end
            done = wine_run.subprocess.CompletedProcess(command, -1, "", f"{error}\n")
        self.seconds[key] += time.monotonic() - started
        self.runs[key] += 1
        return done

    def both(self, scenario, convention):
        path = self.write(scenario)
        native = self._timed("native", [self.native, path])
        if native.returncode == 2:
            return native, None
        # Under the locale of the scenario's code page, as the tests run it.
        wine = self._timed(convention, ["wine", self.host, "--helper", wine_run.windows_path(self.helpers[convention]),
                                        wine_run.windows_path(path)], cwd=os.path.dirname(self.host),
                           timeout=WINE_TIMEOUT,
                           env=wine_run.code_page_environment(wine_run.scenario_code_page(path)))
        return native, wine


def difference(native, wine):
    """What differs between the two runs, or None."""
    if wine is None or wine.returncode == NOT_RUNNABLE:
        return None
    if native.returncode != wine.returncode:
        return f"exit codes: native {native.returncode}, Wine {wine.returncode}\n{wine.stderr}"
    if native.stdout != wine.stdout:
        return "".join(difflib.unified_diff(native.stdout.splitlines(True), wine.stdout.splitlines(True),
                                            "native", "wine", n=2))
    return None


def kind_of(native, wine):
    return "exit code" if native.returncode != wine.returncode else "result"


def report_failure(args, runners, scenario, convention, index, found):
    os.makedirs(args.failures, exist_ok=True)
    name = f"soak-seed{args.seed}-{index}-{convention}"
    path = os.path.join(args.failures, name + ".json")
    with open(path, "w", encoding="utf-8") as file:
        json.dump(scenario, file, indent=1)
        file.write("\n")
    native, wine = runners.both(scenario, convention)
    stdcall = " --stdcall" if convention == "stdcall" else ""
    replay = (f"./run scenario {os.path.relpath(path)}\n"
              f"./run scenario --wine{stdcall} {os.path.relpath(path)}")
    with open(os.path.join(args.failures, name + ".txt"), "w", encoding="utf-8") as file:
        file.write(f"Found by ./run soak --seed {args.seed} as scenario {index} ({convention} helper); "
                   f"{found} before shrinking.\nReplay:\n{replay}\n\n{difference(native, wine) or ''}")
    print(f"difference written to {path}; replay with:\n{replay}", file=sys.stderr)
    print(difference(native, wine) or "", file=sys.stderr)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("count", type=int, nargs="?", default=200)
    parser.add_argument("--seed", type=int)
    parser.add_argument("--native", required=True)
    parser.add_argument("--host", required=True)
    parser.add_argument("--cdecl", required=True)
    parser.add_argument("--stdcall", required=True)
    parser.add_argument("--work", required=True, help="a folder for the scenario files of the runs")
    parser.add_argument("--failures", required=True)
    args = parser.parse_args()
    if args.seed is None:
        args.seed = random.SystemRandom().randrange(1, 10**6)
    if not wine_run.have_environment():
        print(wine_run.NO_ENVIRONMENT, file=sys.stderr)
        return 2
    os.makedirs(args.work, exist_ok=True)
    runners = Runners(args.native, args.host, {"cdecl": args.cdecl, "stdcall": args.stdcall}, args.work)
    rng = random.Random(args.seed)
    print(f"soak: {args.count} scenarios from seed {args.seed}", file=sys.stderr)
    tally = {name: 0 for name, _ in features.FEATURES + features.KINDS}
    ran = skipped = differences = 0
    started = time.monotonic()
    tty = sys.stderr.isatty()
    for index in range(1, args.count + 1):
        scenario, used = features.generate(rng)
        convention = CONVENTIONS[index % 2]
        native, wine = runners.both(scenario, convention)
        if wine is None:
            print(f"\nsoak: scenario {index} is malformed, a fault of the generator:\n{native.stderr}"
                  f"{json.dumps(scenario)}", file=sys.stderr)
            return 2
        if wine.returncode == NOT_RUNNABLE:
            skipped += 1
        else:
            ran += 1
            for name in used:
                tally[name] += 1
        found = difference(native, wine)
        if tty or index % max(1, args.count // 20) == 0 or index == args.count or found:
            elapsed = time.monotonic() - started
            lead = "\r" if tty else ""
            print(f"{lead}soak: {index}/{args.count} scenarios, {elapsed:.0f} s, "
                  f"{differences + bool(found)} differences", end="" if tty and not found else "\n",
                  file=sys.stderr, flush=True)
        if found:
            differences += 1
            kind = kind_of(native, wine)
            timing = (dict(runners.seconds), dict(runners.runs))
            print(f"soak: scenario {index} differs ({kind}); shrinking it", file=sys.stderr)

            def still_differs(candidate):
                n, w = runners.both(candidate, convention)
                return difference(n, w) is not None and kind_of(n, w) == kind

            small, tries = shrink.shrink(scenario, still_differs)
            print(f"soak: shrunk in {tries} tries", file=sys.stderr)
            report_failure(args, runners, small, convention, index, kind)
            runners.seconds, runners.runs = timing
            break
    if tty:
        print(file=sys.stderr)
    print_summary(runners, tally, ran, skipped, differences, time.monotonic() - started)
    return 1 if differences else 0


def print_summary(runners, tally, ran, skipped, differences, elapsed):
    print(f"soak summary: {ran} scenarios run on both runners, {skipped} not runnable under Wine, "
          f"{elapsed:.0f} s in all")
    print("  scenarios with each feature:")
    width = max(len(name) for name in tally)
    for name, count in tally.items():
        print(f"    {name:<{width}} {count:>5}")
    print("  time per scenario:")
    for key in ["native", "cdecl", "stdcall"]:
        runs = runners.runs[key]
        label = "native" if key == "native" else f"Wine, {key} helper"
        if runs:
            print(f"    {label:<20} {runners.seconds[key] / runs:.3f} s over {runs} runs")
    print(f"  differences: {differences}")


if __name__ == "__main__":
    sys.exit(main())
