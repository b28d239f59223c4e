#!/usr/bin/env python3
"""Packs the built plug-in for Windows users: OUT/stavenor-VERSION.zip with

    stavenor2000.fxt          the DLL, byte for byte
    stavenor2000.fxt.sha256   its SHA-256, as sha256sum writes it
    INSTALL.txt               the install guide, with Windows line ends
    Stavenor Guide.html       the illustrated guide, one page for any browser

and, with --installer, the setup program OUT/stavenor-VERSION-setup.exe,
compiled by makensis from the installer script, which installs the DLL and
the illustrated guide.

The version, the names and the copyright come from the DLL's own version
resource, so the package is named after what it holds. The archive and the
setup program are the same bytes each time for the same files and date:
the entries are written in a fixed order, with fixed attributes, and dated
with --date (seconds since 1970, UTC: ./run package gives the last commit's
date), and the DLL goes into the setup program with that date as its own.

Usage: make_package.py --dll DLL --guide INSTALL.txt --html-guide GUIDE.html
                       --date SECONDS --out DIR [--installer SCRIPT.nsi [--makensis PROGRAM]]
"""
import argparse
import datetime
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pe"))
from pe_resources import RT_VERSION, Image, decode_version_info, resources  # noqa: E402

GUIDE_NAME = "INSTALL.txt"
HTML_GUIDE_NAME = "Stavenor Guide.html"
# The earliest date a zip entry can carry.
ZIP_EPOCH = (1980, 1, 1, 0, 0, 0)


class PackageError(Exception):
    pass


def dll_identity(data):
    """{name, version, product, company, copyright} from the DLL's version resource."""
    try:
        image = Image(data)
        found = resources(image, RT_VERSION)
        if len(found) != 1:
            raise PackageError(f"the DLL has {len(found)} version resources, expected 1")
        info = decode_version_info(found[0][2])
    except (ValueError, struct.error) as error:
        raise PackageError(f"the DLL's version resource cannot be read: {error}") from None
    tables = list(info["string_tables"].values())
    strings = tables[0] if len(tables) == 1 else {}
    name, version, product, company, rights = (strings.get(key) for key in (
        "OriginalFilename", "ProductVersion", "ProductName", "CompanyName", "LegalCopyright"))
    if not name or not re.fullmatch(r"[A-Za-z0-9_.-]+", name):
        raise PackageError(f"the DLL's OriginalFilename {name!r} is no plain file name")
    if not version or not re.fullmatch(r"[0-9]+(\.[0-9]+)*", version):
        raise PackageError(f"the DLL's ProductVersion {version!r} is no version number")
    return {"name": name, "version": version, "product": product or name, "company": company or "",
            "copyright": rights or ""}


def zip_time(seconds):
    """A zip entry's date for a time in seconds since 1970 (UTC); the zip epoch for none."""
    if seconds == 0:
        return ZIP_EPOCH
    moment = datetime.datetime.fromtimestamp(seconds, datetime.timezone.utc)
    if moment.year < 1980 or moment.year > 2107:
        return ZIP_EPOCH
    return moment.timetuple()[:6]


def guide_text(template, version):
    """The guide with its version filled in, in ASCII with CRLF line ends, so
    that every Windows editor shows its lines."""
    text = template.replace("@VERSION@", version)
    left = re.search(r"@[A-Z_]+@", text)
    if left:
        raise PackageError(f"the guide has a placeholder left: {left.group(0)}")
    try:
        encoded = text.replace("\r\n", "\n").encode("ascii")
    except UnicodeEncodeError as error:
        raise PackageError(f"the guide has a character outside ASCII: {error}") from None
    return encoded.replace(b"\n", b"\r\n")


