"""Reads the resources of a 32- or 64-bit PE file: the resource directory, and
the version resource (VS_VERSIONINFO) decoded into its fixed part and its
strings.

Used by the checks of the built plug-in and by the packaging, which names
the package after the version the plug-in carries.
"""
import struct

RT_DIALOG = 5
RT_VERSION = 16

VS_FIXEDFILEINFO_SIGNATURE = 0xFEEF04BD
# The thirteen DWORDs of VS_FIXEDFILEINFO, in order.
FIXED_FIELDS = ("signature", "struc_version", "file_version_ms", "file_version_ls", "product_version_ms",
                "product_version_ls", "file_flags_mask", "file_flags", "file_os", "file_type", "file_subtype",
                "file_date_ms", "file_date_ls")


class Image:
    """A PE file: its bytes and its sections, to read by virtual address."""

    def __init__(self, data):
        self.data = data
        if len(data) < 0x40 or data[:2] != b"MZ":
            raise ValueError("not a PE file")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + (96 if magic == 0x10B else 112)
        self.resource_rva, self.resource_size = struct.unpack_from("<II", data, directories + 2 * 8)
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            size, rva, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            self.sections.append((rva, max(size, raw_size), raw))

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f"address 0x{rva:x} is in no section")


def directory_entries(image, base, offset):
    """(id or name, is_directory, offset from the resource base) of one directory."""
    at = image.offset(base + offset)
    named, numbered = struct.unpack_from("<HH", image.data, at + 12)
    entries = []
    for i in range(named + numbered):
        name, target = struct.unpack_from("<II", image.data, at + 16 + 8 * i)
        key = name if not name & 0x80000000 else f"name@{name & 0x7FFFFFFF:x}"
        entries.append((key, bool(target & 0x80000000), target & 0x7FFFFFFF))
    return entries


def resource_types(image):
    """The type of every resource the image carries (ids, or names as name@offset)."""
    if image.resource_rva == 0:
        return []
    return [type_id for type_id, _, _ in directory_entries(image, image.resource_rva, 0)]


def resources(image, resource_type):
    """[(id, language, bytes)] of every resource of one type."""
    base = image.resource_rva
    found = []
    if base == 0:
        return found
    for type_id, is_dir, offset in directory_entries(image, base, 0):
        if type_id != resource_type or not is_dir:
            continue
        for name, _, name_offset in directory_entries(image, base, offset):
            for language, _, leaf in directory_entries(image, base, name_offset):
                data_rva, size = struct.unpack_from("<II", image.data, image.offset(base + leaf))
                at = image.offset(data_rva)
                found.append((name, language, image.data[at:at + size]))
    return found


def read_block(data, at, end):
    """One block of a version resource: (key, type, value bytes, value length
    as stored, children, the offset after it). Every block is

        WORD wLength; WORD wValueLength; WORD wType; WCHAR szKey[]; padding to
        4 bytes; value; padding to 4 bytes; child blocks

    and wValueLength counts bytes for binary values (wType 0) and characters,
    the terminating NUL included, for text (wType 1)."""
    if at + 6 > end:
        raise ValueError(f"block at 0x{at:x} runs past its parent's end 0x{end:x}")
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    block_end = at + length
    if length < 6 or block_end > end:
        raise ValueError(f"block at 0x{at:x} of length {length} runs past its parent's end 0x{end:x}")
    key_at = at + 6
    key_end = key_at
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
        if key_end + 2 > block_end:
            raise ValueError(f"block at 0x{at:x}: its key has no end")
    key = data[key_at:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if kind == 1 else value_length
    if value_at + value_size > block_end:
        raise ValueError(f"block {key!r}: a value of {value_size} bytes runs past its end")
    value = data[value_at:value_at + value_size]
    children = []
    child_at = (value_at + value_size + 3) & ~3
    while child_at < block_end:
        child = read_block(data, child_at, block_end)
        children.append(child)
        child_at = (child["end"] + 3) & ~3
    return {"key": key, "type": kind, "value": value, "value_length": value_length, "children": children,
            "end": block_end}


def text_value(block):
    """The text of a string block, up to its terminating NUL; None if it has none."""
    value = block["value"]
    for i in range(0, len(value) - 1, 2):
        if value[i:i + 2] == b"\0\0":
            return value[:i].decode("utf-16-le")
    return None


def decode_version_info(data):
    """A VS_VERSIONINFO resource decoded:

        {"key": the root's key, "fixed": {field: value} of VS_FIXEDFILEINFO or None,
         "string_tables": {"040904B0": {name: text}}, "translations": [(language, code page)],
         "other_blocks": [keys of unknown blocks]}
    """
    root = read_block(data, 0, len(data))
    fixed = None
    if len(root["value"]) == 4 * len(FIXED_FIELDS):
        fixed = dict(zip(FIXED_FIELDS, struct.unpack("<13I", root["value"])))
    string_tables, translations, other = {}, [], []
    for child in root["children"]:
        if child["key"] == "StringFileInfo":
            for table in child["children"]:
                string_tables[table["key"]] = {entry["key"]: text_value(entry) for entry in table["children"]}
        elif child["key"] == "VarFileInfo":
            for var in child["children"]:
                if var["key"] == "Translation":
                    value = var["value"]
                    translations += [struct.unpack_from("<HH", value, i) for i in range(0, len(value) - 3, 4)]
                else:
                    other.append(f"VarFileInfo/{var['key']}")
        else:
            other.append(child["key"])
    return {"key": root["key"], "fixed": fixed, "string_tables": string_tables, "translations": translations,
            "other_blocks": other}


def version_info(path):
    """The decoded version resource of the PE file at path; ValueError if it
    has not exactly one."""
    with open(path, "rb") as f:
        image = Image(f.read())
    found = resources(image, RT_VERSION)
    if len(found) != 1:
        raise ValueError(f"{path}: {len(found)} version resources, expected 1")
    return decode_version_info(found[0][2])


def split_version(ms, ls):
    """The four numbers of a version held in two DWORDs."""
    return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
