#!/usr/bin/env python3
"""Builds the DLL from copies of the source tree in two folders of different
names and lengths and checks that both give the same bytes as each other
and as the DLL of the build that runs this test: no build path and no time
stamp reaches the DLL. The time stamps of the file header, the export
directory and the resource directory are read and must be 0, and neither
folder's name may appear in the bytes.

Usage: check_reproducible.py --source TREE DLL
"""
import argparse
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from checklist import Checklist  # noqa: E402

# What a copy of the tree needs to configure and build: everything but what
# builds, runs and packing leave behind.
LEFT_OUT = {".git", "build", "dist", "demo-output", "guide", "out"}
DLL = os.path.join("build", "win32", "stavenor2000.fxt")

check = Checklist()


def copy_tree(source, target):
    shutil.copytree(source, target, ignore=lambda folder, names: [name for name in names if name in LEFT_OUT])


def build(tree):
    """Configures and builds the DLL alone in the tree's own win32 folder; its bytes, or None."""
    for command in (["cmake", "--preset", "win32"], ["cmake", "--build", "--preset", "win32", "--target",
                                                     "stavenor2000"]):
        done = subprocess.run(command, cwd=tree, capture_output=True, text=True)
        if done.returncode != 0:
            check(False, f"{' '.join(command)} in {tree} failed:\n{done.stdout[-2000:]}{done.stderr[-2000:]}")
            return None
    with open(os.path.join(tree, DLL), "rb") as file:
        return file.read()


def time_stamps(data):
    """(what, value) of each time stamp field the image has."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    stamps = [("file header", struct.unpack_from("<I", data, pe + 8)[0])]
    sections = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    directories = optional + 96  # PE32
    table = optional + optional_size

    def file_offset(rva):
        for index in range(sections):
            header = table + 40 * index
            size, address, raw_size, raw = struct.unpack_from("<IIII", data, header + 8)
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        return None

    for what, index in (("export directory", 0), ("resource directory", 2)):
        rva, size = struct.unpack_from("<II", data, directories + 8 * index)
        if rva and size:
            at = file_offset(rva)
            if at is not None:
                stamps.append((what, struct.unpack_from("<I", data, at + 4)[0]))
    return stamps


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True, help="the source tree")
    parser.add_argument("dll", help="the DLL of this build")
    args = parser.parse_args()
    with open(args.dll, "rb") as file:
        here = file.read()

    with tempfile.TemporaryDirectory(prefix="stavenor-rebuild-") as work:
        folders = [os.path.join(work, "a"), os.path.join(work, "a folder with a longer name", "stavenor")]
        built = []
        for folder in folders:
            copy_tree(args.source, folder)
            built.append(build(folder))
        if None in built:
            return check.report()
        digests = [hashlib.sha256(data).hexdigest() for data in [here] + built]
        for folder, digest in zip(["this build"] + folders, digests):
            print(f"{digest}  {folder}")
        check(built[0] == built[1], f"the DLLs built in two folders differ ({len(built[0])} and {len(built[1])} "
                                    "bytes)")
        check(built[0] == here, "the DLL built in another folder differs from this build's")
        for folder, data in zip(folders, built):
            for name in (folder, os.path.basename(work), args.source):
                check(name.encode() not in data, f"the DLL built in {folder} holds the path {name}")
        for what, value in time_stamps(here):
            check(value == 0, f"the {what} carries the time stamp {value:#x}")
    return check.report()


if __name__ == "__main__":
    sys.exit(main())
