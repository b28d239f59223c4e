#!/usr/bin/env python3
"""Checks that the page drawings show what the records say.

usage: render_check.py PATH/TO/stavenor-scenario

A small hand-made scenario and result are drawn and every divider mark read
back from the picture is compared with figures worked out by hand: its page,
key, anchor point, size, flags and whether it is new, kept or removed. Then
the bundled sample runs a story of three runs on the native runner and each
run's marks are compared with the page text records the run left.
"""
import base64
import json
import os
import subprocess
import sys
import tempfile
from html.parser import HTMLParser

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RENDERER = os.path.join(ROOT, "tools", "demo", "render_pages.py")
SAMPLE = os.path.join(ROOT, "samples", "chamber-score.json")
STORY = os.path.join(ROOT, "demo", "story.json")
sys.path.insert(0, os.path.dirname(RENDERER))
import render_pages  # noqa: E402

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


class Picture(HTMLParser):
    """The marks, pages, systems, steps and embedded pictures of a rendered page."""

    def __init__(self):
        super().__init__()
        self.run = None
        self.page = None
        self.mark = None
        self.step = None
        self.marks = []  # dicts of attributes, with the run, the page drawn on and its strokes
        self.pages = []  # (run, page, systems: [lines])
        self.steps = []  # (run, text, [img src])
        self.sources = []  # every src and href
        self.tags = []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        self.tags.append(tag)
        for name in ("src", "href"):
            if name in a:
                self.sources.append(a[name])
        classes = (a.get("class") or "").split()
        if tag == "section" and "data-run" in a:
            self.run = a["data-run"]
        elif tag == "svg" and "page" in classes:
            self.page = a["data-page"]
            self.pages.append((self.run, self.page, []))
        elif tag == "g" and "system" in classes:
            self.pages[-1][2].append(0)
        elif tag == "path" and "staves" in classes:
            self.pages[-1][2][-1] = a["d"].count("M")
        elif tag == "g" and ("divider" in classes or "pagetext" in classes):
            self.mark = dict(a, run=self.run, drawnOn=self.page, strokes=0, points=[], classes=set(classes))
            self.marks.append(self.mark)
        elif tag == "polygon" and "stroke" in classes and self.mark is not None:
            self.mark["strokes"] += 1
            self.mark["points"] += [tuple(float(n) for n in point.split(",")) for point in a["points"].split()]
        elif tag == "li" and "step" in classes:
            self.step = [self.run, "", []]
            self.steps.append(self.step)
        elif tag == "img" and self.step is not None:
            self.step[2].append(a.get("src", ""))

    def handle_endtag(self, tag):
        if tag == "g":
            self.mark = None
        elif tag == "svg":
            self.page = None
        elif tag == "li":
            self.step = None

    def handle_data(self, data):
        if self.step is not None:
            self.step[1] += data


def render(scenario, result, folder, screenshots=None):
    paths = {}
    for name, value in (("scenario", scenario), ("result", result)):
        paths[name] = os.path.join(folder, name + ".json")
        with open(paths[name], "w", encoding="utf-8") as file:
            json.dump(value, file)
    output = os.path.join(folder, "pages.html")
    command = [sys.executable, RENDERER, "--scenario", paths["scenario"], "--result", paths["result"],
               "--output", output]
    if screenshots:
        command += ["--screenshots", screenshots]
    run = subprocess.run(command, capture_output=True, text=True)
    if run.returncode != 0:
        raise SystemExit(f"render_pages.py failed ({run.returncode}): {run.stderr}")
    return read_picture(output)


def read_picture(path, reader=None):
    """A written page read back: the reader (a Picture by default) that read it, and its text."""
    with open(path, encoding="utf-8") as file:
        text = file.read()
    picture = reader or Picture()
    picture.feed(text)
    return picture, text


