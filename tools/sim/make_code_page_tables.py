#!/usr/bin/env python3
"""Writes sim/code_page_tables.cpp, the simulation's ANSI code pages, from
Wine's own tables of them (the c_NNNN.nls files Debian's wine package
installs), so that the simulated A functions convert text as Wine's do:

    make_code_page_tables.py [--nls FOLDER] OUTPUT

For each single-byte code page: the character each byte from 0x80 up
stands for, and the characters outside the page that Wine writes as one of
its bytes all the same (best fit, such as U+0131 as "i" under 1252). Every
other character outside the page becomes "?".
"""
import argparse
import os
import struct

CODE_PAGES = (1252, 1251)
HEADER_WORDS = 13  # size, code page, largest character, default characters, lead bytes


def read_table(folder, code_page):
    with open(os.path.join(folder, f"c_{code_page}.nls"), "rb") as file:
        data = file.read()
    header = struct.unpack_from(f"<{HEADER_WORDS}H", data, 0)
    if header[0] != HEADER_WORDS or header[1] != code_page or header[2] != 1:
        raise SystemExit(f"c_{code_page}.nls is not a single-byte code page table")
    default = header[3]
    offset = HEADER_WORDS * 2
    to_wide_words = struct.unpack_from("<H", data, offset)[0]
    to_wide = struct.unpack_from("<256H", data, offset + 2)
    # The table from UTF-16 follows the one to it and a word of its own.
    start = offset + to_wide_words * 2 + 2
    from_wide = data[start:start + 65536]
    if len(from_wide) != 65536:
        raise SystemExit(f"c_{code_page}.nls ends early")
    if any(to_wide[byte] != byte for byte in range(0x80)):
        raise SystemExit(f"code page {code_page} does not keep ASCII")
    best_fit = [(unit, from_wide[unit]) for unit in range(0x80, 65536)
                if from_wide[unit] != default and to_wide[from_wide[unit]] != unit]
    return to_wide[0x80:], best_fit


def rows(items, per_line):
    lines = []
    for i in range(0, len(items), per_line):
        lines.append("    " + " ".join(items[i:i + per_line]))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--nls", default="/usr/share/wine/nls")
    parser.add_argument("output")
    args = parser.parse_args()
    parts = ["// The ANSI code pages the simulation knows, as Wine's tables give them.",
             "// Made by tools/sim/make_code_page_tables.py from Wine's c_NNNN.nls; do not",
             "// edit by hand.",
             '#include <iterator>', "", '#include "sim/code_pages.h"', "", "namespace sim::detail {", "", "namespace {", "", "// clang-format off", ""]
    entries = []
    for code_page in CODE_PAGES:
        upper, best_fit = read_table(args.nls, code_page)
        parts.append(f"// Bytes 0x80 to 0xFF of code page {code_page}.")
        parts.append(f"constexpr char16_t kUpper{code_page}[128] = {{")
        parts.append(rows([f"0x{unit:04X}," for unit in upper], 8))
        parts.append("};")
        parts.append("")
        parts.append(f"// Characters outside code page {code_page} written as one of its bytes.")
        parts.append(f"constexpr BestFit kBestFit{code_page}[{len(best_fit)}] = {{")
        parts.append(rows([f"{{0x{unit:04X}, 0x{byte:02X}}}," for unit, byte in best_fit], 5))
        parts.append("};")
        parts.append("")
        entries.append(f"    {{{code_page}, kUpper{code_page}, kBestFit{code_page}, std::size(kBestFit{code_page})}},")
    parts.append("// clang-format on")
    parts.append("")
    parts.append("}  // namespace")
    parts.append("")
    parts.append("const CodePageTable kCodePageTables[kCodePageCount] = {")
    parts.extend(entries)
    parts.append("};")
    parts.append("")
    parts.append("}  // namespace sim::detail")
    with open(args.output, "w", encoding="utf-8") as file:
        file.write("\n".join(parts) + "\n")


if __name__ == "__main__":
    main()
