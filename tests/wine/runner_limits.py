#!/usr/bin/env python3
"""What the Wine runner cannot run, and says so (exit code 4) rather than
give a result that Windows would not:

- under the double-byte ANSI code page 932, a scenario whose registry
  values or typed text are bytes that are no text in it (the host names
  the value or the action); under 1251, where every byte is a character,
  the same scenarios run;
- a scenario that opens a document window while the plug-in's path is
  MAX_PATH (260) characters or longer, since Wine refuses the publisher's
  hook for such a library; at 259 characters, or without a document
  window, it runs.

    runner_limits.py --host FINALE.EXE --helper HELPER

Exit codes: 0 every case as expected, 1 otherwise, 77 without a Wine
environment.
"""
import argparse
import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "wine"))
import wine_run  # noqa: E402

SYSTEMS = [{"spaceAbove": 100, "height": 400, "topLineDrop": 80, "lastLineRise": 120},
           {"spaceAbove": 200, "height": 400, "topLineDrop": 80, "lastLineRise": 120}]
NOT_RUNNABLE = 4

# (name, scenario, code page, exit code, text the host's message must hold)
CASES = [
    ("a string ending in a lead byte", {"registry": {"Other": {"type": 1, "hex": "8198e9"}}}, 932, NOT_RUNNABLE,
     'the registry value "Other" of type 1 reads back as 819800, not 8198e9'),
    ("a lead byte before a zero", {"registry": {"ShowWarning": {"type": 1, "hex": "e000"}}}, 932, NOT_RUNNABLE,
     'the registry value "ShowWarning" of type 1 reads back as'),
    ("the same string", {"registry": {"Other": {"type": 1, "hex": "8198e9"}}}, 1251, 0, ""),
    ("a binary value of any bytes", {"registry": {"Other": "8198e9"}}, 932, 0, ""),
    ("typed e acute",
     {"score": {"pages": [{"systems": SYSTEMS}]},
      "invocations": [{"ui": [{"dialog": 20128, "actions": [["type", 115, "1\u00e92"], ["click", 2]]}]}]},
     932, NOT_RUNNABLE, "invocations[0].ui[0].actions[0] types a character above U+007F"),
    ("typed e acute, again",
     {"score": {"pages": [{"systems": SYSTEMS}]},
      "invocations": [{"ui": [{"dialog": 20128, "actions": [["type", 115, "1\u00e92"], ["click", 2]]}]}]},
     1251, 0, ""),
]


def plugin_path_cases(host):
    """Scenarios whose plug-in lies in a folder under the host's that makes its path the given length."""
    module = "stavenor2000.fxt"
    host_folder = len(wine_run.windows_path(os.path.dirname(host))) + 1
    segment = "Engraving projects of the season"

    def folder(length):
        wanted = length - host_folder - 1 - len(module)
        name = "\\".join([segment] * ((wanted - 2) // (len(segment) + 1)))
        return name + "\\" + "x" * (wanted - len(name) - 1)

    refused = "Wine refuses the publisher's hook for a library whose path does not fit in MAX_PATH"
    return [
        ("a plug-in path of 259 characters, a document window", {"pluginFolder": folder(259), "documentWindows": 1},
         1252, 0, ""),
        ("a plug-in path of 260 characters, a document window", {"pluginFolder": folder(260), "documentWindows": 1},
         1252, NOT_RUNNABLE, "the plug-in's path has 260 characters, and " + refused),
        ("a plug-in path of 260 characters, no document window", {"pluginFolder": folder(260)}, 1252, 0, ""),
    ]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--helper", required=True)
    args = parser.parse_args()
    if not wine_run.have_environment():
        print(wine_run.NO_ENVIRONMENT)
        return wine_run.SKIPPED
    host = os.path.abspath(args.host)
    failed = 0
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "scenario.json")
        cases = CASES + plugin_path_cases(host)
        for name, scenario, code_page, code, message in cases:
            with open(path, "w", encoding="utf-8") as file:
                json.dump(scenario, file)
            done = wine_run.run(["wine", host, "--helper", wine_run.windows_path(args.helper),
                                 wine_run.windows_path(path)], cwd=os.path.dirname(host), timeout=120,
                                env=wine_run.code_page_environment(code_page))
            good = done.returncode == code and message in done.stderr
            failed += not good
            print(f"{'ok  ' if good else 'FAIL'} {name} under {code_page}: exit code {done.returncode}"
                  + ("" if good else f", expected {code} and a message holding {message!r}\n{done.stderr}"))
    print(f"{len(cases) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