def marks_by_run(picture):
    """Marks of each run by (status, key); the legend's samples have no key."""
    runs = {}
    for mark in picture.marks:
        if "data-key" not in mark:
            continue
        status = next(s for s in ("added", "kept", "removed") if s in mark["classes"])
        runs.setdefault(mark["run"], {})[(status, mark["data-key"])] = mark
    return runs


def check_glyph(mark, where):
    """The strokes drawn are where the mark's attributes say: the left edge at the anchor from the
    left margin, the right edge from the right one, half an em high, their middle hanging 1.3 em
    below the anchor."""
    if not mark["points"]:
        return
    xs = [x for x, _ in mark["points"]]
    ys = [y for _, y in mark["points"]]
    x, y, em = int(mark["data-x"]), int(mark["data-y"]), int(mark["data-size"]) * 4
    edge = max(xs) if mark["data-flags"] == "20" else min(xs)
    drawn = (round(edge, 1), round((min(ys) + max(ys)) / 2, 1), round(max(ys) - min(ys), 1))
    expected = (x, round(y + 1.3 * em, 1), em / 2)
    check(drawn == expected, f"{where}: strokes drawn at edge, middle, height {drawn}, expected {expected}")


def self_contained(picture, text, where):
    check("<link" not in text and "@import" not in text, f"{where}: the page loads a style sheet")
    for source in picture.sources:
        check(source.startswith("data:") or source.startswith("#"), f"{where}: the page fetches {source}")


# ---------------------------------------------------------------- the hand-made fixture

GEOMETRY = {"width": 1000, "height": 1400, "left": 100, "right": 80, "top": 120, "bottom": 150}
TEXT = "^font(EngraverFontSet)^size({})^efx(plain)\u00bb"


def block(number, text):
    return {"number": number, "text": text, "size": len(text) + 1}


def layout(number, text_block):
    return {"number": number, "sub": 0, "textBlock": text_block, "hex": ""}


def page_text(page, sub, text_layout, h, v, flags):
    return {"page": page, "sub": sub, "textLayout": text_layout, "hOffset": h, "vPosition": v,
            "startPage": page, "endPage": page, "flags": flags, "hex": ""}


FIXTURE_SCENARIO = {
    "score": {"page": GEOMETRY, "pages": [
        {"systems": [{"spaceAbove": 40, "height": 300, "topLineDrop": 60, "lastLineRise": 150, "staves": 2},
                     {"spaceAbove": 200, "height": 300, "topLineDrop": 60, "lastLineRise": 150, "staves": 2}]},
        {"systems": []},
        {"systems": [{"spaceAbove": 100, "height": 200, "topLineDrop": 50, "lastLineRise": 150}]}]},
    "records": [
        {"type": "textBlock", "number": 1, "text": TEXT.format(18)},
        {"type": "textLayout", "number": 1, "sub": 0, "textBlock": 1},
        {"type": "pageText", "page": 1, "sub": 0, "textLayout": 1, "hOffset": 10, "vPosition": -300}],
    "invocations": [
        {"name": "first run", "ui": [{"dialog": 20128, "actions": [["click", 1]]}]},
        {"name": "second run", "ui": [{"dialog": 20128, "actions": [["click", 121]]}, {"messageBox": "yes"}]}],
}

RUN_1_BLOCKS = [block(1, TEXT.format(18)), block(2, TEXT.format(14)), block(3, TEXT.format(24)),
                block(4, "^font(EngraverFontSet,8194)^size(36)^efx(plain)\u00bb"),
                block(5, "^font(Times)^size(12)^efx(plain)Sonata"), block(6, TEXT.format(14)),
                block(7, TEXT.format(14))]
