#!/usr/bin/env python3
"""The engraver's guide: what each choice of the options dialog does to a
page, and every message of the plug-in, from real runs of the command.

    guide.py --story GUIDE.json --score SAMPLE.json --work FOLDER --output PAGE.html
             (--native RUNNER | --wine-host FINALE.EXE --helper HELPER.fxt)

The story names chapters; each chapter has cases, and each case is run as a
scenario of its own, from its score afresh (the bundled sample, or a small
score of the story's), with the demo's runner machinery: over the
simulation, or on the real DLL under Wine, which takes the pictures of the
dialogs and message boxes. Each case's scenario, result and pictures stay
in WORK/CASE/. The page is self-contained: inline SVG drawings, the
pictures as data URIs, no script.

Every drawing is a section with data-run="CASE/N/before" or "CASE/N/after"
(N counting the case's runs from 1), drawn by the page drawings' own code
from the records of that run's result, so that a check can read it back.
"""
import argparse
import copy
import html
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import demo  # noqa: E402
import render_pages  # noqa: E402

OPTIONS_DIALOG = render_pages.OPTIONS_DIALOG

GUIDE_STYLE = """
nav ol { columns: 2; max-width: 56em; }
.chapter > p.text { max-width: 56em; }
.cases { display: flex; flex-direction: column; gap: 12px; }
.cases.side { flex-direction: row; flex-wrap: wrap; align-items: flex-start; }
.cases.side > .case { flex: 1 1 0; min-width: 280px; }
.cases.side .step { display: block; }
.cases.side .shot img { max-width: 100%; }
.case { border-top: 1px solid #d5dbe2; padding-top: 8px; }
.case h3 { font-size: 16px; margin: 6px 0; }
.case .advice { background: #f4f8ec; border-left: 4px solid #6a9a3a; padding: 6px 10px; max-width: 56em; }
.drawings { display: flex; flex-wrap: wrap; gap: 8px 32px; }
.drawings h4 { font-size: 13px; margin: 4px 0; color: #5b6775; }
table.controls { border-collapse: collapse; }
table.controls td, table.controls th { border-bottom: 1px solid #e1e5ea; padding: 3px 10px 3px 0; text-align: left;
                                       vertical-align: top; }
:root { --sheet: 260px; }
"""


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


def case_scenario(story, sample, chapter, case):
    """The scenario a case runs: its score, the story's and the chapter's setup, its own, its runs."""
    score = chapter.get("score")
    scenario = copy.deepcopy(story["scores"][score] if score else sample)
    scenario = merged(scenario, story.get("base"))
    scenario = merged(scenario, chapter.get("base"))
    scenario = merged(scenario, case.get("setup"))
    scenario["invocations"] = case.get("invocations") or []
    scenario["description"] = case["caption"]
    return scenario


def case_id(chapter, index):
    return f"{chapter['id']}-{index}"


def run_cases(story, sample, work, runner):
    """Runs every case; returns {case id: (scenario, result, pictures folder)}."""
    runs = {}
    for chapter in story["chapters"]:
        for index, case in enumerate(chapter["cases"], 1):
            name = case_id(chapter, index)
            folder = os.path.join(work, name)
            os.makedirs(folder, exist_ok=True)
            scenario = case_scenario(story, sample, chapter, case)
            path = os.path.join(folder, "scenario.json")
            with open(path, "w", encoding="utf-8") as file:
                json.dump(scenario, file, indent=1, ensure_ascii=False)
            done, result, pictures = demo.run_scenario(path, folder, **runner)
            if result is None:
                raise SystemExit(f"guide: case {name} did not run ({done.returncode}):\n{done.stderr}")
            runs[name] = (scenario, result, pictures)
    return runs


def drawings(scenario, records, previous, pages, label, run):
    """The chosen pages drawn from `records`, marks compared with `previous` (None: all as they stand)."""
    page, _ = render_pages.page_geometry(scenario)
    host_version = render_pages.given(scenario.get("score") or {}, "hostVersion", 2000)
    marks, removed = render_pages.compare(previous, render_pages.marks_of(records, page))
    sheets = render_pages.draw_document(render_pages.score_pages(scenario), page, host_version, marks, removed,
                                        only=set(pages))
    return f'<section class="run" data-run="{esc(run)}"><h4>{esc(label)}</h4>{sheets}</section>', marks


