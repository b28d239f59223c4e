#!/usr/bin/env python3
"""Runs the guide's story and checks the page it writes.

usage: guide_check.py --native RUNNER [--keep FOLDER]
       guide_check.py --native RUNNER --wine-host FINALE.EXE --helper HELPER.fxt [--keep FOLDER]

- Every drawing shows what the records of its run say: each divider mark's
  page, key, anchor, size and flags against the page text records of the
  run's result (or of the case's scenario, for a drawing before the first
  run), marked new, kept or removed against the run before (a page text
  made again at the same key, with another text layout, is a new one, the
  old one removed), its strokes where its anchor says; zoomed insets too,
  and the insets that compare cases against the records of each case.
- Every picture can show what it is drawn for (visibility.py): every
  divider a page's caption counts is drawn large enough to see, there or in
  a zoomed inset of the same run; dividers on top of one another carry a
  badge that counts them; the dividers an inset compares lie a few pixels
  apart at the scale it is drawn.
- The body speaks the engraver's words: none of PROGRAMMERS_WORDS outside
  the closing developer appendix, in its text or in its pictures' alternative
  texts and titles; every style rule is used.
- Every control of the options dialog, shown as it opens or not, and every
  item the plug-in adds to the dialog's system menu has its row, naming it,
  saying what it does and pointing at a chapter of the guide that exists;
  every size the story's steps pick by name is the size of the dividers
  that run placed.
- Every message of the plug-in appears in a step of a run, word for word.
- The page is self-contained: no script, nothing fetched.

With --wine-host the story runs on the real DLL under Wine as well: every
message box must have its picture and every dialog its picture or a link to
the dialog as it opens on a first run, every item of the system menu a
picture of the menu open, and every drawing must be the same as over the
simulation. --keep writes the guides into FOLDER (native.html,
wine.html) for the browser check.
"""
import argparse
import json
import os
import re
import shutil
import sys
import tempfile
from html import unescape

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tools", "demo"))
sys.path.insert(0, os.path.join(ROOT, "tools", "wine"))
sys.path.insert(0, os.path.join(ROOT, "tests"))
import render_check  # noqa: E402
import render_pages  # noqa: E402
import visibility  # noqa: E402
import wine_run  # noqa: E402
from checklist import Checklist  # noqa: E402

GUIDE = os.path.join(ROOT, "tools", "demo", "guide.py")
# Where the options dialog adds its items to its system menu.
SYSTEM_MENU_SOURCE = os.path.join(ROOT, "src", "dialogs", "options_extras.cpp")
STORY = os.path.join(ROOT, "demo", "guide.json")
SAMPLE = os.path.join(ROOT, "samples", "chamber-score.json")
APPENDIX = "developers"

# Every message box the plug-in shows: (caption, text), a %s or %d standing
# for what the run fills in.
MESSAGES = [
    ("Tamber Load Error", "The Tamber Plug-in (Tamber2000.fxt) could not be found.\n\nIf you don't have this file, "
                          "you should be able to\ndownload it from the same location as where you got\nthis plug-in."),
    ("Tamber Load Error", "A function in the Tamber plug-in was not found.\nThis is a internal design error (and "
                          "should 'never'\nhappen in a perfect world).\n\nTo correct this, please download a newer "
                          "version of\nthe Tamber (or the calling plug-in).\n\nThe missing function was: %s"),
    ("Tamber Load Error", "The Tamber plug-in is not placed in your Plug-in\nfolder for this version of Finale, which "
                          "means that\nit cannot be called correctly.\n\nPlease exit Finale, correct the problem and "
                          "restart."),
    ("Extracted Part", "Your music is marked as an extracted part. The Stavenor plug-in only supports scores. "
                       "Turn off special part extraction and try again."),
    ("Page Range Error", "Page range is non-valid"),
    ("Range Error", "Adjustment values must be between -1000 and 1000 EVPUs."),
    ("Delete dividers?", "This will erase all divider symbols with the specified font size within the selected page "
                         "range. Are you sure?"),
    ("Divider symbols deleted", "%d divider symbols erased."),
    ("No dividers found", "No divider symbols were found within the selected page range."),
    ("Error", "Staff system is not updated correctly."),
    ("Error", "Error creating divider symbols."),
]

# Words of the plug-in's insides that an engraver should not meet in the
# guide's body: whole words, any case.
PROGRAMMERS_WORDS = ["record", "records", "flag", "flags", "0x14", "hOffset", "vPosition", "em", "returned",
                     "return code", "resource", "template", "scenario", "invocation", "simulation", "Wine", "DLL",
                     "JSON", "handshake", "null", "int16", "entry point", "id", "ids", "struct",
                     "registry", "FinaleExtensionInvoke", "callback"]