RUN_1_LAYOUTS = [layout(n, n) for n in range(1, 8)]
RUN_1_TEXTS = [
    page_text(1, 0, 1, 10, -300, 0),  # from the scenario, kept
    page_text(1, 1, 2, 0, -500, 0),
    page_text(1, 2, 99, 0, -700, 0),  # its layout is missing
    page_text(2, 0, 5, 0, -40, 0),  # not a divider
    page_text(2, 1, 6, 20, -100, 4),  # flags other than 0x14: from the left margin
    page_text(3, 0, 3, -30, -250, 20),
    page_text(3, 1, 4, 5, 40, 0),  # above the top margin
    page_text(4, 0, 7, 0, -100, 0),  # a page the score does not have
]
RUN_2_TEXTS = [
    page_text(1, 1, 2, 0, -520, 0),  # the same key, moved: the old one goes, the new one comes
    page_text(1, 2, 99, 0, -700, 0),
    page_text(2, 0, 5, 0, -40, 0),
    page_text(2, 1, 6, 20, -100, 4),
    page_text(3, 1, 4, 5, 40, 0),
    page_text(3, 2, 6, 0, -600, 20),
    page_text(4, 0, 7, 0, -100, 0),
]

FIXTURE_RESULT = {
    "invocations": [
        {"name": "first run", "result": 1,
         "ui": [{"dialog": 20128, "parent": "owner", "opened": {"103": {"text": "14", "enabled": True}},
                 "actions": [{"action": ["click", 1]}], "screenshot": "01-dialog-20128.png"}],
         "records": {"textBlocks": RUN_1_BLOCKS, "textLayouts": RUN_1_LAYOUTS, "pageTexts": RUN_1_TEXTS}},
        {"name": "second run", "result": 0,
         "ui": [{"dialog": 20128, "parent": "owner", "opened": {}, "actions": [{"action": ["click", 121]}],
                 "screenshot": "02-dialog-20128.png"},
                {"messageBox": {"text": "Remove them?", "caption": "Delete dividers?", "style": 36,
                                "owner": "dialog:20128"}, "screenshot": "03-message-box.png"},
                {"messageBox": {"text": "Something unforeseen", "caption": "Error", "style": 16,
                                "owner": "owner"}, "unscripted": True}],
         "records": {"textBlocks": RUN_1_BLOCKS, "textLayouts": RUN_1_LAYOUTS, "pageTexts": RUN_2_TEXTS}},
    ],
}

# (row, run, status, key, data-x, data-y, data-size, data-flags, kind): the anchor is
# x = left + hOffset, or width - right + hOffset for flags 0x14; y = top - vPosition.
FIXTURE_MARKS = [
    ("before the first run", "0", "kept", "1:0", 110, 420, "18", "0", "divider"),
    ("kept from the scenario", "1", "kept", "1:0", 110, 420, "18", "0", "divider"),
    ("left origin", "1", "added", "1:1", 100, 620, "14", "0", "divider"),
    ("broken chain", "1", "added", "1:2", 100, 820, "", "0", "divider unresolved"),
    ("not a divider", "1", "added", "2:0", 100, 160, "12", "0", "pagetext"),
    ("flags 4", "1", "added", "2:1", 120, 220, "14", "4", "divider"),
    ("right origin", "1", "added", "3:0", 890, 370, "24", "20", "divider"),
    ("numbered form, above the margin", "1", "added", "3:1", 105, 80, "36", "0", "divider"),
    ("moved: the old place", "2", "removed", "1:1", 100, 620, "14", "0", "divider"),
    ("moved: the new place", "2", "added", "1:1", 100, 640, "14", "0", "divider"),
    ("removed from the scenario", "2", "removed", "1:0", 110, 420, "18", "0", "divider"),
    ("removed, right origin", "2", "removed", "3:0", 890, 370, "24", "20", "divider"),
    ("kept, broken chain", "2", "kept", "1:2", 100, 820, "", "0", "divider unresolved"),
    ("kept, not a divider", "2", "kept", "2:0", 100, 160, "12", "0", "pagetext"),
    ("kept, flags 4", "2", "kept", "2:1", 120, 220, "14", "4", "divider"),
    ("kept, above the margin", "2", "kept", "3:1", 105, 80, "36", "0", "divider"),
    ("new, right origin at 0", "2", "added", "3:2", 920, 720, "14", "20", "divider"),
]


