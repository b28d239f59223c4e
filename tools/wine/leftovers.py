#!/usr/bin/env python3
"""What Wine runs can leave behind, so that a check can compare before and
after: the Wine processes of a prefix, Xvfb servers whose parent has gone,
display locks and sockets in /tmp that no running server holds, the
wineserver's folder for the prefix in /tmp, and the files of a temporary
folder.

    leftovers.py --prefix PREFIX [--temp DIR] save FILE    # the state now, into FILE
    leftovers.py --prefix PREFIX [--temp DIR] check FILE   # what is there now and was not then

`check` prints each leftover on a line and exits 1 when there is one.
"""
import argparse
import glob
import json
import os
import sys

WINE_EXECUTABLES = ("/usr/lib/wine/", "/wine", "/wine-preloader", "/wine64", "/wine64-preloader")


def _read(path, mode="r"):
    try:
        with open(path, mode) as file:
            return file.read()
    except OSError:
        return None


def _alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    return True


def _processes():
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            exe = os.readlink(f"/proc/{entry}/exe")
        except OSError:
            continue
        yield int(entry), exe


def wine_processes(prefix):
    found = []
    for pid, exe in _processes():
        if "/wineserver" not in exe and not any(part in exe for part in WINE_EXECUTABLES):
            continue
        environ = _read(f"/proc/{pid}/environ", "rb") or b""
        if f"WINEPREFIX={prefix}".encode() in environ.split(b"\0"):
            command = (_read(f"/proc/{pid}/cmdline", "rb") or b"").replace(b"\0", b" ").decode(errors="replace")
            found.append(f"Wine process {pid}: {command.strip()}")
    return found


def orphaned_xvfb():
    found = []
    for pid, exe in _processes():
        if not exe.endswith("/Xvfb"):
            continue
        stat = _read(f"/proc/{pid}/stat") or ""
        parent = stat.rsplit(")", 1)[-1].split()[1] if ")" in stat else "0"
        if parent == "1":
            found.append(f"Xvfb {pid} without its run")
    return found


def stale_displays():
    found = []
    for lock in glob.glob("/tmp/.X*-lock"):
        text = (_read(lock) or "").strip()
        if not text.isdigit() or not _alive(int(text)):
            found.append(f"display lock {lock} of a server that is not running")
    for socket in glob.glob("/tmp/.X11-unix/X*"):
        number = os.path.basename(socket)[1:]
        text = (_read(f"/tmp/.X{number}-lock") or "").strip()
        if not text.isdigit() or not _alive(int(text)):
            found.append(f"display socket {socket} without a running server")
    return found


def server_folders(prefix, temp):
    """The wineserver's folder for the prefix, under the temporary folder Wine uses."""
    try:
        status = os.stat(prefix)
    except OSError:
        return []
    name = f"server-{status.st_dev:x}-{status.st_ino:x}"
    folders = {temp or os.environ.get("TMPDIR") or "/tmp", "/tmp"}
    paths = [path for folder in sorted(folders) for path in glob.glob(f"{folder}/wine-*/{name}")]
    return [f"wineserver folder {path}" for path in paths + glob.glob(f"/tmp/.wine-{os.getuid()}/{name}")]


def temporary_files(folder):
    if not folder:
        return []
    found = []
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            found.append(f"temporary file {os.path.join(root, name)}")
    return found


def state(prefix, temp=None):
    return sorted(wine_processes(prefix) + orphaned_xvfb() + stale_displays() + server_folders(prefix, temp) +
                  temporary_files(temp))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--temp")
    parser.add_argument("action", choices=["save", "check"])
    parser.add_argument("file")
    args = parser.parse_args()
    prefix = os.path.abspath(args.prefix)
    if args.action == "save":
        with open(args.file, "w", encoding="utf-8") as file:
            json.dump(state(prefix, args.temp), file)
        return 0
    with open(args.file, encoding="utf-8") as file:
        before = set(json.load(file))
    left = [item for item in state(prefix, args.temp) if item not in before]
    for item in left:
        print(f"left behind: {item}")
    return 1 if left else 0


if __name__ == "__main__":
    sys.exit(main())
