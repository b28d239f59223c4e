#!/usr/bin/env python3
"""Writes the seed corpus of each fuzz harness: fuzz/corpus/NAME/SEED.

Each seed is written in the input format that the harness reads (see the
ReadCase of fuzz/NAME.cpp) and describes one world worth starting from: the
worked examples, each failure the host or the helper can answer, and the
edges of every range. Run it again after changing an input format:

    python3 fuzz/make_seeds.py
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


class Seed:
    """Bytes in the order a harness reads them, little-endian."""

    def __init__(self):
        self.data = bytearray()

    def u8(self, value):
        self.data += struct.pack("<B", value & 0xFF)
        return self

    def flag(self, value):
        return self.u8(1 if value else 0)

    def i16(self, value):
        self.data += struct.pack("<H", value & 0xFFFF)
        return self

    def i32(self, value):
        self.data += struct.pack("<I", value & 0xFFFFFFFF)
        return self

    def f64(self, value):
        self.data += struct.pack("<d", value)
        return self

    def raw(self, data):
        self.data += bytes(data)
        return self

    def sized(self, data):
        """A two-byte length, then the bytes."""
        self.i16(len(data))
        return self.raw(data)


def write(harness, name, seed):
    folder = os.path.join(HERE, "corpus", harness)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(bytes(seed.data))


INT16_MIN, INT16_MAX = -32768, 32767
INT32_MIN, INT32_MAX = -(2**31), 2**31 - 1
REG_NONE, REG_SZ, REG_BINARY, REG_DWORD = 0, 1, 3, 4
STORED_RECORD = bytes.fromhex("0300 0700 1e00 f6ff 0c00 0100 0100 00000000 0200 01000000 01000000 0500".replace(" ", ""))


def plain(size):
    return b"^font(EngraverFontSet)^size(%d)^efx(plain)\xbb" % size


def numbered(size):
    return b"^font(EngraverFontSet,8194)^size(%d)^efx(plain)\xbb" % size


# ------------------------------------------------------------------ settings_load

def settings(name, key=True, open_error=None, flag=None, record=None, flag_before=1, record_before=b"\xee" * 30,
             choices=None, placed=False, choices_placed=None):
    s = Seed().u8((1 if key else 0) | (2 if open_error is not None else 0))
    if open_error is not None:
        s.i32(open_error)

    def value(stored):
        if stored is None:
            s.flag(False).i32(REG_BINARY).sized(b"")
        else:
            s.flag(True).i32(stored[0]).sized(stored[1])

    value(flag)
    value(record)
    s.i16(flag_before).raw(record_before)
    value(choices)
    # The choices a placement was made with: None switched off, else the ticks of the shown ones.
    s.u8((1 if placed else 0) | (0 if choices_placed is None else 8 | (choices_placed << 1)))
    write("settings_load", name, s)


def settings_seeds():
    settings("no-key", key=False)
    settings("key-without-values")
    settings("both-stored", flag=(REG_BINARY, b"\x00\x00"), record=(REG_BINARY, STORED_RECORD))
    settings("short-values", flag=(REG_SZ, b"\x07"), record=(REG_SZ, STORED_RECORD[:29]), flag_before=0x3456)
    settings("long-values", flag=(REG_DWORD, b"\x00\x00\x00\x00"), record=(REG_BINARY, STORED_RECORD + b"\x00"))
    settings("empty-values", flag=(REG_NONE, b""), record=(0xFFFFFFFF, b""), flag_before=0x3456)
    settings("key-unreadable", open_error=5, flag=(REG_BINARY, b"\x00\x00"), record=(REG_BINARY, STORED_RECORD))
    settings("every-field-minus-one", flag=(REG_BINARY, b"\xff\xff"), record=(REG_BINARY, b"\xff" * 30))
    settings("choices-stored", choices=(REG_BINARY, b"\x07\x00\x00\x00"))
    settings("choices-ticked-but-hidden", choices=(REG_BINARY, b"\x03\x00\x00\x00"))
    settings("choices-of-another-type", choices=(REG_DWORD, b"\x05\x00\x00\x00"))
    settings("choices-short", choices=(REG_BINARY, b"\x07\x00"))
    settings("choices-unknown-bit", choices=(REG_BINARY, b"\x0c\x00\x00\x00"))
    settings("placed-with-both-choices", record=(REG_BINARY, STORED_RECORD), placed=True, choices_placed=3)
    settings("placed-switched-off-deletes-the-choices", choices=(REG_BINARY, b"\x06\x00\x00\x00"), placed=True)
    settings("placed-switched-off-keeps-a-value-not-understood", choices=(REG_BINARY, b"\x02\x00\x00\x00"),
             placed=True)
    settings("placed-switched-off-key-unreadable", open_error=5, choices=(REG_BINARY, b"\x05\x00\x00\x00"),
             placed=True)
    settings("placed-without-a-key", key=False, placed=True, choices_placed=1)


# ------------------------------------------------------------------ placement

def system(space_above=0, height=0, top_line_drop=0, last_line_rise=0, resize_percent=100, is_resized=0,
           last_staff=1, status=0, fills_on_failure=False, filler=0xA5):
    return dict(status=status, fills=fills_on_failure, filler=filler, space_above=space_above, height=height,
                top_line_drop=top_line_drop, last_line_rise=last_line_rise, resize_percent=resize_percent,
                is_resized=is_resized, last_staff=last_staff)


UPPER = system(100, 400, 5555, 120, last_staff=3)
LOWER = system(200, 3333, 80, 4444, last_staff=5)
MIDDLE = system(200, 300, 80, 100, last_staff=4)
THIRD = system(150, 300, 60, 7777)


def put_range(s, answer):
    status, first, last = answer
    s.i32(status).flag(first is not None).i16(first or 0).i16(last or 0)


def put_layout(s, layout):
    s.i32(layout["status"]).flag(layout["fills"]).u8(layout["filler"])
    for field in ("space_above", "height", "top_line_drop", "last_line_rise"):
        s.i32(layout[field])
    for field in ("resize_percent", "is_resized", "last_staff"):
        s.i16(layout[field])


def placement(name, first_page=1, last_page=1, h=0, v=0, size=14, method=0, origin=0, host_version=2000,
              cap=256, refused=(0, 1), default_range=(0, None, None), ranges=(), default_layout=None, layouts=(),
              enduction=100, enductions=()):
    s = Seed()
    for value in (first_page, last_page, h, v, size, method, origin):
        s.i16(value)
    s.i32(host_version).u8(cap - 1)
    tags = {None: 0, "block": 1, "layout": 2, "pageText": 3}
    s.u8(tags[refused[0]] if refused[0] in tags else refused[0]).u8(refused[1] - 1)
    put_range(s, default_range)
    s.u8(len(ranges))
    for page, answer in ranges:
        s.i16(page)
        put_range(s, answer)
    put_layout(s, default_layout or system(status=1))
    s.u8(len(layouts))
    for number, layout in layouts:
        s.i16(number)
        put_layout(s, layout)
    s.i32(enduction).u8(len(enductions))
    for number, percent in enductions:
        s.i16(number).i32(percent)
    write("placement", name, s)


def placement_seeds():
    two = [(1, UPPER), (2, LOWER)]
    placement("worked-example", ranges=[(1, (0, 1, 2))], layouts=two, enductions=[(1, 100)])
    placement("boundaries-v10", method=1, v=10, ranges=[(1, (0, 1, 2))], layouts=two)
    placement("three-systems", ranges=[(1, (0, 1, 3))], layouts=[(1, UPPER), (2, MIDDLE), (3, THIRD)])
    placement("lower-resized-host-2000", ranges=[(1, (0, 1, 2))],
              layouts=[(1, UPPER), (2, dict(LOWER, resize_percent=75, is_resized=1))])
    placement("lower-resized-host-2001", host_version=2001, ranges=[(1, (0, 1, 2))],
              layouts=[(1, UPPER), (2, dict(LOWER, resize_percent=75, is_resized=1))])
    placement("negative-pages-odd-origin", first_page=-3, last_page=-2, h=30, origin=2, default_range=(0, 1, 2),
              layouts=two)
    placement("upper-resized-staff-33", ranges=[(1, (0, 1, 2))],
              layouts=[(1, dict(UPPER, resize_percent=75, is_resized=1)), (2, LOWER)], enductions=[(1, 33)])
    placement("odd-pages-origin", first_page=1, last_page=4, h=30, origin=2, default_range=(0, 1, 2),
              default_layout=UPPER)
    placement("even-pages-origin-h-min", first_page=3, last_page=4, h=INT16_MIN, origin=3,
              ranges=[(3, (0, 1, 2)), (4, (0, 3, 4))], default_layout=LOWER)
    placement("range-fails-on-page-two", first_page=1, last_page=3, ranges=[(1, (0, 1, 2)), (2, (1, None, None))],
              layouts=two)
    placement("status-junk-high-bits", ranges=[(1, (0x5A5A0000, 1, 2))],
              layouts=[(1, dict(UPPER, status=0x00010000)), (2, dict(LOWER, status=0x5A5A0000))])
    placement("layout-fails-filled", ranges=[(1, (0, 1, 3))],
              layouts=[(1, UPPER), (2, LOWER), (3, dict(THIRD, status=7, fills_on_failure=True))])
    placement("empty-page-and-one-system", first_page=1, last_page=3,
              ranges=[(1, (0, 0, 0)), (2, (0, 4, 4)), (3, (0, None, None))], layouts=two)
    placement("whole-int16-range", first_page=INT16_MIN, last_page=INT16_MAX, default_range=(0, 0, 0),
              ranges=[(INT16_MAX, (0, INT16_MAX - 1, INT16_MAX)), (-1, (0, 1, 2)), (0, (0, 1, 2))],
              default_layout=UPPER)
    placement("first-after-last", first_page=5, last_page=4, default_range=(0, 1, 2), default_layout=UPPER)
    placement("system-range-wraps", default_range=(0, INT16_MIN, INT16_MAX), default_layout=UPPER, cap=3)
    placement("refused-layout", first_page=1, last_page=2, default_range=(0, 1, 3), default_layout=UPPER,
              refused=("layout", 3))
    placement("refused-block", default_range=(0, 1, 4), default_layout=UPPER, refused=("block", 2))
    placement("refused-page-text", default_range=(0, 1, 4), default_layout=UPPER, refused=("pageText", 1))
    placement("huge-geometry", method=0, v=-1000, host_version=INT32_MIN, default_range=(0, 1, 3),
              default_layout=system(INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT16_MAX, 1, INT16_MIN),
              enduction=INT32_MIN)
    placement("staff-percent-limits", default_range=(0, 1, 4), default_layout=UPPER,
              enductions=[(1, 341), (2, -341), (3, INT16_MAX)])
    placement("space-above-low16", method=1, default_range=(0, 1, 3),
              layouts=[(1, UPPER), (2, dict(LOWER, space_above=65736)), (3, dict(LOWER, space_above=32768))])
    placement("rise-product-wraps", default_range=(0, 1, 2),
              layouts=[(1, dict(UPPER, resize_percent=32767, is_resized=1, last_line_rise=-100000)), (2, LOWER)])


# ------------------------------------------------------------------ removal

SIZES = [8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48]


def put_size(s, size):
    if size in SIZES:
        s.u8(SIZES.index(size))
    else:
        s.u8(0xFF).i16(size)


def removal(name, from_page, to_page, size=14, unsigned_keys=False, blocks=(), layouts=(), page_texts=(),
            failures=()):
    """blocks: (number, text form, terminated, report); layouts: ((number, sub), block or raw bytes);
    page_texts: ((page, sub), layout or raw bytes); failures: (service index, nth call)."""
    s = Seed().i16(from_page).i16(to_page)
    put_size(s, size)
    s.flag(unsigned_keys).u8(len(blocks))
    for number, form, terminated, report in blocks:
        s.i16(number)
        flags = 0 if terminated else 0x08
        if report == "fails":
            flags |= 0x10
        elif report is not None:
            flags |= 0x20
        kind, value = form
        if kind == "plain":
            s.u8(0 | flags)
            put_size(s, value)
        elif kind == "numbered":
            s.u8(1 | flags)
            put_size(s, value)
        else:
            s.u8(2 | flags).sized(value)
        if report not in (None, "fails"):
            s.u8(3).i32(report)
    s.u8(len(layouts))
    for (number, sub), content in layouts:
        s.i16(number).i16(sub)
        if isinstance(content, bytes):
            s.u8(1).u8(0xFF).i16(0).sized(content)
        else:
            s.u8(0).u8(0xFF).i16(content)
    s.u8(len(page_texts))
    for (page, sub), content in page_texts:
        if isinstance(content, bytes):
            s.u8(3).i16(page).i16(sub).u8(0xFF).i16(0).sized(content)
        else:
            s.u8(2).i16(page).i16(sub).u8(0xFF).i16(content)
    s.u8(len(failures))
    for service, nth in failures:
        s.u8(service).i16(nth - 1)
    write("removal", name, s)


def removal_seeds():
    removal("one-divider-on-page-three", 1, 5, blocks=[(1, ("plain", 14), True, None)], layouts=[((1, 0), 1)],
            page_texts=[((3, 0), 1)])
    removal("sizes-forms-and-near-misses", 2, 4,
            blocks=[(1, ("plain", 14), True, None), (2, ("numbered", 14), True, None), (3, ("plain", 12), True, None),
                    (4, ("raw", plain(14) + b"x"), True, None), (5, ("raw", plain(14).upper()), True, None),
                    (6, ("raw", plain(14)[:-1]), True, None)],
            layouts=[((n, 0), n) for n in range(1, 7)],
            page_texts=[((p, n), n) for n in range(1, 7) for p in (1, 2, 3, 4, 5)])
    removal("reported-sizes", 1, 5,
            blocks=[(1, ("plain", 14), True, 0), (2, ("plain", 14), True, len(plain(14))),
                    (3, ("raw", plain(14) + b"tail"), False, len(plain(14))), (4, ("plain", 14), False, 1000),
                    (5, ("plain", 14), True, -1), (6, ("plain", 14), True, None)],
            layouts=[((n, 0), n) for n in range(1, 7)], page_texts=[((2, n), n) for n in range(1, 7)])
    removal("size-query-fails", 1, 5,
            blocks=[(1, ("plain", 14), True, None), (2, ("plain", 14), True, "fails"), (3, ("plain", 14), True, None)],
            layouts=[((n, 0), n) for n in range(1, 4)], page_texts=[((2, n), n) for n in range(1, 4)])
    removal("largest-reported-size", 1, 5,
            blocks=[(1, ("plain", 14), True, INT32_MAX - 1), (2, ("plain", 14), True, INT32_MAX)],
            layouts=[((1, 0), 1), ((2, 0), 2)], page_texts=[((2, 1), 1), ((2, 2), 2)])
    removal("unsigned-pages", INT16_MIN, INT16_MAX, unsigned_keys=True,
            blocks=[(1, ("plain", 14), True, None), (-5, ("plain", 14), True, None)],
            layouts=[((1, 0), 1), ((-3, 0), -5)],
            page_texts=[((3, 0), 1), ((INT16_MAX, 0), 1), ((INT16_MIN, 0), 1), ((-1, 0), -3), ((0, 4), 1)])
    removal("signed-pages-never-reach-zero", -5, 5,
            blocks=[(1, ("plain", 14), True, None)], layouts=[((1, 0), 1)],
            page_texts=[((0, 0), 1), ((0, 5), 1), ((-1, 0), 1), ((1, 0), 1), ((1, 1), 1)])
    removal("page-text-reached-twice", 1, 5,
            blocks=[(1, ("plain", 14), True, None), (2, ("numbered", 14), True, None)],
            layouts=[((5, 0), 1), ((5, 1), 1), ((6, 0), 1), ((5, 2), 2)],
            page_texts=[((3, 0), 5), ((1, 0), 6), ((2, 0), 5)])
    removal("short-and-long-records", 1, 5,
            blocks=[(1, ("plain", 14), True, None)],
            layouts=[((1, 0), b"\x01"), ((2, 0), b""), ((3, 0), b"\x01\x00" + b"\xff" * 60)],
            page_texts=[((1, 0), b"\x03"), ((2, 0), b""), ((3, 0), b"\x01\x00\x07"), ((4, 0), b"\x03\x00" + b"\xaa" * 40)])
    removal("host-fails-calls", 1, 5,
            blocks=[(1, ("plain", 14), True, None), (2, ("plain", 14), True, None)],
            layouts=[((1, 0), 1), ((2, 0), 2)], page_texts=[((2, 0), 1), ((3, 0), 2), ((4, 0), 1)],
            failures=[(1, 3), (2, 1), (0, 2)])
    removal("first-after-last", 5, 1, blocks=[(1, ("plain", 14), True, None)], layouts=[((1, 0), 1)],
            page_texts=[((3, 0), 1)])
    removal("any-size", 1, INT16_MAX, size=INT16_MIN,
            blocks=[(1, ("plain", INT16_MIN), True, None), (2, ("numbered", INT16_MIN), False, None)],
            layouts=[((1, 0), 1), ((2, 0), 2)], page_texts=[((1, 0), 1), ((INT16_MAX, 0), 2)])


# ------------------------------------------------------------------ options_dialog

IDYES, IDNO = 6, 7
NOT_WRITTEN = None


def command(kind, selected_pages=0, first=0, last=0, origin=1, staff_lines=1, all_pages=1, auto_v=0,
            all_pages_radio=1, h=(1, 0.0), v=(1, 0.0), selection=5, box=IDYES, notifier=124, delta_pos=True,
            delta=0):
    kinds = {"ok": 0, "remove": 1, "cancel": 2, "notify": 3, "font": 4, "all-pages": 5, "selected-pages": 6,
             "auto-v": 7, "replace-box": 8, "both-margins-box": 9, "more-choices": 10, "system-command": 11}
    s = Seed().u8(kinds[kind] | 0x80 | 0x40)
    for answer in (selected_pages, first, last, origin, staff_lines, all_pages, auto_v, all_pages_radio):
        s.i32(answer)
    for measurement in (h, v):
        result, value = measurement
        s.i32(result).flag(value is not NOT_WRITTEN).f64(0.0 if value is NOT_WRITTEN else value)
    s.i32(selection)
    if box == IDYES:
        s.flag(True)
    else:
        s.flag(False).i32(box)
    if notifier in (124, 125, 126):
        s.u8((124, 125, 126).index(notifier))
    else:
        s.u8(3).i32(notifier)
    if delta_pos:
        s.flag(True)
    else:
        s.flag(False).i32(0xFFFFFD2E + 1)
    s.i32(delta)
    return bytes(s.data)


def options(name, commands, pages=5, unit=1, record=STORED_RECORD, opening=(1, 0), choices=0):
    s = Seed().u8(0xFF if pages == 999 else pages).i16(unit).raw(record)
    s.i32(opening[0]).i32(opening[1]).u8(len(commands) - 1)
    for c in commands:
        s.raw(c)
    s.i32(choices)
    write("options_dialog", name, s)


def options_seeds():
    options("ok-all-pages", [command("ok", h=(1, 12.7), v=(1, -1000.9), origin=3, staff_lines=0, auto_v=2)])
    options("ok-selected-pages", [command("ok", selected_pages=1, first=3, last=2),
                                  command("ok", selected_pages=1, first=1, last=6),
                                  command("ok", selected_pages=1, first=2, last=4, selection=13)])
    options("ok-page-limits", [command("ok", selected_pages=1, first=INT16_MIN, last=INT16_MAX),
                               command("ok", selected_pages=1, first=0x10001, last=0x10005),
                               command("ok", selected_pages=-1, first=1, last=5)], pages=999)
    options("ok-adjustments", [command("ok", h=(1, math.nan)), command("ok", h=(1, math.inf)),
                               command("ok", v=(1, -math.inf)), command("ok", h=(1, 1e300)),
                               command("ok", v=(1, 1000.9999)), command("ok", h=(0, NOT_WRITTEN), v=(0, NOT_WRITTEN))])
    options("ok-near-int32", [command("ok", h=(1, 2147483648.0)), command("ok", h=(1, -2147483649.0)),
                              command("ok", h=(1, 5e-324), v=(1, -1001.0)), command("ok", v=(1, -1000.5))], unit=2)
    options("remove-yes-no", [command("remove", box=IDNO), command("remove", selection=0),
                              command("remove", selection=5)])
    options("remove-selected-pages", [command("remove", selected_pages=1, first=2, last=3, selection=5)])
    options("remove-list-beyond", [command("remove", selection=INT32_MIN), command("remove", selection=15)],
            pages=999)
    options("steps", [command("notify", notifier=124, h=(1, 999.5), delta=-1),
                      command("notify", notifier=125, v=(1, math.nan), delta=1),
                      command("notify", notifier=124, h=(1, 1e300), delta=INT32_MIN),
                      command("notify", notifier=126, origin=INT32_MIN, delta=INT32_MIN),
                      command("notify", notifier=126, origin=2, delta=-1),
                      command("notify", notifier=7, delta_pos=False)])
    options("font-change-auto-v", [command("font", auto_v=1, selection=14), command("font", auto_v=0),
                                   command("font", auto_v=-1, selection=-7), command("cancel")])
    options("no-pages", [command("ok"), command("remove")], pages=0, unit=INT16_MIN,
            record=b"\xff" * 30)
    options("range-and-auto-v-clicks", [command("selected-pages", all_pages_radio=0),
                                        command("all-pages", all_pages_radio=2, auto_v=-1),
                                        command("auto-v", auto_v=0), command("auto-v", auto_v=INT32_MIN, selection=13),
                                        command("ok", selected_pages=1, first=2, last=3)])
    options("choices-hidden-clicks-refused-ok", [command("replace-box"), command("both-margins-box"), command("ok")])
    options("choices-shown-ticked-and-kept", [command("more-choices", delta=0x0B), command("replace-box"),
                                              command("both-margins-box"), command("ok")])
    options("choices-stored-then-cancel", [command("both-margins-box"), command("cancel")], choices=7)
    options("choices-refused-ok-then-remove", [command("replace-box"), command("ok", h=(1, 5000.0)),
                                               command("remove", selection=5)], choices=6)
    options("choices-hidden-from-a-box", [command("replace-box"), command("more-choices"), command("ok")],
            choices=5)
    options("choices-other-system-commands", [command("system-command", notifier=0xF100),
                                              command("system-command", notifier=0x0121),
                                              command("system-command", notifier=0x1120), command("cancel")])
    options("choices-unknown-bits-ok", [command("ok")], choices=0xFFFFFFFC | 1)
    options("choices-unknown-bits-shown-ok", [command("ok")], choices=0xFFFFFFF8 | 4 | 2)


# ------------------------------------------------------------------ menu_search

MENU_TEXT = b"Kelmoor &Stavenor [v 1.07]..."


def item(text=None, ident=0, submenu=None, from_menu_text=None):
    return dict(text=text, ident=ident, submenu=submenu, from_menu_text=from_menu_text)


def put_items(s, items):
    s.u8(len(items))
    for it in items:
        flags = (1 if it["text"] is not None or it["from_menu_text"] is not None else 0)
        flags |= 2 if it["submenu"] is not None else 0
        flags |= 4 if it["from_menu_text"] is not None else 0
        s.u8(flags)
        if flags & 1:
            if flags & 4:
                s.u8(it["from_menu_text"])
            text = it["text"] or b""
            s.u8(len(text)).raw(text)
        s.i32(it["ident"])
        if it["submenu"] is not None:
            put_items(s, it["submenu"])


def menu(name, items, publisher=True, menu_bar=True, text=None, version=1234):
    flags = (1 if publisher else 0) | (0 if menu_bar else 2) | (4 if text is not None else 0)
    s = Seed().u8(flags)
    if text is not None:
        s.u8(len(text)).raw(text)
    s.i32(version)
    put_items(s, items)
    write("menu_search", name, s)


def host_menu_bar(first_text=b"&File", command_menu=None):
    names = [b"&Edit", b"&Utilities", b"&View", b"&Options", b"Plug-&ins", b"&Window"]
    bar = [item(first_text, 0, submenu=[item(b"&New", 100)])]
    for i, n in enumerate(names):
        bar.append(item(n, 0, submenu=[item(b"Entry %d" % i, 200 + i)]))
    position = 5 if first_text else 6
    bar[position] = item(b"Plug-&ins", 0, submenu=command_menu)
    return bar


def menu_seeds():
    nested = [item(b"Other plug-in...", 301),
              item(b"Kelmoor", 0, submenu=[item(b"Kelmoor &Stavenor [v 1.0", 302),
                                           item(None, 303, from_menu_text=29), item(b"After", 304)]),
              item(MENU_TEXT, 305)]
    menu("publisher-nested", host_menu_bar(command_menu=nested))
    menu("publisher-after-icon", host_menu_bar(first_text=None, command_menu=[item(MENU_TEXT + b"x", 0x77)]),
         version=-5)
    menu("publisher-not-found", host_menu_bar(command_menu=[item(MENU_TEXT.lower(), 1)]), version=INT32_MIN)
    menu("publisher-no-menu-bar", [], menu_bar=False)
    menu("publisher-empty-first-text", host_menu_bar(first_text=b"", command_menu=[item(MENU_TEXT, 9)]))
    menu("search-submenu-item-matches", [item(MENU_TEXT, 5, submenu=[item(b"inner", 6)])], publisher=False)
    menu("search-no-text-skips-submenu", [item(None, 1, submenu=[item(MENU_TEXT, 2)]), item(b"", 3),
                                         item(MENU_TEXT + b"\x00junk", 4)], publisher=False)
    menu("search-long-texts", [item(b"x" * 98 + MENU_TEXT, 7), item(b"y" * 70 + MENU_TEXT, 8),
                               item(MENU_TEXT + b"z" * 200, 9)], publisher=False)
    menu("search-any-text", [item(b"Open", 1), item(b"", 2), item(b"\x00", 3)], publisher=False, text=b"")
    menu("search-deep", [item(b"a", 0, submenu=[item(b"b", 0, submenu=[item(b"c", 0, submenu=[
        item(None, 0, from_menu_text=29, submenu=[])])])]), item(MENU_TEXT, 11)], publisher=False)


if __name__ == "__main__":
    settings_seeds()
    placement_seeds()
    removal_seeds()
    options_seeds()
    menu_seeds()
