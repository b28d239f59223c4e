#!/usr/bin/env python3
"""The soak's tools without Wine, over the native runner.

generator: every scenario the generator makes is one the runner accepts (a
malformed one would stop the soak as the generator's fault), and over a few
hundred scenarios every feature of FEATURES is used and the runs reach the
options dialog, open it with the extra choices shown, place dividers and
remove them.

shrinker: a scenario that "differs" while it holds one given message box
answer is shrunk to that answer alone, and one whose difference needs two
records keeps those two and nothing else of the scenario (nothing checks
validity here, as the runner does in the soak).
"""
import json
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "soak"))
sys.path.insert(0, os.path.join(ROOT, "tests"))
import features  # noqa: E402
import shrink  # noqa: E402
from checklist import Checklist  # noqa: E402

SCENARIOS = 300


def check_generator(checks, runner):
    rng = random.Random(20)
    used = {name: 0 for name, _ in features.FEATURES + features.KINDS}
    reached = {"options dialog": 0, "placement": 0, "removal": 0, "options dialog opened with the extra choices": 0}
    malformed = []
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "scenario.json")
        for index in range(SCENARIOS):
            scenario, names = features.generate(rng)
            for name in names:
                used[name] += 1
            with open(path, "w", encoding="utf-8") as file:
                json.dump(scenario, file)
            done = subprocess.run([runner, path], capture_output=True, text=True)
            if done.returncode != 0:
                malformed.append(f"scenario {index}: {done.stderr.strip()}\n{json.dumps(scenario)}")
                continue
            result = json.loads(done.stdout)
            dialogs = [ui.get("dialog") for run in result["invocations"] for ui in run["ui"]]
            reached["options dialog"] += 20128 in dialogs
            reached["placement"] += "HostCreateRecord" in result["hostCalls"]
            reached["removal"] += "HostDeleteRecord" in result["hostCalls"]
            reached["options dialog opened with the extra choices"] += any(
                "127" in ui.get("opened", {}) for run in result["invocations"] for ui in run["ui"])
    checks(not malformed, f"the runner accepts all {SCENARIOS} generated scenarios" +
           "".join("\n" + m for m in malformed[:3]))
    for name, count in used.items():
        checks(count > 0, f"the feature {name!r} is used ({count} scenarios)")
    for name, count in reached.items():
        checks(count > 0, f"some runs reach the {name} ({count} scenarios)")


def check_shrinker(checks):
    big = {
        "registry": {"ShowWarning": "0000", "UserDialog": "00" * 30},
        "score": {"pages": [{"systems": [{"spaceAbove": 100, "height": 400, "topLineDrop": 80,
                                          "lastLineRise": 120}]}] * 3, "unit": 4},
        "records": [{"type": "textBlock", "number": n, "text": "x" * n} for n in range(1, 6)],
        "invocations": [{"ctrl": True, "ui": [{"dialog": 20128, "actions": [["click", 1]]}]},
                        {"ui": [{"messageBox": "ok"}, {"messageBox": "cancel"}]}],
    }

    def holds_cancel(scenario):
        return any(step.get("messageBox") == "cancel" for run in scenario.get("invocations", [])
                   for step in run.get("ui", []))

    small, tries = shrink.shrink(big, holds_cancel)
    checks(small == {"invocations": [{"ui": [{"messageBox": "cancel"}]}]},
           f"shrunk to the one answer that differs in {tries} tries: {json.dumps(small)}")

    def two_records(scenario):
        numbers = {r.get("number") for r in scenario.get("records", [])}
        return {2, 4} <= numbers

    small, _ = shrink.shrink(big, two_records)
    checks(small == {"records": [{"number": 2}, {"number": 4}]},
           f"shrunk to the two records that make the difference and nothing else: {json.dumps(small)}")


def main():
    if len(sys.argv) != 2:
        print("usage: check_soak_tools.py STAVENOR-SCENARIO")
        return 2
    checks = Checklist()
    check_generator(checks, sys.argv[1])
    check_shrinker(checks)
    return checks.report()


if __name__ == "__main__":
    sys.exit(main())