def tiny_png(seed):
    """A valid one-pixel PNG whose bytes differ by seed."""
    import struct
    import zlib

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    pixels = zlib.compress(bytes([0, seed, 255 - seed, 128]))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", pixels) + chunk(b"IEND", b""))


def check_fixture(folder):
    shots = os.path.join(folder, "shots")
    os.mkdir(shots)
    pngs = {name: tiny_png(seed) for seed, name in enumerate(("01-dialog-20128.png", "02-dialog-20128.png"))}
    for name, data in pngs.items():
        with open(os.path.join(shots, name), "wb") as file:
            file.write(data)
    picture, text = render(FIXTURE_SCENARIO, FIXTURE_RESULT, folder, shots)
    self_contained(picture, text, "fixture")
    runs = marks_by_run(picture)

    expected_keys = {}
    for row, run, status, key, x, y, size, flags, kind in FIXTURE_MARKS:
        expected_keys.setdefault(run, set()).add((status, key))
        mark = runs.get(run, {}).get((status, key))
        if mark is None:
            check(False, f"fixture, {row}: run {run} draws no {status} mark {key}")
            continue
        got = (int(mark["data-x"]), int(mark["data-y"]), mark["data-size"], mark["data-flags"])
        check(got == (x, y, size, flags), f"fixture, {row}: x, y, size, flags {got}, expected {(x, y, size, flags)}")
        check(mark["data-page"] == key.split(":")[0] == mark["drawnOn"],
              f"fixture, {row}: page {mark['data-page']} drawn on page {mark['drawnOn']}")
        check(set(kind.split()) <= mark["classes"], f"fixture, {row}: classes {sorted(mark['classes'])}, "
                                                    f"expected {kind}")
        strokes = 2 if kind == "divider" else 0
        check(mark["strokes"] == strokes, f"fixture, {row}: {mark['strokes']} strokes, expected {strokes}")
        check_glyph(mark, f"fixture, {row}")
    for run, keys in expected_keys.items():
        drawn = set(runs.get(run, {}))
        check(drawn == keys, f"fixture: run {run} draws {sorted(drawn - keys)} beyond the table and "
                             f"misses {sorted(keys - drawn)}")
    check(not any(mark.get("data-page") == "4" for mark in picture.marks), "fixture: a mark of page 4 is drawn")
    check("Page texts on pages the score does not have, not drawn: 4:0." in text,
          "fixture: the note on page 4's record is missing")

    # One drawing per page and run (the scenario's own dividers first), each
    # system with five lines a staff.
    drawn_pages = [(run, page, systems) for run, page, systems in picture.pages]
    expected_pages = [(run, page, systems) for run in ("0", "1", "2")
                      for page, systems in (("1", [10, 10]), ("2", []), ("3", [5]))]
    check(drawn_pages == expected_pages, f"fixture: pages and staff lines drawn {drawn_pages}, "
                                         f"expected {expected_pages}")

    # Each dialog's screenshot beside its own step; a missing one said so; answers shown.
    steps = [(run, " ".join(words.split()), sources) for run, words, sources in picture.steps]
    for index, (run, name) in enumerate((("1", "01-dialog-20128.png"), ("2", "02-dialog-20128.png"))):
        source = "data:image/png;base64," + base64.b64encode(pngs[name]).decode("ascii")
        beside = [s for r, words, s in steps if r == run and "The options dialog" in words]
        check(beside == [[source]], f"fixture: run {run}'s options dialog step does not show {name} alone")
    box = [words for run, words, _ in steps if "Delete dividers?" in words]
    check(len(box) == 1 and "The user answers Yes." in box[0] and "03-message-box.png is missing" in box[0],
          f"fixture: the scripted message box reads {box}")
    unforeseen = [words for run, words, _ in steps if "Something unforeseen" in words]
    check(len(unforeseen) == 1 and "Not foreseen by the story: answered OK." in unforeseen[0],
          f"fixture: the unscripted message box reads {unforeseen}")
    check("first run" in text and "second run" in text, "fixture: a run's name is missing")


