#!/usr/bin/env python3
"""The setup program under Wine, as an engraver's silent install runs it.

The setup is packed as ./run package packs it. Into a plug-in folder with a
space in its name that already holds the helper and another plug-in:

1. a silent install (/S /D=FOLDER): the plug-in is there, byte for byte (its
   SHA-256 is the built DLL's), with the uninstaller, and the entry in the
   user's list of installed programs names it, its version, its publisher,
   its size, the folder and the uninstaller;
2. the test host loads the plug-in from that folder and runs a placement
   scenario, whose result must be the expected one;
3. a silent install over an older copy replaces it;
4. while another process holds the plug-in loaded, as a running Finale
   does, a silent install and a silent uninstall each end with exit code 3
   and change nothing;
5. a silent uninstall leaves the folder and the list of installed programs
   as they were before the install, and keeps the plug-in's settings as the
   run left them.

Usage: installer_check.py --package make_package.py --installer installer.nsi --guide INSTALL.txt
                          --host FINALE.EXE --helper HELPER.fxt --hold HOLD-LIBRARY.EXE
                          --scenario SCENARIO.json DLL
"""
import argparse
import hashlib
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "wine"))
sys.path.insert(0, os.path.join(HERE, ".."))
import wine_run  # noqa: E402
from checklist import Checklist  # noqa: E402

PLUGIN = "stavenor2000.fxt"
UNINSTALLER = "Uninstall Stavenor.exe"
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall"
ENTRY_KEY = UNINSTALL_KEY + r"\KelmoorStavenor"
SETTINGS_KEY = r"HKCU\Software\KelmoorPlugins"
# What the folder holds before: the helper and another maker's plug-in.
BEFORE = {"Tamber2000.fxt": b"MZ the helper", "Other2000.fxt": b"MZ another plug-in"}

check = Checklist()