check = Checklist()


class Guide(render_check.Picture):
    """The render check's reading of a page, with the controls table, each step's kind, the pictures
    with their marks and badges, and the body's words outside the developer appendix."""

    def __init__(self):
        super().__init__()
        self.controls = {}  # id, or a system menu item's name: [cells' text, link target]
        self.row = None
        self.ids = set()
        self.step_kinds = []
        self.shots = []  # the alternative texts of the screenshots in the steps
        self.pictures = []  # visibility.Drawing
        self.drawing = None
        self.figures = []  # the open figures' attributes
        self.sections = []  # whether each open section is a run's
        self.words = []  # (where, text) of the body, the appendix aside
        self.appendix = 0  # depth inside the appendix section
        self.badge = None
        self.badge_text = False
        self.caption = None
        self.style = ""
        self.in_style = False
        self.classes_used = set()

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        classes = (a.get("class") or "").split()
        self.classes_used.update(classes)
        if tag == "section":
            self.sections.append("data-run" in a)
            if self.appendix or a.get("id") == APPENDIX:
                self.appendix += 1
        super().handle_starttag(tag, attrs)
        if tag == "style":
            self.in_style = True
        if "id" in a:
            self.ids.add(a["id"])
        if not self.appendix:
            for name in ("alt", "title", "aria-label"):
                if name in a:
                    self.words.append((f"<{tag} {name}>", a[name]))
        if tag == "tr" and "data-control" in a:
            self.row = self.controls.setdefault(int(a["data-control"]), ["", None])
        elif tag == "tr" and "data-menu" in a:
            self.row = self.controls.setdefault(a["data-menu"], ["", None])
        elif tag == "a" and self.row is not None:
            self.row[1] = a.get("href")
        elif tag == "li" and "step" in classes:
            self.step_kinds.append(classes)
        elif tag == "img" and self.step is not None:
            self.shots.append(a.get("alt", ""))
        elif tag == "figure":
            self.figures.append(a)
        elif tag == "figcaption" and self.figures and "sheet" in (self.figures[-1].get("class") or ""):
            self.caption = ""
        elif tag == "svg" and ("page" in classes or "zoomed" in classes):
            figure = self.figures[-1] if self.figures else {}
            self.drawing = visibility.Drawing(
                run=self.run, kind="page" if "page" in classes else "inset", page=a.get("data-page") or
                figure.get("data-page"), width=float(a["width"]) if "width" in a else None, view=a["viewbox"],
                compare=figure.get("data-compare"))
            self.pictures.append(self.drawing)
        elif tag == "g" and ("divider" in classes or "pagetext" in classes) and self.drawing is not None:
            self.drawing.marks.append(self.mark)
        elif tag == "g" and "stack" in classes and self.drawing is not None:
            self.badge = {"keys": a.get("data-keys", "").split(), "count": a.get("data-count"), "text": ""}
            self.drawing.badges.append(self.badge)
        elif tag == "text" and self.badge is not None:
            self.badge_text = True

    def handle_endtag(self, tag):
        super().handle_endtag(tag)
        if tag == "tr":
            self.row = None
        elif tag == "section" and self.sections:
            if self.sections.pop():
                self.run = None
            if self.appendix:
                self.appendix -= 1
        elif tag == "style":
            self.in_style = False
        elif tag == "figure" and self.figures:
            self.figures.pop()
        elif tag == "figcaption" and self.caption is not None:
            self.pictures[-1].caption = self.caption
            self.caption = None
        elif tag == "svg":
            self.drawing = None
        elif tag == "g":
            self.badge = None
        elif tag == "text":
            self.badge_text = False

    def handle_data(self, data):
        super().handle_data(data)
        if self.in_style:
            self.style += data
            return
        if self.row is not None:
            self.row[0] += data + " "
        if self.caption is not None:
            self.caption += data
        if self.badge is not None and self.badge_text:
            self.badge["text"] += data
        if not self.appendix and data.strip():
            self.words.append(("text", data))


def words(text):
    return " ".join(text.split())


def write_guide(folder, runner):
    output = os.path.join(folder, "index.html")
    done = wine_run.run([sys.executable, GUIDE, "--story", STORY, "--score", SAMPLE, "--work",
                         os.path.join(folder, "work"), "--output", output] + runner, timeout=900)
    print(done.stdout + done.stderr, end="")
    if done.returncode != 0:
        raise SystemExit(f"guide.py failed ({done.returncode})")
    return render_check.read_picture(output, Guide())


