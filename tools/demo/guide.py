#!/usr/bin/env python3
"""The engraver's guide: what each choice of the options dialog does to a
page, how dividers behave, and every message of the plug-in with what to do
about it, from real runs of the command.

    guide.py --story GUIDE.json --score SAMPLE.json --work FOLDER --output PAGE.html
             (--native RUNNER | --wine-host FINALE.EXE --helper HELPER.fxt)

The story names chapters; each chapter has cases, and each case is run as a
scenario of its own, from its score afresh (the bundled sample, or a small
score of the story's), with the demo's runner machinery: over the
simulation, or on the real DLL under Wine, which takes the pictures of the
dialogs and message boxes. A case may continue another (`continues`): it
starts with the registry that case's run left, as the next start of Finale
finds it. A run's `score` may name one of the story's scores: the layout the
engraver changed the score to before that run. Each case's scenario, result
and pictures stay in WORK/CASE/. The page is self-contained: inline SVG
drawings, the pictures as data URIs, no script, and only the style rules it
uses.

Every drawing is a section with data-run="CASE/N/WHEN", drawn by the page
drawings' own code from the records of a run's result, so that a check can
read it back: "CASE/0/before" the case's document before its first run,
"CASE/N/after" after run N, "CASE/N/reflowed" the document after run N on
the score the next run laid out anew. Zoomed insets of a gap are figures of
class "inset" (insets.py); a chapter that compares its cases shows the new
dividers of each case in one inset, labelled A, B, C.

Lengths in the story's texts are written {length:EVPUS} and come out in the
chapter's score unit with inches, millimetres and EVPUs beside it.
"""
import argparse
import copy
import html
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import demo  # noqa: E402
import guide_steps  # noqa: E402
import guide_style  # noqa: E402
import insets  # noqa: E402
import render_pages  # noqa: E402
import units  # noqa: E402

SHEET_PX = 320
SOURCES = "ABC"


def esc(value):
    return html.escape(str(value), quote=True)


def merged(base, changes):
    """`base` with `changes` laid over it, one level deep into objects; a null removes the key."""
    result = copy.deepcopy(base)
    for key, value in (changes or {}).items():
        if value is None:
            result.pop(key, None)
        elif isinstance(value, dict) and isinstance(result.get(key), dict):
            result[key] = dict(result[key], **value)
        else:
            result[key] = copy.deepcopy(value)
    return result


def case_id(chapter, index):
    return f"{chapter['id']}-{index}"


def cases_of(story):
    """Every case with its chapter and id, in the story's order."""
    for chapter in story["chapters"]:
        for index, case in enumerate(chapter.get("cases") or [], 1):
            yield chapter, case, case_id(chapter, index)


def case_scenario(story, sample, chapter, case, runs):
    """The scenario a case runs: its score, the story's and the chapter's setup, its own, its runs; a
    case that continues another starts with the registry that one left."""
    score = case.get("score") or chapter.get("score")
    scenario = copy.deepcopy(story["scores"][score] if score else sample)
    scenario = merged(scenario, story.get("base"))
    scenario = merged(scenario, chapter.get("base"))
    scenario = merged(scenario, case.get("setup"))
    if case.get("continues"):
        scenario["registry"] = runs[case["continues"]][1]["registry"]
    scenario["invocations"] = copy.deepcopy(case.get("invocations") or [])
    for invocation in scenario["invocations"]:
        # The layout changed before a run, named among the story's scores.
        if isinstance(invocation.get("score"), str):
            invocation["score"] = story["scores"][invocation["score"]]["score"]
    scenario["description"] = case["caption"]
    return scenario


def run_cases(story, sample, work, runner):
    """Runs every case; returns {case id: (scenario, result, pictures folder)}."""
    runs = {}
    for chapter, case, name in cases_of(story):
        folder = os.path.join(work, name)
        os.makedirs(folder, exist_ok=True)
        scenario = case_scenario(story, sample, chapter, case, runs)
        path = os.path.join(folder, "scenario.json")
        with open(path, "w", encoding="utf-8") as file:
            json.dump(scenario, file, indent=1, ensure_ascii=False)
        done, result, pictures = demo.run_scenario(path, folder, **runner)
        if result is None:
            raise SystemExit(f"guide: case {name} did not run ({done.returncode}):\n{done.stderr}")
        runs[name] = (scenario, result, pictures)
    return runs


