#!/usr/bin/env python3
"""Runs the guide's story and checks the page it writes.

usage: guide_check.py --native RUNNER
       guide_check.py --native RUNNER --wine-host FINALE.EXE --helper HELPER.fxt

- Every drawing shows what the records of its run say: each divider mark's
  page, key, anchor, size and flags against the page text records of the
  run's result (or of the case's scenario, for a drawing before the first
  run), marked new, kept or removed against the run before, its strokes
  where its anchor says.
- Every control of the options dialog that shows as it opens has its row,
  saying what it does and pointing at a chapter of the guide that exists.
- Every message of the plug-in appears in a step of a run, word for word.
- The page is self-contained: no script, nothing fetched.

With --wine-host the story runs on the real DLL under Wine as well: every
dialog and message box must have its picture, and every drawing must be the
same as over the simulation.
"""
import argparse
import json
import os
import re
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
import wine_run  # noqa: E402
from checklist import Checklist  # noqa: E402

GUIDE = os.path.join(ROOT, "tools", "demo", "guide.py")
STORY = os.path.join(ROOT, "demo", "guide.json")
SAMPLE = os.path.join(ROOT, "samples", "chamber-score.json")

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

check = Checklist()


class Guide(render_check.Picture):
    """The render check's reading of a page, with the controls table and each step's kind."""

    def __init__(self):
        super().__init__()
        self.controls = {}  # id: [cells' text, link target]
        self.row = None
        self.ids = set()
        self.step_kinds = []

    def handle_starttag(self, tag, attrs):
        super().handle_starttag(tag, attrs)
        a = dict(attrs)
        if "id" in a:
            self.ids.add(a["id"])
        if tag == "tr" and "data-control" in a:
            self.row = self.controls.setdefault(int(a["data-control"]), ["", None])
        elif tag == "a" and self.row is not None:
            self.row[1] = a.get("href")
        elif tag == "li" and "step" in (a.get("class") or "").split():
            self.step_kinds.append((a.get("class") or "").split())

    def handle_endtag(self, tag):
        super().handle_endtag(tag)
        if tag == "tr":
            self.row = None

    def handle_data(self, data):
        super().handle_data(data)
        if self.row is not None:
            self.row[0] += data + " "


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


def records_of(work, case, run):
    """The records a drawing is drawn from: the case's scenario for run 0, else that run's result."""
    with open(os.path.join(work, case, "scenario.json"), encoding="utf-8") as file:
        scenario = json.load(file)
    if run == 0:
        return scenario, render_pages.records_of_scenario(scenario)
    with open(os.path.join(work, case, "result.json"), encoding="utf-8") as file:
        result = json.load(file)
    return scenario, result["invocations"][run - 1]["records"]


def check_drawings(guide, work, where):
    """Each drawn mark against the records of its run, and against the run before for its status."""
    drawn_pages = {}
    for run, page, _ in guide.pages:
        drawn_pages.setdefault(run, set()).add(page)
    marks = {}
    for mark in guide.marks:
        if "data-key" in mark:
            marks.setdefault(mark["run"], []).append(mark)
    check(len(drawn_pages) > 0, f"{where}: no drawing")
    for section, pages in sorted(drawn_pages.items()):
        case, run, _ = section.split("/")
        run = int(run)
        scenario, records = records_of(work, case, run)
        page = render_pages.page_geometry(scenario)[0]
        after = {key: value for key, value in render_check.expected_marks(records, page).items()
                 if key.split(":")[0] in pages}
        before = {}
        if run > 0:
            before = {key: value for key, value in
                      render_check.expected_marks(records_of(work, case, run - 1)[1], page).items()
                      if key.split(":")[0] in pages}
        shown = {mark["data-key"]: mark for mark in marks.get(section, []) if "removed" not in mark["classes"]}
        gone = {mark["data-key"]: mark for mark in marks.get(section, []) if "removed" in mark["classes"]}
        check(set(shown) == set(after), f"{where}, {section}: marks {sorted(shown)}, records {sorted(after)}")
        expected_gone = {key: value for key, value in before.items() if key not in after}
        check(set(gone) == set(expected_gone), f"{where}, {section}: removed {sorted(gone)}, "
                                               f"expected {sorted(expected_gone)}")
        for key, mark in list(shown.items()) + list(gone.items()):
            want = after.get(key) if key in shown else expected_gone.get(key)
            if want is None:
                continue
            got = (int(mark["data-x"]), int(mark["data-y"]), mark["data-size"], mark["data-flags"])
            check(got == want, f"{where}, {section}, {key}: x, y, size, flags {got}, records say {want}")
            if key in shown and run > 0:
                status = "kept" if before.get(key) == want else "added"
                check(status in mark["classes"], f"{where}, {section}, {key}: drawn as "
                                                 f"{sorted(mark['classes'])}, expected {status}")
            render_check.failures.clear()
            render_check.check_glyph(mark, f"{where}, {section}, {key}")
            for failure in render_check.failures:
                check(False, failure)