def case_files(work, case):
    with open(os.path.join(work, case, "scenario.json"), encoding="utf-8") as file:
        scenario = json.load(file)
    with open(os.path.join(work, case, "result.json"), encoding="utf-8") as file:
        result = json.load(file)
    return scenario, result


def records_of(scenario, result, run):
    """The records after run `run` (0: the case's scenario)."""
    if run == 0:
        return render_pages.records_of_scenario(scenario)
    return result["invocations"][run - 1]["records"]


def layouts_of(records):
    """Each page text's text layout, by key: a page text deleted and made again at its key has another."""
    return {f"{record['page']}:{record['sub']}": record["textLayout"] for record in records["pageTexts"]}


def new_marks(before_records, after_records, page):
    """The marks of `after_records` that `before_records` did not hold: moved, or made anew."""
    before = render_check.expected_marks(before_records, page)
    after = render_check.expected_marks(after_records, page)
    was, now = layouts_of(before_records), layouts_of(after_records)
    return {key: value for key, value in after.items() if before.get(key) != value or was.get(key) != now[key]}


def drawn_records(work, section):
    """What a drawing section is drawn from: (its records, the records of the drawing before it or None,
    the page geometry)."""
    case, run, when = section.split("/")
    run = int(run)
    scenario, result = case_files(work, case)
    scores = render_pages.scores_by_run(scenario)
    score = scores[run + 1] if when == "reflowed" else scores[run]
    page = render_pages.score_geometry(score)[0]
    before = records_of(scenario, result, run - 1) if when == "after" and run > 0 else None
    return records_of(scenario, result, run), before, page


def check_marks_against(marks, after, before, renewed, where):
    """Drawn marks against the records: the same keys, anchors, sizes and flags, statuses and strokes.
    `renewed` holds the keys whose page text the run deleted and made again."""
    shown = {mark["data-key"]: mark for mark in marks if "removed" not in mark["classes"]}
    gone = {mark["data-key"]: mark for mark in marks if "removed" in mark["classes"]}
    expected_gone = {key: value for key, value in (before or {}).items() if key not in after or key in renewed}
    for key, mark, want in ([(key, mark, after.get(key)) for key, mark in shown.items()] +
                            [(key, mark, expected_gone.get(key)) for key, mark in gone.items()]):
        if not check(want is not None, f"{where}, {key}: drawn, but no such record"):
            continue
        got = (int(mark["data-x"]), int(mark["data-y"]), mark["data-size"], mark["data-flags"])
        check(got == want, f"{where}, {key}: x, y, size, flags {got}, records say {want}")
        if key in shown and before is not None and "removed" not in mark["classes"]:
            status = "kept" if before.get(key) == want and key not in renewed else "added"
            check(status in mark["classes"], f"{where}, {key}: drawn as {sorted(mark['classes'])}, expected {status}")
        render_check.failures.clear()
        render_check.check_glyph(mark, f"{where}, {key}")
        for failure in render_check.failures:
            check(False, failure)
    return shown, gone, expected_gone


def check_drawings(guide, work, where):
    """Each drawn mark against the records of its run, and against the run before for its status."""
    drawn_pages = {}
    for run, page, _ in guide.pages:
        if run is not None:
            drawn_pages.setdefault(run, set()).add(page)
    check(len(drawn_pages) > 0, f"{where}: no drawing")
    for section, pages in sorted(drawn_pages.items()):
        records, before_records, page = drawn_records(work, section)
        after = {key: value for key, value in render_check.expected_marks(records, page).items()
                 if key.split(":")[0] in pages}
        before, renewed = None, set()
        if before_records is not None:
            before = {key: value for key, value in render_check.expected_marks(before_records, page).items()
                      if key.split(":")[0] in pages}
            was, now = layouts_of(before_records), layouts_of(records)
            renewed = {key for key in before if key in now and was[key] != now[key]}
        for drawing in [d for d in guide.pictures if d.run == section]:
            on_page = after if drawing.kind == "page" else {
                key: value for key, value in after.items() if key.split(":")[0] == drawing.page}
            shown, gone, expected_gone = check_marks_against(drawing.marks, on_page, before, renewed,
                                                             f"{where}, {section}")
            if drawing.kind == "page":
                page_keys = {key for key in after if key.split(":")[0] == drawing.page}
                check(set(shown) == page_keys, f"{where}, {section}, page {drawing.page}: marks {sorted(shown)}, "
                                               f"records {sorted(page_keys)}")
                lost = {key for key in expected_gone if key.split(":")[0] == drawing.page}
                check(set(gone) == lost, f"{where}, {section}, page {drawing.page}: removed {sorted(gone)}, "
                                         f"expected {sorted(lost)}")