def unit_of(scenario):
    return render_pages.given(scenario.get("score") or {}, "unit", 1)


def with_lengths(text, unit):
    """A story text with its {length:N} written out in the unit."""
    return re.sub(r"\{length:(-?\d+(?:\.\d+)?)\}", lambda m: units.length(float(m.group(1)), unit), text)


def paragraphs(text, unit, css=""):
    items = text if isinstance(text, list) else [text]
    attribute = f' class="{css}"' if css else ""
    return "".join(f"<p{attribute}>{esc(with_lengths(item, unit))}</p>" for item in items)


class Page:
    """What drawing a run needs: the story's words, the reference opening of the options dialog, and
    whether the runs have pictures."""

    def __init__(self, story, runs, wine):
        self.story = story
        self.runs = runs
        self.wine = wine
        self.words = guide_steps.Words(story)
        # The chapters that show the system menu's items, where the menu is pictured open.
        self.menu_chapters = {item["chapter"] for item in self.words.menu["items"].values()}
        reference = runs.get(f"{guide_steps.REFERENCE_CHAPTER}-1")
        self.reference = reference[1]["invocations"][0]["ui"][0]["opened"] if reference else None


def run_marks(scenario, records, previous, score):
    """The marks of `records` on `score`'s pages, compared with `previous` (None: all as they stand)."""
    page, _ = render_pages.score_geometry(score)
    return render_pages.compare(previous, render_pages.marks_of(records, page))


def drawing(scenario, score, marks, removed, pages, label, run, width, inset=None):
    """The chosen pages of `score` with the marks, and a zoomed inset of one gap when asked for."""
    page, _ = render_pages.score_geometry(score)
    host_version = render_pages.given(score, "hostVersion", 2000)
    unit = render_pages.given(score, "unit", 1)
    laid_pages = render_pages.pages_of(score)
    sheets = render_pages.draw_document(laid_pages, page, host_version, marks, removed, only=set(pages), unit=unit,
                                        width=width)
    extra = ""
    if inset and inset["page"] <= len(laid_pages):
        for gap in inset.get("gaps") or [inset["gap"]]:
            extra += inset_figure(page, laid_pages, host_version, marks, removed, dict(inset, gap=gap), unit,
                                  compare_status=inset.get("compare") == "status")
    return (f'<section class="run" data-run="{esc(run)}"><h4>{esc(label)}</h4>'
            f'<div class="run-body">{sheets}{extra}</div></section>')


def inset_figure(page, laid_pages, host_version, marks, removed, inset, unit, compare_status=False):
    """A zoomed inset of one gap of the run's marks; with `compare_status`, its new dividers against
    those that were there before."""
    number, gap = inset["page"], inset["gap"]
    laid = render_pages.laid_out_systems(laid_pages[number - 1], page, host_version)
    on_page = [mark for mark in marks if mark["page"] == number]
    gone = [mark for mark in removed if mark["page"] == number]
    sources = None
    statuses = {mark["status"] for mark in on_page if insets.in_gap_of_page(mark, laid, gap)}
    if compare_status and statuses == {"added", "kept"}:
        sources = ["this run" if mark["status"] == "added" else "before" for mark in on_page]
    svg, scale, _ = insets.draw_inset(page, laid, on_page, gone, gap, unit, inset.get("span"), sources)
    zoom = scale / (SHEET_PX / (page["width"] + 2 * render_pages.PAGE_PAD))
    words = [f"Zoomed in {zoom:.1f} times: the gap between systems {gap} and {gap + 1} of page {number}."]
    if sources:
        here = [mark for mark in on_page if insets.in_gap_of_page(mark, laid, gap)]
        rise = (max(insets.middle(m) for m in here if m["status"] == "kept") -
                min(insets.middle(m) for m in here if m["status"] == "added"))
        words.append(f"The dividers placed by this run hang {units.length(abs(rise), unit)} "
                     f"{'higher' if rise > 0 else 'lower'} than those from before.")
    compare = ' data-compare="vertical"' if sources else ""
    return (f'<figure class="inset" data-page="{number}" data-gap="{gap}"{compare}>{svg}'
            f"<figcaption>{esc(' '.join(words))}</figcaption></figure>")