# (row, system, host version, expected staves as (top line, height))
STAVES = [
    ("one staff", {"height": 400, "topLineDrop": 80, "lastLineRise": 120}, 2000, [(180, 96)]),
    ("three staves evenly spaced", {"height": 600, "topLineDrop": 80, "lastLineRise": 200, "staves": 3}, 2000,
     [(180, 96), (340, 96), (500, 96)]),
    ("smaller last staff", {"height": 600, "topLineDrop": 80, "lastLineRise": 200, "staves": 2,
                            "staffPercent": 75}, 2000, [(180, 96), (500, 72)]),
    ("resized, host 2000: the drop scaled", {"height": 500, "topLineDrop": 80, "lastLineRise": 200, "staves": 2,
                                             "isResized": 1, "resizePercent": 75}, 2000, [(160, 72), (450, 72)]),
    ("resized, host 2001: the drop as given", {"height": 500, "topLineDrop": 80, "lastLineRise": 200, "staves": 2,
                                               "isResized": 1, "resizePercent": 75}, 2001, [(180, 72), (450, 72)]),
    ("percentage without isResized", {"height": 500, "topLineDrop": 80, "lastLineRise": 200, "staves": 2,
                                      "resizePercent": 75}, 2000, [(180, 96), (400, 96)]),
]


def check_staves():
    """The staves drawn for a system whose top edge is at 100: where the plug-in reads its lines."""
    for row, system, host, expected in STAVES:
        got = [(round(top, 3), round(height, 3)) for top, height in render_pages.staves_of(system, 100, host)]
        check(got == expected, f"staves, {row}: {got}, expected {expected}")


# ---------------------------------------------------------------- the bundled sample


def run_sample(binary, folder):
    with open(SAMPLE, encoding="utf-8") as file:
        scenario = json.load(file)
    with open(STORY, encoding="utf-8") as file:
        scenario.update(json.load(file))
    path = os.path.join(folder, "story.json")
    with open(path, "w", encoding="utf-8") as file:
        json.dump(scenario, file)
    run = subprocess.run([binary, "--document-after-each", path], capture_output=True, text=True)
    if run.returncode != 0:
        raise SystemExit(f"the sample's story did not run ({run.returncode}): {run.stderr}")
    return scenario, json.loads(run.stdout)


def expected_marks(records, page):
    """Each page text's anchor, size and flags, by key."""
    sizes = {}
    blocks = {b["number"]: b["text"] for b in records["textBlocks"]}
    for layout_record in records["textLayouts"]:
        text = blocks[layout_record["textBlock"]]
        sizes[layout_record["number"]] = text[text.index("^size(") + 6:text.index(")", text.index("^size("))]
    marks = {}
    for record in records["pageTexts"]:
        right = record["flags"] == 0x14
        x = (page["width"] - page["right"] if right else page["left"]) + record["hOffset"]
        marks[f"{record['page']}:{record['sub']}"] = (x, page["top"] - record["vPosition"],
                                                      sizes[record["textLayout"]], str(record["flags"]))
    return marks


# Dividers in each gap between two systems after each run of the story: size 14,
# then size 24 as well, then size 24 alone.
DIVIDERS_PER_GAP = {1: 1, 2: 2, 3: 1}