def check_comparisons(guide, work, story, where):
    """The marks of an inset that compares cases are the new dividers of those cases."""
    for chapter in story["chapters"]:
        if not chapter.get("compare"):
            continue
        drawings = [d for d in guide.pictures if d.run is None and d.compare and d.kind == "inset"
                    and d.page == str(chapter["compare"]["page"])]
        check(len(drawings) == len(chapter["compare"]["gaps"]), f"{where}, {chapter['id']}: {len(drawings)} "
                                                                 "comparing insets")
        for index, letter in enumerate("ABC"[:len(chapter["cases"])], 1):
            scenario, result = case_files(work, f"{chapter['id']}-{index}")
            page = render_pages.score_geometry(render_pages.scores_by_run(scenario)[-1])[0]
            new = new_marks(records_of(scenario, result, 0), records_of(scenario, result, len(result["invocations"])),
                            page)
            for drawing in drawings:
                marks = [mark for mark in drawing.marks if mark.get("data-source") == letter]
                check(marks, f"{where}, {chapter['id']} gap inset: no mark of case {letter}")
                for mark in marks:
                    got = (int(mark["data-x"]), int(mark["data-y"]), mark["data-size"], mark["data-flags"])
                    check(new.get(mark["data-key"]) == got, f"{where}, {chapter['id']}, case {letter}, "
                                                            f"{mark['data-key']}: drawn {got}, records say "
                                                            f"{new.get(mark['data-key'])}")


def check_sizes_named(guide, work, story, where):
    """A step that picks a size by name and then OK places dividers of that size."""
    sizes = story["lists"]["103"]
    for chapter in story["chapters"]:
        for index, case in enumerate(chapter.get("cases") or [], 1):
            name = f"{chapter['id']}-{index}"
            scenario, result = case_files(work, name)
            for run, asked in enumerate(case.get("invocations") or [], 1):
                for step in asked.get("ui") or []:
                    actions = step.get("actions") or []
                    picks = [a[2] for a in actions if a[0] == "select" and a[1] == 103]
                    if not picks or actions[-1] != ["click", 1]:
                        continue
                    page = render_pages.score_geometry(render_pages.scores_by_run(scenario)[run])[0]
                    placed = {value[2] for value in new_marks(records_of(scenario, result, run - 1),
                                                              records_of(scenario, result, run), page).values()}
                    check(placed == {sizes[picks[-1]]}, f"{where}, {name}, run {run}: the step picks "
                                                        f"{sizes[picks[-1]]}, the run placed sizes {sorted(placed)}")


def check_words(guide, where):
    """None of the programmer's words in the body, the appendix aside."""
    pattern = re.compile(r"(?<![\w-])(" + "|".join(re.escape(w) for w in PROGRAMMERS_WORDS) + r")(?![\w-])",
                         re.IGNORECASE)
    found = {}
    for place, text in guide.words:
        for match in pattern.finditer(text):
            context = text[max(0, match.start() - 40):match.end() + 40]
            found.setdefault(match.group(1).lower(), f"{place}: ...{context}...")
    check(not found, f"{where}: programmer's words in the body: " +
          "; ".join(f"{word!r} in {context}" for word, context in sorted(found.items())))


def check_style(guide, where):
    """Every class a style rule names is used by the page."""
    rules = re.sub(r"\{[^{}]*\}", "", guide.style)
    named = set(re.findall(r"\.([A-Za-z][\w-]*)", rules))
    unused = sorted(named - guide.classes_used)
    check(not unused, f"{where}: style rules for classes the page does not use: {unused}")


def system_menu_items(source):
    """The items the options dialog adds to its system menu, as the menu shows them (without the &)."""
    with open(source, encoding="utf-8") as file:
        texts = re.findall(r'constexpr char k\w+Text\[\]\s*=\s*"((?:[^"\\]|\\.)*)"', file.read())
    return [text.replace("&", "") for text in texts]


def check_row(guide, key, label, what):
    """A row of the controls table: there, naming the control or item, saying what it does, its link
    leading to a chapter."""
    row = guide.controls.get(key)
    if not check(row is not None, f"{what} has no row"):
        return
    cells, link = row
    check(len(words(cells).split()) > 4, f"{what}'s row says nothing: {cells!r}")
    check(not label or label in cells, f"{what}'s row does not name it {label!r}")
    check(link is not None and link[1:] in guide.ids, f"{what} points at {link}")