def draw_case(page, chapter, case, name, shared_before):
    """A case: its caption and point, then a card for each run, with its steps and pictures and the pages
    after it, after a card of the pages before it (unless the chapter shows them for every case) and,
    when the layout changed before a run, a card of the dividers where they were left."""
    scenario, result, pictures = page.runs[name]
    pages = case.get("pages", chapter.get("pages", []))
    width = int(chapter.get("sheet", SHEET_PX))
    inset = case.get("inset", chapter.get("inset"))
    unit = unit_of(scenario)
    scores = render_pages.scores_by_run(scenario)
    out = [f'<article class="case" id="{esc(name)}" data-case="{esc(name)}"><h3>{esc(case["caption"])}</h3>']
    if case.get("point"):
        out.append(paragraphs(case["point"], unit, "point"))
    cards = []
    records = render_pages.records_of_scenario(scenario)
    previous = render_pages.marks_of(records, render_pages.score_geometry(scores[0])[0])
    if pages and not shared_before:
        marks, removed = run_marks(scenario, records, None, scores[0])
        cards.append(("drawing", drawing(scenario, scores[0], marks, removed, pages, "Before", f"{name}/0/before",
                                         width)))
    steps_of = [invocation.get("ui") or [] for invocation in scenario["invocations"]]
    several = len(result["invocations"]) > 1
    # The reference opening itself is pictured, not pointed at.
    reference = None if chapter["id"] == guide_steps.REFERENCE_CHAPTER else page.reference
    for index, invocation in enumerate(result["invocations"], 1):
        asked = scenario["invocations"][index - 1]
        if pages and asked.get("score") is not None:
            before = invocation_records(result, scenario, index - 1)
            marks, removed = run_marks(scenario, before, None, scores[index])
            cards.append(("drawing", drawing(scenario, scores[index], marks, removed, pages, "Then the layout "
                                             "changed: the dividers stayed where they were",
                                             f"{name}/{index - 1}/reflowed", width)))
        card = []
        if several or invocation.get("name"):
            card.append(f'<p class="run-name">{esc(invocation.get("name") or f"Run {index}")}</p>')
        if asked.get("ctrl") and asked.get("shift"):
            card.append("<p>The user holds down Ctrl and Shift while choosing the command.</p>")
        card.append(guide_steps.describe_run(page.words, invocation.get("ui") or [], steps_of[index - 1], pictures,
                                             reference, len(scores[index].get("pages") or []),
                                             render_pages.given(scores[index], "unit", 1), mock=not page.wine,
                                             menu=chapter["id"] in page.menu_chapters))
        cards.append(("steps", "".join(card)))
        if pages and invocation.get("records") is not None:
            marks, removed = run_marks(scenario, invocation["records"], previous, scores[index])
            label = f"After run {index}" if several else "After"
            cards.append(("drawing", drawing(scenario, scores[index], marks, removed, pages, label,
                                             f"{name}/{index}/after", width, inset)))
            previous = marks
    out.append('<div class="runs">' + "".join(f'<div class="run-card {kind}-card">{card}</div>'
                                              for kind, card in cards) + "</div>")
    if case.get("advice"):
        out.append(f'<p class="advice"><b>What to do:</b> {esc(with_lengths(case["advice"], unit))}</p>')
    out.append("</article>")
    return "".join(out)


def invocation_records(result, scenario, index):
    """The document after run `index` (0: as the scenario starts)."""
    if index == 0:
        return render_pages.records_of_scenario(scenario)
    return result["invocations"][index - 1]["records"]


