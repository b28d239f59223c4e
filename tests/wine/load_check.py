#!/usr/bin/env python3
"""Loads the plug-in in the test host with only the host and the helper
beside it: the plug-in's imports resolve, and it needs nothing else.

The three files are copied into an empty folder, so no library of the build
(the cross compiler's run-time DLLs, say) can be found by accident.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

SYSTEM_LIBRARIES = {"kernel32.dll", "user32.dll", "advapi32.dll", "msvcrt.dll"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--module", required=True)
    parser.add_argument("--helper", required=True)
    args = parser.parse_args()
    if not os.environ.get("WINEPREFIX") or not os.environ.get("DISPLAY"):
        print("no Wine environment (WINEPREFIX and DISPLAY): run the tests with ./run test")
        return 77

    with tempfile.TemporaryDirectory() as folder:
        host = shutil.copy(args.host, os.path.join(folder, "FINALE.EXE"))
        shutil.copy(args.module, os.path.join(folder, "stavenor2000.fxt"))
        shutil.copy(args.helper, os.path.join(folder, "tamber-cdecl.fxt"))
        print("in the folder:", ", ".join(sorted(os.listdir(folder))))
        # Output into a file, not a pipe: Wine's services, when this program
        # starts them, inherit its handles and would hold a pipe open.
        with tempfile.TemporaryFile() as output:
            done = subprocess.run(["wine", host, "--load-check"], cwd=folder, stdin=subprocess.DEVNULL,
                                  stdout=output, stderr=subprocess.STDOUT, timeout=120)
            output.seek(0)
            text = output.read().decode("utf-8", "replace")
        print(text, end="")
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
