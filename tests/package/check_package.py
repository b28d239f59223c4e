#!/usr/bin/env python3
"""Packs the built plug-in into temporary folders, as ./run package does, and
checks the package: the three files in their order, the DLL inside the same
bytes as the built one, its SHA-256 right and in sha256sum's format, the
guide telling where the file goes, the helper it needs, how to remove it and
where its settings live, in ASCII with Windows line ends. Packing the same
DLL twice gives the same archive, over an older one; a DLL the packaging
cannot name is refused and leaves the folder as it was.

Usage: check_package.py --tool make_package.py --guide INSTALL.txt
                        --unversioned OTHER_DLL DLL
"""
import argparse
import hashlib
import os
import re
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from checklist import Checklist  # noqa: E402

ZIP_NAME = "stavenor-1.07.zip"
DLL_NAME = "stavenor2000.fxt"
ENTRIES = [DLL_NAME, DLL_NAME + ".sha256", "INSTALL.txt", "Stavenor Guide.html"]
# The date the entries are given, and how a zip holds it.
DATE = 1700000000
ZIP_DATE = (2023, 11, 14, 22, 13, 20)
HTML_GUIDE = b"<!DOCTYPE html>\n<title>Stavenor Guide</title><p>\xc2\xbb dividers</p>\n"

# What an engraver must find in the guide, whatever its line breaks: (what, text).
GUIDE_MENTIONS = [
    ("the plug-in's file", "stavenor2000.fxt"),
    ("where it goes", "Finale's plug-in folder"),
    ("the helper plug-in", "Tamber2000.fxt"),
    ("the helper's message when missing", "The Tamber Plug-in (Tamber2000.fxt) could not be found."),
    ("the command in the menu", '"Kelmoor Stavenor [v 1.07]..."'),
    ("how to remove it", "Delete stavenor2000.fxt from Finale's plug-in folder."),
    ("the registry key", "HKEY_CURRENT_USER\\Software\\KelmoorPlugins\\Stavenor"),
    ("the settings value", "UserDialog"),
    ("the warning value", "ShowWarning"),
    ("how to reset the settings", 'reg delete "HKCU\\Software\\KelmoorPlugins\\Stavenor" /f'),
    ("how to check the hash", "certutil -hashfile stavenor2000.fxt SHA256"),
    ("the font it needs", "EngraverFontSet"),
    ("the illustrated guide", "Stavenor Guide.html"),
    ("that the setup needs administrator rights", "administrator rights"),
    ("that the setup installs for every user", "for every user of this computer"),
    ("the setup's exit codes", "exit code"),
]
# What the install guide must no longer say: the setup installs for the machine.
GUIDE_WRONG = ["for your user account alone"]
GUIDE_WIDTH = 78

check = Checklist()


def pack(args, dll, out, html_guide):
    return subprocess.run([sys.executable, args.tool, "--dll", dll, "--guide", args.guide, "--html-guide", html_guide,
                           "--date", str(DATE), "--out", out], capture_output=True, text=True)