def comparison(page, chapter):
    """The new dividers of the chapter's cases in one zoomed inset a gap, labelled A, B, C, with the
    distance between them."""
    compared = chapter["compare"]
    names = [case_id(chapter, index) for index in range(1, len(chapter["cases"]) + 1)]
    scenario = page.runs[names[0]][0]
    score = render_pages.scores_by_run(scenario)[-1]
    geometry, _ = render_pages.score_geometry(score)
    host_version = render_pages.given(score, "hostVersion", 2000)
    unit = render_pages.given(score, "unit", 1)
    laid = render_pages.laid_out_systems(render_pages.pages_of(score)[compared["page"] - 1], geometry, host_version)
    marks, sources, labels = [], [], []
    for letter, name, case in zip(SOURCES, names, chapter["cases"]):
        scenario, result, _ = page.runs[name]
        last = result["invocations"][-1]["records"]
        new, _ = render_pages.compare(render_pages.marks_of(render_pages.records_of_scenario(scenario), geometry),
                                      render_pages.marks_of(last, geometry))
        for mark in new:
            if mark["page"] == compared["page"] and mark["status"] == "added":
                marks.append(mark)
                sources.append(letter)
        labels.append(f"{letter}: {case.get('label') or case['caption']}")
    figures = []
    for gap in compared["gaps"]:
        svg, scale, distances = insets.draw_inset(geometry, laid, marks, [], gap, unit, compared.get("span"), sources)
        apart = "; ".join(units.length(d, unit) for d in distances)
        words = (f"The gap between systems {gap} and {gap + 1} of page {compared['page']}, zoomed in. "
                 + "; ".join(labels) + f". They hang {apart} apart.")
        figures.append(f'<figure class="inset" data-page="{compared["page"]}" data-gap="{gap}" '
                       f'data-compare="vertical">{svg}<figcaption>{esc(words)}</figcaption></figure>')
    return f'<div class="compare">{"".join(figures)}</div>'


def chapter_section(page, chapter):
    """A chapter: its text, the drawing its cases start from when they share it, its cases, and its
    comparison."""
    names = [case_id(chapter, index) for index in range(1, len(chapter.get("cases") or []) + 1)]
    unit = unit_of(page.runs[names[0]][0]) if names else 2
    width = int(chapter.get("sheet", SHEET_PX))
    sheet = f' style="--sheet: {width}px"' if chapter.get("sheet") else ""
    parts = [f'<section class="chapter" id="{esc(chapter["id"])}"{sheet}><h2>{esc(chapter["title"])}</h2>',
             paragraphs(chapter.get("text") or [], unit)]
    starts = [page.runs[name][0] for name in names]
    shared = bool(chapter.get("pages")) and len(starts) > 1 and all(
        "pages" not in case and "score" not in case and scenario.get("records") == starts[0].get("records") and
        scenario.get("score") == starts[0].get("score") for case, scenario in zip(chapter["cases"], starts))
    if shared:
        score = starts[0].get("score") or {}
        marks, removed = run_marks(starts[0], render_pages.records_of_scenario(starts[0]), None, score)
        parts.append(drawing(starts[0], score, marks, removed, chapter["pages"], "Before, as every case starts",
                             f"{names[0]}/0/before", width))
    # Cases side by side: all of a chapter that says so, or those next to one another in the same row.
    rows = []
    for case, name in zip(chapter.get("cases") or [], names):
        row = "chapter" if chapter.get("sideBySide") else case.get("row")
        if rows and row is not None and rows[-1][0] == row:
            rows[-1][1].append((case, name))
        else:
            rows.append((row, [(case, name)]))
    for row, members in rows:
        side = " side" if row is not None else ""
        parts.append(f'<div class="cases{side}">')
        parts += [draw_case(page, chapter, case, name, shared) for case, name in members]
        parts.append("</div>")
    if chapter.get("compare"):
        parts.append(comparison(page, chapter))
    if chapter.get("opened") and page.reference is not None:
        parts.append(guide_steps.opened_table(page.words, page.reference, unit))
    for note in chapter.get("notes") or []:
        parts.append(f'<article class="case" id="{esc(note["id"])}"><h3>{esc(note["title"])}</h3>'
                     f'{paragraphs(note["text"], unit)}</article>')
    parts.append("</section>")
    return "".join(parts)