def build_package(dll_path, guide_path, html_guide_path, out_dir, date):
    """Writes the zip; returns (its path, [(entry name, size)], SHA-256 hex, identity)."""
    with open(dll_path, "rb") as f:
        dll = f.read()
    identity = dll_identity(dll)
    name, version = identity["name"], identity["version"]
    with open(guide_path, encoding="utf-8") as f:
        guide = guide_text(f.read(), version)
    with open(html_guide_path, "rb") as f:
        html_guide = f.read()
    digest = hashlib.sha256(dll).hexdigest()
    entries = [
        (name, dll),
        (f"{name}.sha256", f"{digest}  {name}\n".encode("ascii")),
        (GUIDE_NAME, guide),
        (HTML_GUIDE_NAME, html_guide),
    ]
    os.makedirs(out_dir, exist_ok=True)
    target = os.path.join(out_dir, f"stavenor-{version}.zip")
    when = zip_time(date)
    handle, temporary = tempfile.mkstemp(prefix=".stavenor-", suffix=".zip", dir=out_dir)
    try:
        with os.fdopen(handle, "wb") as f, zipfile.ZipFile(f, "w") as archive:
            for entry_name, content in entries:
                info = zipfile.ZipInfo(entry_name, date_time=when)
                info.compress_type = zipfile.ZIP_DEFLATED
                info.create_system = 3
                info.external_attr = 0o100644 << 16
                archive.writestr(info, content, compresslevel=9)
        os.chmod(temporary, 0o644)
        os.replace(temporary, target)
    except BaseException:
        os.unlink(temporary)
        raise
    return target, [(entry_name, len(content)) for entry_name, content in entries], digest, identity


def build_installer(dll_path, html_guide_path, identity, script, makensis, out_dir, date):
    """Compiles the setup program; returns its path. The DLL and the illustrated guide go in under their
    own names, dated `date`."""
    target = os.path.join(out_dir, f"stavenor-{identity['version']}-setup.exe")
    # makensis reads relative paths from the script's folder: every path it gets is absolute.
    with tempfile.TemporaryDirectory(prefix=".stavenor-setup-", dir=os.path.abspath(out_dir)) as work:
        dll = os.path.join(work, identity["name"])
        shutil.copyfile(dll_path, dll)
        os.utime(dll, (date, date))
        guide = os.path.join(work, HTML_GUIDE_NAME)
        shutil.copyfile(html_guide_path, guide)
        os.utime(guide, (date, date))
        output = os.path.join(work, os.path.basename(target))
        defines = {"DLL": dll, "GUIDE": guide, "VERSION": identity["version"], "PRODUCT": identity["product"],
                   "PUBLISHER": identity["company"], "COPYRIGHT": identity["copyright"], "OUTFILE": output}
        command = [makensis, "-V2", "-WX"] + [f"-D{key}={value}" for key, value in defines.items()] + [script]
        try:
            done = subprocess.run(command, capture_output=True, text=True)
        except OSError as error:
            raise PackageError(f"{makensis} cannot be run: {error.strerror}") from None
        if done.returncode != 0:
            raise PackageError(f"makensis failed ({done.returncode}):\n{done.stdout}{done.stderr}")
        os.chmod(output, 0o644)
        os.replace(output, target)
    return target


def main():
    parser = argparse.ArgumentParser(description="Pack the built plug-in for Windows users.")
    parser.add_argument("--dll", required=True)
    parser.add_argument("--guide", required=True)
    parser.add_argument("--html-guide", required=True)
    parser.add_argument("--date", required=True, type=int, help="the entries' date, seconds since 1970 (UTC)")
    parser.add_argument("--out", required=True)
    parser.add_argument("--installer", help="the installer script: also write the setup program")
    parser.add_argument("--makensis", default="makensis")
    args = parser.parse_args()
    try:
        target, entries, digest, identity = build_package(args.dll, args.guide, args.html_guide, args.out, args.date)
        setup = None
        if args.installer:
            setup = build_installer(args.dll, args.html_guide, identity, args.installer, args.makensis, args.out, args.date)
    except (OSError, PackageError) as error:
        print(f"package: {error}", file=sys.stderr)
        return 1
    print(f"{identity['product']} {identity['version']}: {os.path.abspath(target)}")
    width = max(len(entry_name) for entry_name, _ in entries)
    for entry_name, size in entries:
        print(f"    {entry_name:<{width}}  {size:>8} bytes")
    print(f"SHA-256 of {entries[0][0]}: {digest}")
    if setup:
        print(f"Setup program: {os.path.abspath(setup)} ({os.path.getsize(setup)} bytes)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
