#!/usr/bin/env python3
"""Writes the export definitions of the Wine test helper "Tamber2000.fxt".

The helper exports the 85 entry names the test worlds know (read from the
model's list, so they are written down once). The seven entries the module calls map to their implementations,
every other name to a stub of its slot that records the call as a breach.
With --stdcall the symbols carry the Windows API decoration (@ and the
argument bytes), as the linker names them for that calling convention.
"""
import argparse
import re
import sys

# The entries the module calls, with the bytes of their arguments.
CALLED = {
    "pTAMBER_InitByFinale": ("HelperInitByFinale", 0),
    "pTAMBER_Version": ("HelperVersion", 4),
    "pTAMBER_HandShake": ("HelperHandShake", 8),
    "pFTX_FinaleVersion": ("HelperFinaleVersion", 0),
    "pFTX_GetLayoutInfo": ("HelperGetLayoutInfo", 12),
    "pFTX_SystemRangeOnPage": ("HelperSystemRangeOnPage", 12),
    "pFTX_GetStaffEnduction": ("HelperGetStaffEnduction", 8),
}


def entry_names(source):
    text = open(source, encoding="utf-8").read()
    body = re.search(r"kEntryNames\[kEntryCount\]\s*=\s*\{(.*?)\};", text, re.S)
    if not body:
        sys.exit(f"{source}: no kEntryNames list")
    names = re.findall(r'"([A-Za-z0-9_]+)"', body.group(1))
    if len(names) != 85:
        sys.exit(f"{source}: {len(names)} entry names, not 85")
    return names


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--stdcall", action="store_true")
    parser.add_argument("names_source")
    parser.add_argument("output")
    args = parser.parse_args()

    def symbol(name, argument_bytes):
        return f"{name}@{argument_bytes}" if args.stdcall else name

    lines = ['LIBRARY "Tamber2000.fxt"', "EXPORTS"]
    for slot, name in enumerate(entry_names(args.names_source)):
        implementation, argument_bytes = CALLED.get(name, (f"UnusedSlot{slot}", 0))
        lines.append(f"    {name} = {symbol(implementation, argument_bytes)}")
    with open(args.output, "w", encoding="ascii") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
