#!/usr/bin/env python3
"""Reads the version resource out of the built plug-in and checks it.

Windows shows the plug-in's name, maker, version and copyright on the Details
page of the file's properties, from its one RT_VERSION resource. This check
decodes that resource (VS_VERSIONINFO with its VS_FIXEDFILEINFO, its
StringFileInfo and its VarFileInfo) and compares every field with the table
below. It also checks that the version the plug-in shows in its menu text and
in the options dialog's caption is the one the resource carries, and that the
DLL carries no resources but its dialogs and this one.

Usage: check_version_resource.py DLL
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from checklist import Checklist  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "pe"))
from pe_resources import (RT_DIALOG, RT_VERSION, VS_FIXEDFILEINFO_SIGNATURE, Image,  # noqa: E402
                          decode_version_info, resource_types, resources, split_version)

VS_VERSION_INFO = 1
VS_FFI_FILEFLAGSMASK = 0x3F
VOS_NT_WINDOWS32 = 0x00040004
VFT_DLL = 2
VFT2_UNKNOWN = 0

# VS_FIXEDFILEINFO: field, expected value.
FIXED = [
    ("signature", VS_FIXEDFILEINFO_SIGNATURE),
    ("struc_version", 0x00010000),
    ("file_version", (1, 0, 7, 0)),
    ("product_version", (1, 0, 7, 0)),
    ("file_flags_mask", VS_FFI_FILEFLAGSMASK),
    ("file_flags", 0),
    ("file_os", VOS_NT_WINDOWS32),
    ("file_type", VFT_DLL),
    ("file_subtype", VFT2_UNKNOWN),
    ("file_date_ms", 0),
    ("file_date_ls", 0),
]

# The one string table: US English in Unicode, as VarFileInfo announces it.
STRING_TABLE = "040904B0"
TRANSLATIONS = [(0x0409, 1200)]
STRINGS = [
    ("CompanyName", "Kelmoor"),
    ("FileDescription", "Stavenor plug-in for Finale: dividers between staff systems"),
    ("FileVersion", "1.07"),
    ("InternalName", "stavenor2000"),
    ("LegalCopyright", "Copyright (C) Kelmoor Plugins"),
    ("OriginalFilename", "stavenor2000.fxt"),
    ("ProductName", "Stavenor"),
    ("ProductVersion", "1.07"),
]

# Where else the plug-in shows its version: in the DLL's data as ANSI text,
# and in the options dialog's caption as UTF-16.
MENU_TEXT = "Kelmoor &Stavenor [v {}]..."
CAPTION = "Kelmoor Stavenor - v. {}"
OPTIONS_DIALOG = 20128


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dll")
    args = parser.parse_args()

    with open(args.dll, "rb") as f:
        image = Image(f.read())
    check = Checklist()

    types = resource_types(image)
    check(sorted(types, key=str) == sorted([RT_DIALOG, RT_VERSION], key=str),
          f"resource types {types}, expected the dialogs ({RT_DIALOG}) and the version ({RT_VERSION})")
    found = resources(image, RT_VERSION)
    check([name for name, _, _ in found] == [VS_VERSION_INFO],
          f"version resources {[name for name, _, _ in found]}, expected one of id {VS_VERSION_INFO}")
    info = None
    if found:
        try:
            info = decode_version_info(found[0][2])
        except ValueError as error:
            check(False, f"version resource: {error}")
    if info is not None:
        check(info["key"] == "VS_VERSION_INFO", f"root key {info['key']!r}, expected 'VS_VERSION_INFO'")
        fixed = info["fixed"]
        check(fixed is not None, "no VS_FIXEDFILEINFO of 52 bytes")
        if fixed is not None:
            fixed = dict(fixed, file_version=split_version(fixed["file_version_ms"], fixed["file_version_ls"]),
                         product_version=split_version(fixed["product_version_ms"], fixed["product_version_ls"]))
            for field, want in FIXED:
                have = fixed[field]
                shown = (lambda v: v if isinstance(v, tuple) else f"0x{v:x}")
                check(have == want, f"VS_FIXEDFILEINFO {field}: {shown(have)}, expected {shown(want)}")
        tables = info["string_tables"]
        check(list(tables) == [STRING_TABLE], f"string tables {list(tables)}, expected [{STRING_TABLE!r}]")
        check(info["translations"] == TRANSLATIONS,
              f"translations {info['translations']}, expected {TRANSLATIONS}")
        check(info["other_blocks"] == [], f"blocks besides StringFileInfo and VarFileInfo: {info['other_blocks']}")
        strings = tables.get(STRING_TABLE, {})
        for name, want in STRINGS:
            # None: missing, or a value without its terminating NUL.
            check(strings.get(name) == want, f"string {name}: {strings.get(name)!r}, expected {want!r}")
        extra = sorted(set(strings) - {name for name, _ in STRINGS})
        check(not extra, f"strings not in the table: {extra}")

        version = strings.get("ProductVersion") or ""
        menu_text = MENU_TEXT.format(version).encode("ascii") + b"\0"
        check(menu_text in image.data, f"the DLL holds no menu text {menu_text!r} of version {version!r}")
        dialogs = {name: data for name, _, data in resources(image, RT_DIALOG)}
        caption = (CAPTION.format(version) + "\0").encode("utf-16-le")
        check(caption in dialogs.get(OPTIONS_DIALOG, b""),
              f"dialog {OPTIONS_DIALOG} has no caption {CAPTION.format(version)!r}")
        check(os.path.basename(args.dll) == strings.get("OriginalFilename"),
              f"the DLL is built as {os.path.basename(args.dll)!r}, its OriginalFilename is "
              f"{strings.get('OriginalFilename')!r}")

    return check.report()


if __name__ == "__main__":
    sys.exit(main())