def hidden_controls(script, dialog):
    """The controls of a dialog that start hidden (NOT WS_VISIBLE): not there when it opens."""
    with open(script, encoding="latin-1") as file:
        body = re.search(rf"^{dialog}\s+DIALOG\b(.*?)^END\b", file.read(), re.M | re.S).group(1)
    return {int(number) for number, rest in re.findall(r'CONTROL\s+"(?:[^"]|"")*"\s*,\s*(\d+)(.*?)(?=CONTROL|$)',
                                                        body, re.S) if re.search(r"NOT\s+WS_VISIBLE", rest)}


def check_guide(guide, text, work, where, pictures):
    check("<script" not in text.lower() and not re.search(r"\son[a-z]+=", text), f"{where}: the page has a script")
    check("<link" not in text and "@import" not in text, f"{where}: the page loads a style sheet")
    # A control hidden as the dialog opens is not checked, nor its row's link.
    hidden = hidden_controls(render_pages.DIALOG_TEMPLATES, render_pages.OPTIONS_DIALOG)
    sources = list(guide.sources)
    for number in hidden:
        link = guide.controls.get(number, ["", None])[1]
        if link in sources:
            sources.remove(link)
    for source in sources:
        check(source.startswith("data:") or source.startswith("#"), f"{where}: the page fetches {source}")
    for source in sources:
        if source.startswith("#"):
            check(source[1:] in guide.ids, f"{where}: the link {source} leads nowhere")
    check_drawings(guide, work, where)

    templates = render_pages.read_dialog_templates(render_pages.DIALOG_TEMPLATES)
    for number, label, _ in templates[render_pages.OPTIONS_DIALOG]["controls"]:
        if number in hidden:
            continue
        row = guide.controls.get(number)
        if not check(row is not None, f"{where}: control {number} has no row"):
            continue
        cells, link = row
        check(len(words(cells).split()) > 4, f"{where}: control {number}'s row says nothing: {cells!r}")
        check(not label or label in cells, f"{where}: control {number}'s row does not name it {label!r}")
        check(link is not None and link[1:] in guide.ids, f"{where}: control {number} points at {link}")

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
        bare = [body[:60] for kinds, body, images in steps if not images]
        check(not bare, f"{where}: steps without a picture: {bare}")


def drawings_of(text):
    """Each drawing section's SVG, by its run."""
    return dict(re.findall(r'<section class="run" data-run="([^"]+)">(.*?)</section>', text, re.S))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--native", required=True)
    parser.add_argument("--wine-host")
    parser.add_argument("--helper")
    args = parser.parse_args()
    if args.wine_host and not wine_run.have_environment():
        print(wine_run.NO_ENVIRONMENT)
        return wine_run.SKIPPED
    with tempfile.TemporaryDirectory(prefix="stavenor-guide-") as folder:
        native = os.path.join(folder, "native")
        guide, text = write_guide(native, ["--native", args.native])
        check_guide(guide, text, os.path.join(native, "work"), "simulation", False)
        if args.wine_host:
            wine = os.path.join(folder, "wine")
            wine_guide, wine_text = write_guide(wine, ["--wine-host", args.wine_host, "--helper", args.helper])
            check_guide(wine_guide, wine_text, os.path.join(wine, "work"), "Wine", True)
            ours, theirs = drawings_of(text), drawings_of(wine_text)
            check(sorted(ours) == sorted(theirs), "the two runners' guides draw different runs")
            for run in sorted(set(ours) & set(theirs)):
                check(ours[run] == theirs[run], f"{run}: the drawing under Wine differs from the simulation's")
            sheets = wine_text.count('<svg class="page"')
            print(f"the guide under Wine: {len(wine_text)} bytes, {wine_text.count('data:image/png')} pictures, "
                  f"{sheets} page drawings, each the same as over the simulation")
    return check.report()


if __name__ == "__main__":
    sys.exit(main())