def check_guide(guide, text, work, where, pictures, story):
    check("<script" not in text.lower() and not re.search(r"\son[a-z]+=", text), f"{where}: the page has a script")
    check("<link" not in text and "@import" not in text, f"{where}: the page loads a style sheet")
    for source in guide.sources:
        check(source.startswith("data:") or source.startswith("#"), f"{where}: the page fetches {source}")
    for source in guide.sources:
        if source.startswith("#"):
            check(source[1:] in guide.ids, f"{where}: the link {source} leads nowhere")
    check_drawings(guide, work, where)
    check_comparisons(guide, work, story, where)
    check_sizes_named(guide, work, story, where)
    for failure in visibility.problems(guide.pictures):
        check(False, f"{where}: {failure}")
    check_words(guide, where)
    check_style(guide, where)

    templates = render_pages.read_dialog_templates(render_pages.DIALOG_TEMPLATES)
    for number, label, _ in templates[render_pages.OPTIONS_DIALOG]["controls"]:
        check_row(guide, number, label, f"{where}: control {number}")
    items = system_menu_items(SYSTEM_MENU_SOURCE)
    check(items, f"{where}: no item of the system menu found in {SYSTEM_MENU_SOURCE}")
    for item in items:
        check_row(guide, item, item, f"{where}: the system menu's item {item!r}")

    steps = [(kinds, words(unescape(body)), images) for kinds, (_, body, images) in zip(guide.step_kinds,
                                                                                       guide.steps)]
    for caption, message in MESSAGES:
        pattern = re.escape(words(message)).replace("%s", r"\S+").replace("%d", r"\d+")
        found = [images for kinds, body, images in steps
                 if "box" in kinds and f"\u201c{caption}\u201d" in body and re.search(pattern, body)]
        check(found, f"{where}: the message {caption!r} {message[:40]!r}... appears in no step")
        if pictures and found:
            check(any(found), f"{where}: the message {caption!r} {message[:40]!r}... has no picture")
    if pictures:
        for item in items:
            check(any(f"system menu open over it, {item}" in alt for alt in guide.shots),
                  f"{where}: no picture of the system menu open with {item!r} in it")
        bare = [body[:60] for kinds, body, images in steps if not images and
                not ("dialog" in kinds and "as on a first run" in body)]
        check(not bare, f"{where}: steps without a picture: {bare}")


def drawings_of(text):
    """Each drawing section's SVG, by its run."""
    return dict(re.findall(r'<section class="run" data-run="([^"]+)">(.*?)</section>', text, re.S))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--native", required=True)
    parser.add_argument("--wine-host")
    parser.add_argument("--helper")
    parser.add_argument("--keep", help="a folder to keep the guides in, for the browser check")
    args = parser.parse_args()
    if args.wine_host and not wine_run.have_environment():
        print(wine_run.NO_ENVIRONMENT)
        return wine_run.SKIPPED
    with open(STORY, encoding="utf-8") as file:
        story = json.load(file)
    for failure in visibility.self_test():
        check(False, f"the visibility checks' own fixture: {failure}")
    with tempfile.TemporaryDirectory(prefix="stavenor-guide-") as folder:
        native = os.path.join(folder, "native")
        guide, text = write_guide(native, ["--native", args.native])
        check_guide(guide, text, os.path.join(native, "work"), "simulation", False, story)
        kept = {"native.html": os.path.join(native, "index.html")}
        if args.wine_host:
            wine = os.path.join(folder, "wine")
            wine_guide, wine_text = write_guide(wine, ["--wine-host", args.wine_host, "--helper", args.helper])
            check_guide(wine_guide, wine_text, os.path.join(wine, "work"), "Wine", True, story)
            ours, theirs = drawings_of(text), drawings_of(wine_text)
            check(sorted(ours) == sorted(theirs), "the two runners' guides draw different runs")
            for run in sorted(set(ours) & set(theirs)):
                check(ours[run] == theirs[run], f"{run}: the drawing under Wine differs from the simulation's")
            sheets = wine_text.count('<svg class="page"')
            print(f"the guide under Wine: {len(wine_text)} bytes, {wine_text.count('data:image/png')} pictures, "
                  f"{sheets} page drawings, each the same as over the simulation")
            kept = {"wine.html": os.path.join(wine, "index.html")}
        if args.keep:
            os.makedirs(args.keep, exist_ok=True)
            for name, path in kept.items():
                shutil.copyfile(path, os.path.join(args.keep, name))
    return check.report()


if __name__ == "__main__":
    sys.exit(main())