def check_sample(binary, folder):
    scenario, result = run_sample(binary, folder)
    page = scenario["score"]["page"]
    systems = [len(p["systems"]) for p in scenario["score"]["pages"]]
    picture, text = render(scenario, result, folder)
    self_contained(picture, text, "sample")
    runs = marks_by_run(picture)
    check(len(result["invocations"]) == 3 and all(i["result"] == 1 for i in result["invocations"]),
          "sample: the story's three runs did not all end normally")
    before = {}
    for index, invocation in enumerate(result["invocations"], 1):
        run = str(index)
        after = expected_marks(invocation["records"], page)
        drawn = runs.get(run, {})
        shown = {key: mark for (status, key), mark in drawn.items() if status != "removed"}
        gone = {key: mark for (status, key), mark in drawn.items() if status == "removed"}
        check(set(shown) == set(after), f"sample, run {run}: marks {sorted(shown)}, records {sorted(after)}")
        expected_gone = {key: value for key, value in before.items() if key not in after}
        check(set(gone) == set(expected_gone),
              f"sample, run {run}: removed marks {sorted(gone)}, expected {sorted(expected_gone)}")
        for key, mark in list(shown.items()) + list(gone.items()):
            want = after.get(key) if key in shown else expected_gone.get(key)
            if want is None:
                continue
            got = (int(mark["data-x"]), int(mark["data-y"]), mark["data-size"], mark["data-flags"])
            check(got == want, f"sample, run {run}, {key}: x, y, size, flags {got}, records say {want}")
            check(mark["drawnOn"] == key.split(":")[0] == mark["data-page"],
                  f"sample, run {run}, {key}: drawn on page {mark['drawnOn']}")
            check(mark["strokes"] == 2, f"sample, run {run}, {key}: {mark['strokes']} strokes")
            check_glyph(mark, f"sample, run {run}, {key}")
        for number, count in enumerate(systems, 1):
            on_page = [key for key in shown if key.split(":")[0] == str(number)]
            want = max(count - 1, 0) * DIVIDERS_PER_GAP[index]
            check(len(on_page) == want, f"sample, run {run}, page {number}: {len(on_page)} dividers, "
                                        f"expected {want}")
        before = after

    # The second run: size 24 a quarter inch in, from the right margin on odd pages.
    second = [(key, m) for (status, key), m in runs.get("2", {}).items() if status == "added"]
    odd = [m for key, m in second if int(key.split(":")[0]) % 2 == 1]
    even = [m for key, m in second if int(key.split(":")[0]) % 2 == 0]
    check(odd and even, "sample, run 2: no new dividers on both odd and even pages")
    right_edge = page["width"] - page["right"] - 72
    check(all(m["data-flags"] == "20" and int(m["data-x"]) == right_edge and m["data-size"] == "24" for m in odd),
          f"sample, run 2: odd pages' new dividers are not size 24 at x {right_edge} from the right margin")
    check(all(m["data-flags"] == "0" and int(m["data-x"]) == page["left"] + 72 and m["data-size"] == "24"
              for m in even), "sample, run 2: even pages' new dividers are not size 24 at the left margin + 72")

    # The third run removes the size-14 dividers: drawn faintly, and only they.
    third = runs.get("3", {})
    removed = [m for (status, key), m in third.items() if status == "removed"]
    check(len(removed) == 16 and all(m["data-size"] == "14" for m in removed),
          f"sample, run 3: {len(removed)} removed marks, sizes {sorted({m['data-size'] for m in removed})}")
    check(not any(status == "added" for status, key in third), "sample, run 3: a mark is drawn as new")

    # Every page in every run, with five lines a staff.
    staves = [[s.get("staves", 1) * 5 for s in p["systems"]] for p in scenario["score"]["pages"]]
    expected_pages = [(str(run), str(n), lines) for run in (1, 2, 3) for n, lines in enumerate(staves, 1)]
    check(picture.pages == expected_pages, "sample: the pages and staff lines drawn differ from the score")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory() as folder:
        check_staves()
        os.mkdir(os.path.join(folder, "fixture"))
        check_fixture(os.path.join(folder, "fixture"))
        os.mkdir(os.path.join(folder, "sample"))
        check_sample(sys.argv[1], os.path.join(folder, "sample"))
    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"render_check: {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