def draw_case(chapter, case, name, scenario, result, pictures, templates, before_shown):
    """A case: its caption, each run's steps with their pictures, and its pages before and after."""
    pages = case.get("pages", chapter.get("pages", []))
    page, _ = render_pages.page_geometry(scenario)
    out = [f'<article class="case" id="{esc(name)}" data-case="{esc(name)}"><h3>{esc(case["caption"])}</h3>']
    records = render_pages.records_of_scenario(scenario)
    previous = render_pages.marks_of(records, page)
    if pages and not before_shown:
        section, _ = drawings(scenario, records, None, pages, "Before", f"{name}/0/before")
        out.append(f'<div class="drawings">{section}</div>')
    steps_of = [invocation.get("ui") or [] for invocation in scenario["invocations"]]
    for index, invocation in enumerate(result["invocations"], 1):
        said = render_pages.result_text(invocation.get("result"))
        out.append(f'<p><b>{esc(invocation.get("name") or f"Run {index}")}</b>. The command returned {said}.')
        if "ctrl" in scenario["invocations"][index - 1]:
            out.append(" Ctrl and Shift are held down as the command is chosen.")
        out.append("</p>")
        out.append(render_pages.describe_steps(invocation.get("ui") or [], steps_of[index - 1], templates, pictures,
                                               as_set_only=True))
        if pages and invocation.get("records") is not None:
            section, previous = drawings(scenario, invocation["records"], previous, pages, "After",
                                         f"{name}/{index}/after")
            out.append(f'<div class="drawings">{section}</div>')
    if case.get("advice"):
        out.append(f'<p class="advice"><b>What to do:</b> {esc(case["advice"])}</p>')
    out.append("</article>")
    return "".join(out)


def controls_table(story, templates):
    """Every control of the options dialog: what it is called, what it does, and where the guide shows it."""
    template = templates.get(OPTIONS_DIALOG) or {"controls": []}
    titles = {chapter["id"]: chapter["title"] for chapter in story["chapters"]}
    rows = []
    for number, _, _ in template["controls"]:
        what, where = story["controls"].get(str(number), ["", ""])
        name = render_pages.control_name(template, number)
        rows.append(f'<tr data-control="{number}"><td>{number}</td><td>{esc(name)}</td><td>{esc(what)}</td>'
                    f'<td><a href="#{esc(where)}">{esc(titles.get(where, where))}</a></td></tr>')
    return ('<section class="chapter" id="controls"><h2>The options dialog, control by control</h2>'
            '<table class="controls"><tr><th>Id</th><th>Control</th><th>What it does</th><th>Shown in</th></tr>'
            f'{"".join(rows)}</table></section>')


def render(story, runs, templates, wine):
    how = ("the real stavenor2000.fxt under Wine, whose dialogs and message boxes are pictured as they appeared"
           if wine else "the plug-in's sources over the simulation of the host, without pictures of the dialogs")
    head = ["<h1>Stavenor guide</h1>", f"<p>{esc(story['description'])}</p>",
            f"<p>Every drawing and picture on this page comes from a run of {how}, on the bundled sample score "
            "(ten letter pages of songs for voice and piano) or a small score made for the picture.</p>"]
    toc = "".join(f'<li><a href="#{esc(chapter["id"])}">{esc(chapter["title"])}</a></li>'
                  for chapter in story["chapters"])
    body = [f'<nav><h2>Contents</h2><ol>{toc}<li><a href="#controls">The options dialog, control by control</a>'
            "</li></ol></nav>", render_pages.legend(zoom=False)]
    for chapter in story["chapters"]:
        side = " side" if chapter.get("sideBySide") else ""
        sheet = f' style="--sheet: {int(chapter["sheet"])}px"' if chapter.get("sheet") else ""
        parts = [f'<section class="chapter" id="{esc(chapter["id"])}"{sheet}><h2>{esc(chapter["title"])}</h2>',
                 f'<p class="text">{esc(chapter["text"])}</p>']
        # Cases that start from the same document, with the same pages drawn, get one drawing before them.
        starts = [runs[case_id(chapter, index)][0] for index in range(1, len(chapter["cases"]) + 1)]
        shared = bool(chapter.get("pages")) and all(
            "pages" not in case and scenario.get("records") == starts[0].get("records") and
            scenario.get("score") == starts[0].get("score") for case, scenario in zip(chapter["cases"], starts))
        if shared:
            label = "Before, as every case starts" if len(starts) > 1 else "Before"
            section, _ = drawings(starts[0], render_pages.records_of_scenario(starts[0]), None, chapter["pages"],
                                  label, f"{case_id(chapter, 1)}/0/before")
            parts.append(f'<div class="drawings">{section}</div>')
        parts.append(f'<div class="cases{side}">')
        for index, case in enumerate(chapter["cases"], 1):
            name = case_id(chapter, index)
            scenario, result, pictures = runs[name]
            parts.append(draw_case(chapter, case, name, scenario, result, pictures, templates, shared))
        parts.append("</div></section>")
        body.append("".join(parts))
    body.append(controls_table(story, templates))
    return ("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
            f"<title>Stavenor guide</title><style>{render_pages.STYLE}{GUIDE_STYLE}</style></head>"
            f"<body><header>{''.join(head)}</header><main>{''.join(body)}</main></body></html>\n")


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
    templates = render_pages.read_dialog_templates(render_pages.DIALOG_TEMPLATES)
    page = render(story, runs, templates, not args.native)
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    with open(args.output, "w", encoding="utf-8") as file:
        file.write(page)
    taken = sum(len(os.listdir(folder)) for _, _, folder in runs.values() if folder)
    sheets = page.count('<svg class="page"')
    print(f"{args.output}: {len(page.encode('utf-8'))} bytes, {len(runs)} cases, {sheets} page drawings, "
          f"{page.count('data:image/png')} screenshots (of {taken} taken)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
