#!/usr/bin/env python3
"""Where the system looks for the helper's own libraries when the plug-in
loads the helper from the plug-in folder (the host has not loaded it).

The helper here is the test helper built to import from TamberSupport.dll,
a library that leaves a mark beside itself, "TamberSupport.dll.loaded",
when it is loaded. The plug-in loads the helper by its full path with the
narrow search (its folder, the host's and the system's), so:

- TamberSupport.dll beside the helper: the helper loads (and, not loaded by
  the host, answers with the plug-in-folder message); the library there is
  loaded;
- only in the current folder, or only in a folder on PATH, or nowhere: the
  helper does not load, the not-found message, and a library left in the
  current folder or on PATH is never loaded.

Wine alone shows this: the simulation's helper has no libraries of its own.

    helper_dependency.py --host FINALE.EXE --helper TAMBER-DEPENDENT.FXT --support TAMBERSUPPORT.DLL

Exit codes: 0 every case as expected, 1 otherwise, 77 without a Wine
environment.
"""
import argparse
import json
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "wine"))
import wine_run  # noqa: E402

SUPPORT = "TamberSupport.dll"
MARK = SUPPORT + ".loaded"
PLUGIN_FOLDER = "Dependency test"  # under the host's folder, with Plug-ins in it
NOT_FOUND = "The Tamber Plug-in (Tamber2000.fxt) could not be found."
NOT_INITIALISED = "The Tamber plug-in is not placed in your Plug-in\nfolder"

SCENARIO = {
    "description": "The helper, in the plug-in folder and not loaded by the host, needs a library of its own.",
    "pluginFolder": PLUGIN_FOLDER + "\\Plug-ins",
    "score": {"pages": [{"systems": [
        {"spaceAbove": 100, "height": 400, "topLineDrop": 80, "lastLineRise": 120},
        {"spaceAbove": 200, "height": 400, "topLineDrop": 80, "lastLineRise": 120}]}]},
    "helper": {"present": True, "loadedByHost": False},
    "invocations": [{"name": "the run", "ui": [{"messageBox": "ok"}]}],
}

# (name, where TamberSupport.dll lies, the message that begins the run's message box)
CASES = [
    ("beside the helper", "plugins", NOT_INITIALISED),
    ("in the current folder only", "current", NOT_FOUND),
    ("in a folder on PATH only", "path", NOT_FOUND),
    ("nowhere", None, NOT_FOUND),
]


def run_case(args, work, place):
    """Runs the scenario with the library in `place`; returns (message text, {folder: whether loaded there})."""
    host = os.path.abspath(args.host)
    folders = {
        "plugins": os.path.join(os.path.dirname(host), PLUGIN_FOLDER, "Plug-ins"),
        "current": os.path.join(work, "current"),
        "path": os.path.join(work, "on PATH"),
    }
    for folder in folders.values():
        os.makedirs(folder, exist_ok=True)
    if place is not None:
        shutil.copyfile(args.support, os.path.join(folders[place], SUPPORT))
    scenario = os.path.join(work, "scenario.json")
    with open(scenario, "w", encoding="utf-8") as file:
        json.dump(SCENARIO, file)
    environment = dict(os.environ, WINEPATH=wine_run.windows_path(folders["path"]))
    try:
        done = wine_run.run(["wine", host, "--helper", wine_run.windows_path(args.helper),
                             wine_run.windows_path(scenario)], cwd=folders["current"], env=environment, timeout=120)
        loaded = {name: os.path.exists(os.path.join(folder, MARK)) for name, folder in folders.items()}
    finally:
        shutil.rmtree(os.path.join(os.path.dirname(host), PLUGIN_FOLDER), ignore_errors=True)
        for name in ("current", "path"):
            shutil.rmtree(folders[name], ignore_errors=True)
    try:
        result = json.loads(done.stdout)
        text = result["invocations"][0]["ui"][0]["messageBox"]["text"]
    except (ValueError, KeyError, IndexError, TypeError):
        text = f"(no message box: exit code {done.returncode}, {done.stderr.strip()[-1000:]})"
    return text, loaded


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--helper", required=True)
    parser.add_argument("--support", required=True)
    args = parser.parse_args()
    if not wine_run.have_environment():
        print(wine_run.NO_ENVIRONMENT)
        return wine_run.SKIPPED
    failed = 0
    with tempfile.TemporaryDirectory() as work:
        for name, place, message in CASES:
            text, loaded = run_case(args, work, place)
            wanted = {folder: folder == place == "plugins" for folder in loaded}
            good = text.startswith(message) and loaded == wanted
            failed += not good
            print(f"{'ok  ' if good else 'FAIL'} {SUPPORT} {name}: {text.splitlines()[0]!r}, loaded from "
                  f"{[folder for folder, was in loaded.items() if was] or 'nowhere'}"
                  + ("" if good else f"; expected a message beginning {message!r}, loaded from "
                     f"{[folder for folder, was in wanted.items() if was] or 'nowhere'}"))
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