def glossary(story):
    items = "".join(f"<dt>{esc(term)}</dt><dd>{esc(with_lengths(text, 2))}</dd>" for term, text in story["glossary"])
    return ('<section class="chapter" id="words"><h2>Words used in this guide</h2>'
            f'<dl class="glossary">{items}</dl></section>')


def legend():
    rows = "".join(f"<div>{picture}</div><div>{text}</div>" for picture, text in render_pages.legend_rows())
    rows += ('<div><svg viewBox="0 0 64 28" xmlns="http://www.w3.org/2000/svg" role="img" aria-label="a scale bar">'
             '<g class="scale-bar"><path d="M6 14V20H50V14"/></g></svg></div>'
             "<div>In a zoomed view of one gap: a scale bar of a round length in the score's unit.</div>")
    return ('<section class="chapter" id="reading"><h2>How to read a drawing</h2>'
            f'<div class="legend">{rows}</div>'
            '<p class="note">Each drawing is made from the score\'s layout and from what the plug-in left in the '
            "document; nothing in it is worked out again. The halo around a divider only helps find it. Point at a "
            "divider to see its size and where it hangs.</p></section>")


def controls_table(page):
    """Every control of the options dialog and every item the plug-in adds to its system menu: what it
    is called, what it does, and where the guide shows it."""
    templates = render_pages.read_dialog_templates(render_pages.DIALOG_TEMPLATES)
    template = templates.get(render_pages.OPTIONS_DIALOG) or {"controls": []}
    titles = {chapter["id"]: chapter["title"] for chapter in page.story["chapters"]}

    def row(attribute, name, told):
        where = told.get("chapter", "")
        return (f"<tr {attribute}><td>{esc(name[0].upper() + name[1:])}</td>"
                f'<td>{esc(with_lengths(told.get("what", ""), 2))}</td>'
                f'<td><a href="#{esc(where)}">{esc(titles.get(where, where))}</a></td></tr>')

    rows = [row(f'data-control="{number}"', page.words.control(render_pages.OPTIONS_DIALOG, number),
                page.story["controls"].get(str(number), {})) for number, _, _ in template["controls"]]
    rows += [row(f'data-menu="{esc(item["name"])}"', f"{item['name']}, in {page.words.menu['name']}", item)
             for item in page.words.menu["items"].values()]
    return ('<section class="chapter" id="controls"><h2>The options dialog, control by control</h2>'
            '<table class="controls"><tr><th>Control</th><th>What it does</th><th>Shown in</th></tr>'
            f'{"".join(rows)}</table></section>')


