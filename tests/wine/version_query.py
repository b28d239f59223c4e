#!/usr/bin/env python3
"""Reads the plug-in's version resource through the system's own version API
under Wine (GetFileVersionInfo and VerQueryValue, as the file's properties
do) and checks that it finds every field of the table that the resource
check decodes from the bytes: the fixed part, the one translation, and each
string under that translation.
"""
import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "wine"))
import wine_run  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from checklist import Checklist  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dll"))
from check_version_resource import FIXED, STRINGS, TRANSLATIONS  # noqa: E402


def expected_lines():
    """{name: value} as version-query prints them."""
    fixed = dict(FIXED)
    want = {
        "Signature": f"0x{fixed['signature']:x}",
        "FileVersion": ".".join(str(n) for n in fixed["file_version"]),
        "ProductVersion": ".".join(str(n) for n in fixed["product_version"]),
        "FileFlagsMask": f"0x{fixed['file_flags_mask']:x}",
        "FileFlags": f"0x{fixed['file_flags']:x}",
        "FileOS": f"0x{fixed['file_os']:x}",
        "FileType": f"0x{fixed['file_type']:x}",
        "FileSubtype": f"0x{fixed['file_subtype']:x}",
    }
    ((language, code_page),) = TRANSLATIONS
    want["Translation"] = f"{language:04x}:{code_page}"
    for name, text in STRINGS:
        want[f"{language:04x}{code_page:04x}/{name}"] = text
    return want


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--query", required=True)
    parser.add_argument("--module", required=True)
    args = parser.parse_args()
    if not wine_run.have_environment():
        print(wine_run.NO_ENVIRONMENT)
        return wine_run.SKIPPED

    with tempfile.TemporaryDirectory() as folder:
        query = shutil.copy(args.query, os.path.join(folder, "version-query.exe"))
        shutil.copy(args.module, os.path.join(folder, "stavenor2000.fxt"))
        done = wine_run.run(["wine", query, "stavenor2000.fxt"], cwd=folder, timeout=120)
        text = (done.stdout + done.stderr).replace("\r\n", "\n")
    print(text, end="")
    have = {}
    for line in text.splitlines():
        name, equals, value = line.partition("=")
        if equals:
            have.setdefault(name, value)

    check = Checklist()

    check(done.returncode == 0, f"version-query ended with {done.returncode}")
    check("error" not in have, f"the version API failed: {have.get('error')}")
    want = expected_lines()
    for name, value in want.items():
        check(have.get(name) == value, f"{name}: the version API reads {have.get(name)!r}, expected {value!r}")
    extra = sorted(set(have) - set(want) - {"error"})
    check(not extra, f"the version API finds fields not in the table: {extra}")
    return check.report()


if __name__ == "__main__":
    sys.exit(main())