def windows(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def install(setup, folder):
    """Runs the setup silently into the folder. NSIS takes /D= unquoted and last on its command line,
    spaces and all, so the line is handed whole to the command interpreter, as a user types it."""
    return wine_run.run(["wine", "cmd", "/c", f"{windows(setup)} /S /D={windows(folder)}"], timeout=120)


def folder_state(folder):
    """{name: SHA-256} of the folder's files; None when it is not there."""
    if not os.path.isdir(folder):
        return None
    state = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as file:
            state[name] = hashlib.sha256(file.read()).hexdigest()
    return state


def registry(key):
    """The key and everything under it as `reg query /s` lists it; None when it is not there."""
    done = wine_run.run(["wine", "reg", "query", key, "/s"], timeout=60)
    if done.returncode != 0:
        return None
    return "\n".join(line.rstrip() for line in done.stdout.splitlines() if line.strip())


def values(key):
    """{name: (type, data)} of a key's own values."""
    done = wine_run.run(["wine", "reg", "query", key], timeout=60)
    found = {}
    for line in done.stdout.splitlines():
        match = re.match(r"\s+(\S+)\s+(REG_\w+)\s*(.*)$", line)
        if match:
            found[match.group(1)] = (match.group(2), match.group(3).strip())
    return found


def wait_for(condition, seconds):
    """Whether the condition holds within the time."""
    deadline = time.monotonic() + seconds
    while True:
        if condition():
            return True
        if time.monotonic() > deadline:
            return False
        time.sleep(0.25)


def check_in_use(hold, setup, folder, work):
    """While another process holds the plug-in loaded, the setup and the uninstaller change nothing."""
    release = os.path.join(work, "release")
    output = os.path.join(work, "hold.txt")
    with open(output, "wb") as out:
        holder = subprocess.Popen(["wine", hold, windows(os.path.join(folder, PLUGIN)), windows(release)],
                                  stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
    try:
        loaded = wait_for(lambda: b"loaded" in open(output, "rb").read() or holder.poll() is not None, 60)
        if not check(loaded and holder.poll() is None, f"the plug-in could not be held loaded: "
                                                       f"{open(output, 'rb').read()!r}"):
            return
        before = (folder_state(folder), registry(ENTRY_KEY))
        done = install(setup, folder)
        check(done.returncode == 3, f"the install while the plug-in is in use exited with {done.returncode}, "
                                    "expected 3")
        check((folder_state(folder), registry(ENTRY_KEY)) == before,
              "the install while the plug-in is in use changed the folder or the entry")
        # _?= runs the uninstaller where it is, rather than from a copy of itself, so that its exit code
        # is its own.
        # Its path has a space and _?= takes none of Wine's quoting: the line goes through a batch file.
        batch = os.path.join(work, "uninstall.bat")
        with open(batch, "w", encoding="ascii") as file:
            file.write(f'@"{windows(os.path.join(folder, UNINSTALLER))}" /S _?={windows(folder)}\r\n'
                       "@exit /b %errorlevel%\r\n")
        done = wine_run.run(["wine", "cmd", "/c", windows(batch)], timeout=120)
        check(done.returncode == 3, f"the uninstall while the plug-in is in use exited with {done.returncode}, "
                                    "expected 3")
        check((folder_state(folder), registry(ENTRY_KEY)) == before,
              "the uninstall while the plug-in is in use changed the folder or the entry")
    finally:
        open(release, "w").close()
        try:
            holder.wait(timeout=60)
        except subprocess.TimeoutExpired:
            holder.kill()
            holder.wait()


def main():
    parser = argparse.ArgumentParser()
    for option in ("--package", "--installer", "--guide", "--host", "--helper", "--hold", "--scenario"):
        parser.add_argument(option, required=True)
    parser.add_argument("dll")
    args = parser.parse_args()
    if not wine_run.have_environment():
        print(wine_run.NO_ENVIRONMENT)
        return wine_run.SKIPPED
    with open(args.dll, "rb") as file:
        built = file.read()
    digest = hashlib.sha256(built).hexdigest()

    with tempfile.TemporaryDirectory(prefix="stavenor-setup-") as work:
        html_guide = os.path.join(work, "guide.html")
        with open(html_guide, "w", encoding="utf-8") as file:
            file.write("<!DOCTYPE html><title>Stavenor Guide</title>\n")
        dist = os.path.join(work, "dist")
        done = wine_run.run([sys.executable, args.package, "--dll", args.dll, "--guide", args.guide,
                             "--html-guide", html_guide, "--date", "1700000000", "--out", dist,
                             "--installer", args.installer], timeout=300)
        print(done.stdout + done.stderr, end="")
        setup = os.path.join(dist, "stavenor-1.07-setup.exe")
        if not check(done.returncode == 0 and os.path.isfile(setup), "the setup program was not made"):
            return check.report()
        print(f"setup program: {os.path.getsize(setup)} bytes")

        folder = os.path.join(work, "Finale 2000", "Plug-ins")
        os.makedirs(folder)
        for name, content in BEFORE.items():
            with open(os.path.join(folder, name), "wb") as file:
                file.write(content)
        folder_before = folder_state(folder)
        entries_before = registry(UNINSTALL_KEY)

        # 1. The silent install.
        done = install(setup, folder)
        check(done.returncode == 0, f"the silent install exited with {done.returncode}: {done.stderr.strip()}")
        state = folder_state(folder) or {}
        expected_names = sorted(list(BEFORE) + [PLUGIN, UNINSTALLER])
        check(sorted(state) == expected_names, f"after the install the folder holds {sorted(state)}, "
                                               f"expected {expected_names}")
        check(state.get(PLUGIN) == digest, f"the installed plug-in's SHA-256 is {state.get(PLUGIN)}, "
                                           f"the built one's {digest}")
        installed = values(ENTRY_KEY)
        print("the entry in the list of installed programs:")
        for name, (kind, data) in installed.items():
            print(f"    {name} {kind} {data}")
        size = (len(built) + os.path.getsize(os.path.join(folder, UNINSTALLER)) + 1023) // 1024 \
            if UNINSTALLER in state else None
        wanted = {
            "DisplayName": ("REG_SZ", "Stavenor 1.07"),
            "DisplayVersion": ("REG_SZ", "1.07"),
            "Publisher": ("REG_SZ", "Kelmoor"),
            "EstimatedSize": ("REG_DWORD", f"{size:#x}" if size is not None else "?"),
            "InstallLocation": ("REG_SZ", windows(folder)),
            "UninstallString": ("REG_SZ", f'"{windows(folder)}\\{UNINSTALLER}"'),
            "QuietUninstallString": ("REG_SZ", f'"{windows(folder)}\\{UNINSTALLER}" /S'),
        }
        for name, value in wanted.items():
            got = installed.get(name)
            if got is not None and got[0] == "REG_DWORD":
                got = (got[0], f"{int(got[1], 16):#x}")
            check(got == value, f"the entry's {name} is {got}, expected {value}")

        # 2. The test host loads the plug-in from the folder and places dividers.
        expected = os.path.splitext(args.scenario)[0] + ".expected.json"
        host = os.path.abspath(args.host)
        done = wine_run.run(["wine", host, "--module", windows(os.path.join(folder, PLUGIN)), "--helper",
                             windows(args.helper), "--expect", windows(expected), windows(args.scenario)],
                            cwd=os.path.dirname(host), timeout=180)
        check(done.returncode == 0, f"the placement scenario with the installed plug-in exited with "
                                    f"{done.returncode}: {done.stderr.strip()[-2000:]}")
        check('"result": 1' in done.stdout, "the placement scenario's invocation did not succeed")

        # 3. Installed over an older copy: replaced.
        with open(os.path.join(folder, PLUGIN), "wb") as file:
            file.write(b"MZ an older stavenor2000.fxt")
        done = install(setup, folder)
        check(done.returncode == 0, f"the install over an older copy exited with {done.returncode}")
        check((folder_state(folder) or {}).get(PLUGIN) == digest, "the install did not replace the older copy")

        # 4. The plug-in in use.
        check_in_use(args.hold, setup, folder, work)

        # 5. The silent uninstall.
        settings = registry(SETTINGS_KEY)
        check(settings is not None and "UserDialog" in settings, "the run left no settings to keep")
        done = wine_run.run(["wine", os.path.join(folder, UNINSTALLER), "/S"], timeout=120)
        check(done.returncode == 0, f"the silent uninstall exited with {done.returncode}")
        # The uninstaller finishes from a copy of itself, after this one has ended: waited for until
        # both the folder and the list are as before, or 30 s have passed.
        gone = wait_for(lambda: folder_state(folder) == folder_before and registry(UNINSTALL_KEY) == entries_before,
                        30)
        check(gone, f"after the uninstall the folder holds {sorted(folder_state(folder) or {})}, "
                    f"before the install {sorted(folder_before)}")
        entries_after = registry(UNINSTALL_KEY)
        check(entries_after == entries_before, f"the list of installed programs differs from before the install: "
                                               f"{entries_after!r}, before {entries_before!r}")
        check(registry(SETTINGS_KEY) == settings, "the silent uninstall did not keep the plug-in's settings")
        if gone:
            print("after the uninstall the folder and the list of installed programs are as before the install")
    return check.report()


if __name__ == "__main__":
    sys.exit(main())