def developers(page):
    """The closing appendix: what the guide's runs are and what they returned, and the names a
    developer reads in the plug-in and its records."""
    story, runs = page.story, page.runs
    how = ("the real stavenor2000.fxt under Wine (the test host FINALE.EXE and the test helper), whose dialogs and "
           "message boxes are pictured as Wine showed them" if page.wine else
           "the plug-in's sources over the simulation of the host, without pictures of the dialogs")
    rows = []
    for chapter, case, name in cases_of(story):
        result = runs[name][1]
        codes = ", ".join("none" if run.get("result") is None else str(run["result"])
                          for run in result["invocations"])
        rows.append(f'<tr><td><a href="#{esc(name)}">{esc(name)}</a></td><td>{esc(codes)}</td></tr>')
    templates = render_pages.read_dialog_templates(render_pages.DIALOG_TEMPLATES)
    template = templates.get(render_pages.OPTIONS_DIALOG) or {"controls": []}
    ids = "".join(f"<tr><td>{number}</td><td>{esc(page.words.control(render_pages.OPTIONS_DIALOG, number))}</td></tr>"
                  for number, _, _ in template["controls"])
    return ('<section class="chapter" id="developers"><h2>For developers</h2>'
            f"<p>Every case of this guide is a scenario run from its score afresh on {how}; the story is "
            "demo/guide.json and the tool tools/demo/guide.py. A drawing places each divider where its page text "
            "record puts it: hOffset from the left margin, or from the right margin when its flags are 0x14 "
            "(the dividers' left or right edge there), vPosition below the top margin, the glyph's middle 1.3 em "
            "lower, as text hangs from its top (Auto-adjust V writes 5.2 EVPUs a point into V to make up for it). "
            "The plug-in keeps its choices in the registry under HKEY_CURRENT_USER\\Software\\KelmoorPlugins\\"
            "Stavenor, values UserDialog (30 bytes), ShowWarning (2 bytes) and UserExtras (4 bytes: bit 0 Replace "
            "existing dividers, bit 1 At both margins, bit 2 the extra choices shown; no value while they are "
            "switched off).</p>"
            "<h3>What each run of the command returned</h3><p>FinaleExtensionInvoke's result, run by run: 1 the "
            "command ended normally, 0 it failed, none when the command never ran.</p>"
            f'<table class="facts"><tr><th>Case</th><th>Results</th></tr>{"".join(rows)}</table>'
            "<h3>Control ids of the options dialog (template 20128)</h3>"
            f'<table class="facts"><tr><th>Id</th><th>Control</th></tr>{ids}</table></section>')


def render(story, runs, wine):
    page = Page(story, runs, wine)
    head = [f"<h1>{esc(story['title'])}</h1>", paragraphs(story["intro"], 2)]
    chapters = [chapter for chapter in story["chapters"]]
    toc = [("words", "Words used in this guide"), ("reading", "How to read a drawing")]
    toc += [(chapter["id"], chapter["title"]) for chapter in chapters]
    toc += [("controls", "The options dialog, control by control"), ("developers", "For developers")]
    items = "".join(f'<li><a href="#{esc(anchor)}">{esc(title)}</a></li>' for anchor, title in toc)
    body = [f'<nav class="chapter" id="contents"><h2>Contents</h2><ol>{items}</ol></nav>', glossary(story), legend()]
    body += [chapter_section(page, chapter) for chapter in chapters]
    body += [controls_table(page), developers(page)]
    content = f"<body><header>{''.join(head)}</header><main>{''.join(body)}</main></body>"
    return ("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
            '<meta name="viewport" content="width=device-width, initial-scale=1">'
            f"<title>{esc(story['title'])}</title><style>{guide_style.style(content)}</style></head>"
            f"{content}</html>\n")


def main():
    parser = argparse.ArgumentParser(description="Write the engraver's guide from real runs of the command.")
    parser.add_argument("--story", required=True)
    parser.add_argument("--score", required=True, help="the bundled sample")
    parser.add_argument("--work", required=True, help="a folder for each case's scenario, result and pictures")
    parser.add_argument("--output", required=True)
    parser.add_argument("--native")
    parser.add_argument("--wine-host")
    parser.add_argument("--helper")
    args = parser.parse_args()
    with open(args.story, encoding="utf-8") as file:
        story = json.load(file)
    with open(args.score, encoding="utf-8") as file:
        sample = json.load(file)
    runner = {"native": args.native} if args.native else {"wine_host": args.wine_host, "helper": args.helper}
    runs = run_cases(story, sample, args.work, runner)
    page = render(story, runs, not args.native)
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    with open(args.output, "w", encoding="utf-8") as file:
        file.write(page)
    taken = sum(len(os.listdir(folder)) for _, _, folder in runs.values() if folder)
    sheets, zoomed = page.count('<svg class="page"'), page.count('<figure class="inset"')
    print(f"{args.output}: {len(page.encode('utf-8'))} bytes, {len(runs)} cases, {sheets} page drawings, "
          f"{zoomed} zoomed insets, {page.count('data:image/png')} screenshots (of {taken} taken)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
