#!/usr/bin/env python3
"""Loads the plug-in in the test host with only the host and the helper
beside it: the plug-in's imports resolve, and it needs nothing else.

The three files are copied into an empty folder, so no library of the build
(the cross compiler's run-time DLLs, say) can be found by accident.
"""
import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "wine"))
import wine_run  # noqa: E402

SYSTEM_LIBRARIES = {"kernel32.dll", "user32.dll", "advapi32.dll", "msvcrt.dll"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--module", required=True)
    parser.add_argument("--helper", required=True)
    args = parser.parse_args()
    if not wine_run.have_environment():
        print(wine_run.NO_ENVIRONMENT)
        return wine_run.SKIPPED

    with tempfile.TemporaryDirectory() as folder:
        host = shutil.copy(args.host, os.path.join(folder, "FINALE.EXE"))
        shutil.copy(args.module, os.path.join(folder, "stavenor2000.fxt"))
        shutil.copy(args.helper, os.path.join(folder, "tamber-cdecl.fxt"))
        print("in the folder:", ", ".join(sorted(os.listdir(folder))))
        done = wine_run.run(["wine", host, "--load-check"], cwd=folder, timeout=120)
        text = done.stdout
        print(text + done.stderr, end="")
        if done.returncode != 0:
            print(f"the load check failed ({done.returncode})")
            return 1
    imports = {line.split()[1].lower() for line in text.splitlines() if line.startswith("imports ")}
    unexpected = imports - SYSTEM_LIBRARIES - {"finale.exe"}
    if "six entry points found" not in text or "finale.exe" not in imports or unexpected:
        print(f"unexpected imports: {sorted(unexpected)}" if unexpected else "the plug-in did not load in full")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