def check_package(path, built):
    with zipfile.ZipFile(path) as archive:
        names = archive.namelist()
        check(names == ENTRIES, f"entries {names}, expected {ENTRIES}")
        check(archive.testzip() is None, "an entry's CRC is wrong")
        dates = {info.date_time for info in archive.infolist()}
        check(dates == {ZIP_DATE}, f"entries dated {sorted(dates)}, expected {ZIP_DATE} from the date given")
        files = {name: archive.read(name) for name in names}
    dll = files.get(DLL_NAME, b"")
    check(dll == built, f"{DLL_NAME} in the package ({len(dll)} bytes) differs from the built one ({len(built)})")
    digest = hashlib.sha256(built).hexdigest()
    sums = files.get(DLL_NAME + ".sha256", b"")
    check(sums == f"{digest}  {DLL_NAME}\n".encode(), f"{DLL_NAME}.sha256 is {sums!r}, expected {digest}")
    check(re.fullmatch(rb"[0-9a-f]{64}  \S+\n", sums) is not None, f"{DLL_NAME}.sha256 is not sha256sum's format")
    check(files.get("Stavenor Guide.html") == HTML_GUIDE, "the illustrated guide is not packed byte for byte")

    guide = files.get("INSTALL.txt", b"")
    check(all(byte < 0x80 for byte in guide), "INSTALL.txt holds bytes outside ASCII")
    text = guide.decode("ascii", "replace")
    check(text.endswith("\r\n") and "\n" not in text.replace("\r\n", ""),
          "INSTALL.txt has a line not ended by CRLF")
    check(re.search(r"@[A-Z_]+@", text) is None, "INSTALL.txt has a placeholder left")
    long_lines = [line for line in text.split("\r\n") if len(line) > GUIDE_WIDTH]
    check(not long_lines, f"INSTALL.txt lines wider than {GUIDE_WIDTH}: {long_lines}")
    words = " ".join(text.split())
    for what, mention in GUIDE_MENTIONS:
        check(mention in words, f"INSTALL.txt does not give {what}: {mention!r}")
    for wrong in GUIDE_WRONG:
        check(wrong not in words, f"INSTALL.txt still says {wrong!r}")
    # Every heading's underline (=== or ---) is exactly as long as the heading, once the version is in.
    lines = text.split("\r\n")
    for above, line in zip(lines, lines[1:]):
        if line and set(line) <= {"="} | {"-"} and len(set(line)) == 1 and len(line) > 2:
            check(len(line) == len(above), f"INSTALL.txt: the underline of {above!r} has {len(line)} characters, "
                                           f"the heading {len(above)}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--guide", required=True)
    parser.add_argument("--unversioned", required=True, help="a DLL without a version resource")
    parser.add_argument("dll")
    args = parser.parse_args()
    with open(args.dll, "rb") as f:
        built = f.read()

    with tempfile.TemporaryDirectory(prefix="stavenor-package-") as work:
        html_guide = os.path.join(work, "guide.html")
        with open(html_guide, "wb") as f:
            f.write(HTML_GUIDE)
        first, second = os.path.join(work, "first"), os.path.join(work, "second")
        result = pack(args, args.dll, first, html_guide)
        check(result.returncode == 0, f"packaging failed: {result.stderr.strip()}")
        check(os.path.abspath(os.path.join(first, ZIP_NAME)) in result.stdout,
              f"packaging does not say where the zip is: {result.stdout!r}")
        for entry in ENTRIES:
            check(f" {entry} " in result.stdout, f"packaging does not list {entry}: {result.stdout!r}")
        listed = sorted(os.listdir(first)) if os.path.isdir(first) else []
        check(listed == [ZIP_NAME], f"the folder holds {listed}, expected [{ZIP_NAME!r}]")
        if os.path.exists(os.path.join(first, ZIP_NAME)):
            check_package(os.path.join(first, ZIP_NAME), built)

            # Packed again, over an older archive: the same bytes.
            os.makedirs(second)
            with open(os.path.join(second, ZIP_NAME), "wb") as f:
                f.write(b"an older package")
            result = pack(args, args.dll, second, html_guide)
            check(result.returncode == 0, f"second packaging failed: {result.stderr.strip()}")
            with open(os.path.join(first, ZIP_NAME), "rb") as a, open(os.path.join(second, ZIP_NAME), "rb") as b:
                check(a.read() == b.read(), "two packagings of the same DLL differ")

        # DLLs that cannot be packed: refused, with the older archive kept
        # as it was and nothing else written.
        sentinel = b"a package written before"
        truncated = os.path.join(work, "truncated.fxt")
        with open(truncated, "wb") as f:
            f.write(built[:1024])
        text = os.path.join(work, "text.fxt")
        with open(text, "wb") as f:
            f.write(b"not a DLL\n")
        refused = [
            ("no version resource", args.unversioned),
            ("cut short", truncated),
            ("not a PE file", text),
            ("missing", os.path.join(work, "missing.fxt")),
        ]
        for what, dll in refused:
            out = os.path.join(work, "refused-" + what.replace(" ", "-"))
            os.makedirs(out)
            with open(os.path.join(out, ZIP_NAME), "wb") as f:
                f.write(sentinel)
            result = pack(args, dll, out, html_guide)
            check(result.returncode == 1 and result.stderr.startswith("package: ") and "Traceback" not in
                  result.stderr, f"{what}: exit {result.returncode}, {result.stderr.strip()!r}")
            check(sorted(os.listdir(out)) == [ZIP_NAME], f"{what}: the folder holds {sorted(os.listdir(out))}")
            with open(os.path.join(out, ZIP_NAME), "rb") as f:
                check(f.read() == sentinel, f"{what}: the older package was changed")

    return check.report()


if __name__ == "__main__":
    sys.exit(main())
