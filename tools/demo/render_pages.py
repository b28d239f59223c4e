#!/usr/bin/env python3
"""Draws what runs of the command did to a score, as one self-contained HTML page.

    render_pages.py --scenario SCENARIO.json --result RESULT.json [--screenshots FOLDER] --output PAGE.html
                    [--title TEXT]

SCENARIO.json is the scenario that was run (the score's pages, systems and
page geometry, the records it started with, the user's steps). RESULT.json is
a runner's result made with --document-after-each, so that each invocation
carries the document as it left it. FOLDER holds the PNG pictures that the
Wine runner's --screenshots took; each is embedded beside the step that
opened it.

For every run the page shows its name and result, the dialogs and message
boxes in order with what the user did in them, and a drawing of every page
of the document after the run. A drawing places each divider where its page
text record puts it; nothing here works out where a divider should go.
Lengths are EVPUs (288 an inch), y downward from the top of the paper.

Every divider mark is an SVG group that tells what it was drawn from:
class "divider" (with "added", "kept" or "removed"), data-page, data-key
("page:sub"), data-x and data-y (its anchor point), data-size and
data-flags. Page texts whose text is not a divider are drawn as their text,
with class "pagetext". Marks that lie on top of one another at the
drawing's scale get a badge that counts them (stacks.py).

A scenario's invocation may lay the score out anew (its "score"): the
drawings after that run, and after the runs that follow, show that score.
"""

import argparse
import base64
import html
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import stacks  # noqa: E402
import units  # noqa: E402

STAFF_HEIGHT = 96  # EVPUs, a five-line staff at 100 percent
EVPUS_PER_POINT = 4
# A page text hangs below the point its record gives, as a line of text hangs
# below its top: the divider glyph's middle lies 1.3 em lower, the drop that
# the options dialog's Auto-adjust V (5.2 EVPUs a point) makes up for.
GLYPH_DROP_EMS = 1.3
EVPUS_PER_INCH = 288
RIGHT_MARGIN_ORIGIN = 0x14  # page text flags: hOffset measured from the right margin
DIVIDER_GLYPH = "\u00bb"  # the divider's character in its text
FIRST_HOST_WITHOUT_DROP_SCALING = 2001
LETTER_PAGE = {"width": 2448, "height": 3168, "left": 216, "right": 216, "top": 288, "bottom": 288}

OPTIONS_DIALOG = 20128
CONFIRMATION_DIALOG = 20129
DIALOG_NAMES = {OPTIONS_DIALOG: "The options dialog", CONFIRMATION_DIALOG: "The final-layout confirmation"}
DIALOG_TEMPLATES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "dialogs",
                                "dialog_templates.rc")

# Message box styles: the buttons (low four bits) and the icon.
BOX_BUTTONS = {0: ["OK"], 1: ["OK", "Cancel"], 2: ["Abort", "Retry", "Ignore"], 3: ["Yes", "No", "Cancel"],
               4: ["Yes", "No"], 5: ["Retry", "Cancel"]}
BOX_ANSWERS = {"ok": "OK", "yes": "Yes", "no": "No", "cancel": "Cancel"}
BOX_ICONS = {0x10: ("error", "\u2716"), 0x20: ("question", "?"), 0x30: ("warning", "!"), 0x40: ("information", "i")}


class RenderError(Exception):
    pass


def esc(value):
    return html.escape(str(value), quote=True)


def read_json(path, what):
    try:
        with open(path, encoding="utf-8") as file:
            return json.load(file)
    except OSError as error:
        raise RenderError(f"{path}: cannot read the {what}: {error.strerror}") from error
    except json.JSONDecodeError as error:
        raise RenderError(f"{path}: the {what} is not JSON: {error}") from error


# ---------------------------------------------------------------- the score


def page_geometry(scenario):
    """The page's size and margins, and whether the scenario gave them."""
    return score_geometry(scenario.get("score") or {})


def score_geometry(score):
    page = score.get("page")
    if page is None:
        return dict(LETTER_PAGE), False
    return {key: int(page[key]) for key in LETTER_PAGE}, True


def score_pages(scenario):
    """The systems of each page, in order."""
    return pages_of(scenario.get("score") or {})


def pages_of(score):
    return [list(page.get("systems") or []) for page in score.get("pages") or []]


def scores_by_run(scenario):
    """The score each run found: [0] the scenario's, [N] run N's, which is the score the latest
    invocation up to N laid out anew, or the scenario's."""
    score = scenario.get("score") or {}
    scores = [score]
    for invocation in scenario.get("invocations") or []:
        if invocation.get("score") is not None:
            score = invocation["score"]
        scores.append(score)
    return scores


def given(item, key, default):
    """A field of the scenario: left out or null, its default."""
    value = item.get(key)
    return default if value is None else int(value)


def staves_of(system, top, host_version):
    """The five-line staves of a system whose top edge is at y = top: (y of the top line, staff height).

    A resized system's staves and its last staff's rise are scaled by its
    percentage, and so is its first staff's drop in hosts before 2001,
    which report that length unscaled.
    """
    count = max(1, given(system, "staves", 1))
    resized = given(system, "isResized", 0) != 0
    scale = given(system, "resizePercent", 100) / 100 if resized else 1.0
    staff = STAFF_HEIGHT * scale
    last_staff = staff * given(system, "staffPercent", 100) / 100
    drop = system["topLineDrop"] * (scale if resized and host_version < FIRST_HOST_WITHOUT_DROP_SCALING else 1)
    first_top = top + drop
    last_top = top + system["height"] - system["lastLineRise"] * scale
    if count == 1:
        return [(first_top, last_staff)]
    step = (last_top - first_top) / (count - 1)
    return [(first_top + i * step, staff if i < count - 1 else last_staff) for i in range(count)]


def laid_out_systems(systems, page, host_version):
    """Each system with its top and bottom edges and its staves, from the top margin down."""
    y = page["top"]
    laid = []
    for system in systems:
        y += system["spaceAbove"]
        top = y
        y += system["height"]
        laid.append({"top": top, "bottom": y, "staves": staves_of(system, top, host_version)})
    return laid


# ---------------------------------------------------------------- the records


def records_of_scenario(scenario):
    """The records a scenario starts with, in the shape of a result's records."""
    blocks, layouts, texts = [], [], []
    for record in scenario.get("records") or []:
        kind = record.get("type")
        if kind == "textBlock":
            blocks.append({"number": record["number"], "text": record["text"]})
        elif kind == "textLayout":
            layouts.append({"number": record["number"], "sub": record["sub"], "textBlock": record["textBlock"]})
        elif kind == "pageText":
            texts.append({"page": record["page"], "sub": record["sub"], "textLayout": record["textLayout"],
                          "hOffset": record.get("hOffset") or 0, "vPosition": record.get("vPosition") or 0,
                          "flags": record.get("flags") or 0})
    return {"textBlocks": blocks, "textLayouts": layouts, "pageTexts": texts}


def visible_text(text):
    """A text without its ^command(...) parts."""
    return re.sub(r"\^[a-z]+\([^)]*\)", "", text)


def marks_of(records, page):
    """What the page text records put on the pages: one mark a record, in key order.

    A mark's anchor comes from its record alone: hOffset from the left
    margin, or from the right one when the flags say so; vPosition below
    the top margin. Its size comes from the chain page text -> text layout
    -> text block, whose text holds ^size(N).
    """
    blocks = {}
    for block in records.get("textBlocks") or []:
        blocks.setdefault(block["number"], block.get("text") or "")
    layouts = {}
    for layout in sorted(records.get("textLayouts") or [], key=lambda item: (item["number"], item["sub"])):
        layouts.setdefault(layout["number"], layout.get("textBlock"))
    marks = []
    for record in records.get("pageTexts") or []:
        h, v, flags = record.get("hOffset"), record.get("vPosition"), record.get("flags")
        mark = {"page": record["page"], "sub": record["sub"], "layout": record.get("textLayout"),
                "hOffset": h, "vPosition": v, "flags": flags, "text": None, "size": None}
        mark["identity"] = (mark["page"], mark["sub"], mark["layout"], h, v, flags)
        block = layouts.get(mark["layout"])
        if block in blocks:
            mark["text"] = blocks[block]
            size = re.search(r"\^size\((-?\d+)\)", mark["text"])
            if size:
                mark["size"] = int(size.group(1))
        if h is not None and v is not None and flags is not None:
            right = flags == RIGHT_MARGIN_ORIGIN
            mark["right"] = right
            mark["x"] = (page["width"] - page["right"] + h) if right else (page["left"] + h)
            mark["y"] = page["top"] - v
        mark["divider"] = mark["text"] is None or DIVIDER_GLYPH in mark["text"]
        marks.append(mark)
    marks.sort(key=lambda item: (item["page"], item["sub"]))
    return marks


def compare(before, after):
    """The marks after a run, each marked added or kept, and the marks the run removed."""
    if before is None:
        for mark in after:
            mark["status"] = "kept"
        return after, []
    earlier = {mark["identity"] for mark in before}
    later = {mark["identity"] for mark in after}
    for mark in after:
        mark["status"] = "kept" if mark["identity"] in earlier else "added"
    removed = [dict(mark, status="removed") for mark in before if mark["identity"] not in later]
    return after, removed


# ---------------------------------------------------------------- drawing


def fmt(value):
    """A length for SVG: whole numbers without decimals."""
    value = round(value, 2)
    return str(int(value)) if value == int(value) else str(value)


def glyph_strokes(mark):
    """The divider glyph's two slanted strokes, as polygons, scaled by its size.

    The glyph is half an em wide and half an em high, its middle
    GLYPH_DROP_EMS below the anchor; its left edge is at the anchor from the
    left margin, its right edge from the right margin.
    """
    em = mark["size"] * EVPUS_PER_POINT
    width, height = 0.5 * em, 0.5 * em
    rise, thickness, spacing = 0.25 * em, 0.09 * em, 0.16 * em
    left = mark["x"] - width if mark["right"] else mark["x"]
    top = mark["y"] + GLYPH_DROP_EMS * em - height / 2
    strokes = []
    for shift in (0, spacing):
        y = top + shift
        corners = [(left, y + rise), (left + width, y), (left + width, y + thickness), (left, y + rise + thickness)]
        strokes.append(" ".join(f"{fmt(px)},{fmt(py)}" for px, py in corners))
    return strokes


def mark_words(mark, unit):
    """What a mark is, in the engraver's words: its size, whether this run placed it, where it hangs."""
    what = {"added": "placed by this run", "kept": "already there", "removed": "removed by this run"}[mark["status"]]
    kind = "divider" if mark["divider"] else "text"
    size = units.size(mark["size"]) if mark["size"] is not None else "of an unknown size"
    edge = "right" if mark["right"] else "left"
    across = (f"its {edge} edge at the {edge} margin" if mark["hOffset"] == 0 else
              f"its {edge} edge {units.length(abs(mark['hOffset']), unit)} "
              f"{'in from' if (mark['hOffset'] < 0) == mark['right'] else 'out beyond'} the {edge} margin")
    down = -mark["vPosition"]
    where = f"hanging from {units.length(abs(down), unit)} {'below' if down >= 0 else 'above'} the top margin"
    return f"A {size} {kind}, {what}: {where}, {across}"


def mark_title(mark, unit=2):
    return mark_words(mark, unit) + "."


def draw_mark(mark, unit=2):
    classes = ["divider" if mark["divider"] else "pagetext", mark["status"]]
    if mark["size"] is None:
        classes.append("unresolved")
    attributes = (f'class="{" ".join(classes)}" data-page="{mark["page"]}" data-key="{mark["page"]}:{mark["sub"]}" '
                  f'data-x="{mark["x"]}" data-y="{mark["y"]}" data-size="{"" if mark["size"] is None else mark["size"]}" '
                  f'data-flags="{mark["flags"]}"')
    parts = [f"<g {attributes}><title>{esc(mark_title(mark, unit))}</title>"]
    em = (mark["size"] or 24) * EVPUS_PER_POINT
    # Around the glyph where it hangs, or around the record's point when
    # there is no glyph to draw.
    glyph = mark["divider"] and mark["size"] is not None and mark["size"] > 0
    cx = mark["x"] + (0.25 * em * (-1 if mark["right"] else 1) if glyph else 0)
    cy = mark["y"] + (GLYPH_DROP_EMS * em if glyph else 0)
    parts.append(f'<circle class="halo" cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(max(0.6 * em, 64))}"/>')
    if mark["size"] is None or mark["size"] <= 0:
        parts.append(f'<rect class="unknown" x="{mark["x"] - 24}" y="{mark["y"] - 24}" width="48" height="48"/>')
    elif mark["divider"]:
        for points in glyph_strokes(mark):
            parts.append(f'<polygon class="stroke" points="{points}"/>')
        if mark["status"] == "removed":
            left, top, right, bottom = glyph_box(mark)
            parts.append(f'<path class="strike" d="M{fmt(left)} {fmt(top)}L{fmt(right)} {fmt(bottom)}"/>')
    else:
        anchor = "end" if mark["right"] else "start"
        parts.append(f'<text x="{mark["x"]}" y="{mark["y"]}" font-size="{em}" text-anchor="{anchor}" '
                     f'dominant-baseline="middle">{esc(visible_text(mark["text"]))}</text>')
    parts.append("</g>")
    return "".join(parts)


def glyph_box(mark):
    """The box a mark's glyph covers, in EVPUs: (left, top, right, bottom)."""
    return stacks.box(mark, lambda m: m["size"] * EVPUS_PER_POINT, GLYPH_DROP_EMS)


PAGE_PAD = 60  # EVPUs of room around the paper, for its shadow and the badges
DEFAULT_SHEET_PX = 320


def draw_systems(systems, x1, x2):
    """Each system as its band and its staves."""
    out = []
    for index, system in enumerate(systems, 1):
        out.append(f'<g class="system" data-system="{index}">')
        out.append(f'<rect class="extent" x="{x1}" y="{fmt(system["top"])}" width="{x2 - x1}" '
                   f'height="{fmt(system["bottom"] - system["top"])}"/>')
        lines = []
        for top, height in system["staves"]:
            for line in range(5):
                y = fmt(top + line * height / 4)
                lines.append(f"M{x1} {y}H{x2}")
        out.append(f'<path class="staves" d="{"".join(lines)}"/>')
        first_top = system["staves"][0][0]
        last_top, last_height = system["staves"][-1]
        out.append(f'<path class="barlines" d="M{x1} {fmt(first_top)}V{fmt(last_top + last_height)}'
                   f'M{x2} {fmt(first_top)}V{fmt(last_top + last_height)}"/>')
        out.append("</g>")
    return out


def draw_marks(marks, removed, unit, scale):
    """The marks, removed ones first, and a badge beside each stack of them at `scale` pixels an EVPU."""
    shown = [mark for mark in removed + marks if "x" in mark]
    out = [draw_mark(mark, unit) for mark in shown]
    out.append(stacks.draw_badges(shown, [glyph_box(mark) for mark in shown], scale,
                                  lambda mark: mark_words(mark, unit)))
    return out


def draw_page(number, systems, page, marks, removed, unit=2, width=None):
    """A page with its systems and marks. `width` is the drawing's width in pixels (its largest,
    where a style sheet may draw it smaller); without it the drawing takes the width the style sheet
    gives and the badges are made for DEFAULT_SHEET_PX."""
    pad = PAGE_PAD
    view = f"{-pad} {-pad} {page['width'] + 2 * pad} {page['height'] + 2 * pad}"
    inner_w = page["width"] - page["left"] - page["right"]
    inner_h = page["height"] - page["top"] - page["bottom"]
    scale = (width or DEFAULT_SHEET_PX) / (page["width"] + 2 * pad)
    size = f'width="{width}" ' if width else ""
    out = [f'<svg class="page" data-page="{number}" {size}viewBox="{view}" xmlns="http://www.w3.org/2000/svg" '
           f'role="img" aria-label="{esc(page_label(number, systems, marks, removed))}">',
           f'<rect class="paper" x="0" y="0" width="{page["width"]}" height="{page["height"]}"/>',
           f'<rect class="margins" x="{page["left"]}" y="{page["top"]}" width="{inner_w}" height="{inner_h}"/>']
    x1, x2 = page["left"], page["width"] - page["right"]
    out += draw_systems(systems, x1, x2)
    out.append(f'<text class="folio" x="{page["width"] // 2}" y="{page["height"] - page["bottom"] // 2}">'
               f"{number}</text>")
    out += draw_marks(marks, removed, unit, scale)
    out.append("</svg>")
    return "".join(out)


def page_label(number, systems, marks, removed):
    """What a page drawing shows, for those who cannot see it."""
    dividers = [mark for mark in marks if mark["divider"]]
    added = sum(1 for mark in dividers if mark["status"] == "added")
    words = [f"Page {number}: {plural(len(systems), 'staff system')}, {plural(len(dividers), 'divider')}"]
    if added:
        words.append(f"{added} of them placed by this run")
    gone = sum(1 for mark in removed if mark["divider"])
    if gone:
        words.append(f"{gone} removed by this run")
    return ", ".join(words)


def draw_document(pages, page, host_version, marks, removed, only=None, unit=2, width=None):
    """Every page of the score (or those numbered in `only`) with its marks, and a note on marks no
    page can show. `unit` is the score's unit, for the lengths the drawings tell; `width` the
    drawings' width in pixels (see draw_page)."""
    figures = []
    for number, systems in enumerate(pages, 1):
        if only is not None and number not in only:
            continue
        here = [mark for mark in marks if mark["page"] == number and "x" in mark]
        gone = [mark for mark in removed if mark["page"] == number and "x" in mark]
        laid = laid_out_systems(systems, page, host_version)
        dividers = [mark for mark in here if mark["divider"]]
        added = sum(1 for mark in dividers if mark["status"] == "added")
        caption = [f"<b>Page {number}</b>", plural(len(systems), "system")]
        caption.append(plural(len(dividers), "divider") + (f" ({added} new)" if added else ""))
        if gone:
            caption.append(f"{len(gone)} removed")
        caption = " \u00b7 ".join(caption)
        figures.append(f'<figure class="sheet">{draw_page(number, laid, page, here, gone, unit, width)}'
                       f"<figcaption>{caption}</figcaption></figure>")
    notes = []
    outside = [mark for mark in marks if not 1 <= mark["page"] <= len(pages)]
    if outside:
        keys = ", ".join(f"{mark['page']}:{mark['sub']}" for mark in outside)
        notes.append(f"Page texts on pages the score does not have, not drawn: {esc(keys)}.")
    short = [mark for mark in marks if 1 <= mark["page"] <= len(pages) and "x" not in mark]
    if short:
        keys = ", ".join(f"{mark['page']}:{mark['sub']}" for mark in short)
        notes.append(f"Page texts too short to hold a position, not drawn: {esc(keys)}.")
    note = "".join(f'<p class="note">{text}</p>' for text in notes)
    return f'<div class="sheets">{"".join(figures)}</div>{note}'


def plural(count, word):
    return f"{count} {word}" + ("" if count == 1 else "s")


# ---------------------------------------------------------------- the dialogs


def read_dialog_templates(path):
    """Captions and control texts of the plug-in's dialogs, by template id; empty when unreadable."""
    try:
        with open(path, encoding="latin-1") as file:
            script = file.read()
    except OSError:
        return {}
    unquote = lambda text: text.replace('""', '"')
    templates = {}
    for match in re.finditer(r"^(\d+)\s+DIALOG\b(.*?)^END\b", script, re.M | re.S):
        body = match.group(2)
        caption = re.search(r'CAPTION\s+"((?:[^"]|"")*)"', body)
        controls = [(int(number), re.sub(r"&(.)", r"\1", unquote(text)), kind.strip('"').upper())
                    for text, number, kind in re.findall(r'CONTROL\s+"((?:[^"]|"")*)"\s*,\s*(\d+)\s*,\s*([\w"]+)',
                                                         body)]
        templates[int(match.group(1))] = {"caption": unquote(caption.group(1)) if caption else "",
                                          "controls": controls}
    return templates


# What a control without a text of its own is, by its class.
CONTROL_KINDS = {"CLASS_EDIT": "the field", "CLASS_LISTBOX": "the list", "CLASS_COMBOBOX": "the list",
                 "MSCTLS_UPDOWN32": "the arrows"}


def control_name(template, control):
    """How a user would name a control, as plain text: its own text, or what it is and the text
    nearest before it."""
    controls = template.get("controls", []) if template else []
    for index, (number, text, kind) in enumerate(controls):
        if number != control:
            continue
        if text:
            return f"\u201c{text}\u201d"
        for _, earlier, _ in reversed(controls[:index]):
            if earlier:
                return f"{CONTROL_KINDS.get(kind, 'the control')} by \u201c{earlier}\u201d"
    return f"control {control}"


def describe_action(template, action):
    """What the user does, as plain text."""
    kind, control = action[0], action[1]
    if kind == "key":
        return f"presses {control}" + (f" {action[2]} times" if len(action) > 2 else "")
    if kind == "keys":
        return f"types \u201c{control}\u201d on the keyboard"
    name = control_name(template, control)
    if kind == "click":
        return f"clicks {name}"
    if kind == "select":
        return f"picks entry {action[2] + 1} of {name}"
    if kind == "type":
        return f"types \u201c{action[2]}\u201d into {name}"
    if kind == "spin":
        return f"clicks the {action[2]} arrow of {name}"
    return json.dumps(action)


def closing_answer(style):
    """What a user closing a message box answers: Cancel where it has one, else No, else OK."""
    buttons = BOX_BUTTONS.get(style & 0xF, ["OK"])
    for answer in ("Cancel", "No", "OK"):
        if answer in buttons:
            return answer
    return buttons[-1]


def screenshot_figure(entry, folder, key="screenshot", caption=None):
    """The step's screenshot (or the one named by `key`) embedded in the page, or a note on why there is
    none; and whether it is there."""
    name = entry.get(key)
    if not name:
        return "", False
    if folder is None:
        return f'<p class="note">Screenshot {esc(name)} (no folder given).</p>', False
    path = os.path.join(folder, os.path.basename(name))
    try:
        with open(path, "rb") as file:
            data = base64.b64encode(file.read()).decode("ascii")
    except OSError:
        return f'<p class="note">Screenshot {esc(name)} is missing.</p>', False
    return (f'<figure class="shot"><img alt="{esc(name)}" src="data:image/png;base64,{data}">'
            f"<figcaption>{esc(caption or name)}</figcaption></figure>"), True


def message_box_mock(box, answer):
    """A message box drawn in HTML, for runs without screenshots."""
    style = int(box.get("style") or 0)
    icon_class, icon = BOX_ICONS.get(style & 0xF0, ("", ""))
    buttons = "".join(f'<span class="button{" pressed" if label == answer else ""}">{label}</span>'
                      for label in BOX_BUTTONS.get(style & 0xF, ["OK"]))
    icon_html = f'<span class="icon {icon_class}">{icon}</span>' if icon else ""
    return (f'<div class="mock"><div class="mock-caption">{esc(box.get("caption", ""))}</div>'
            f'<div class="mock-body">{icon_html}<span>{esc(box.get("text", ""))}</span></div>'
            f'<div class="mock-buttons">{buttons}</div></div>')


def opened_table(template, opened):
    rows = []
    for control, state in sorted(opened.items(), key=lambda item: int(item[0])):
        facts = []
        if "text" in state:
            facts.append(f"shows \u201c{esc(state['text'])}\u201d")
        if "checked" in state:
            facts.append("checked" if state["checked"] else "not checked")
        if state.get("enabled") is False:
            facts.append("disabled")
        if facts:
            rows.append(f"<tr><td>{esc(control_name(template, int(control)))}</td><td>{', '.join(facts)}</td></tr>")
    if not rows:
        return ""
    return f'<details><summary>What it showed as it opened</summary><table>{"".join(rows)}</table></details>'


def steps_met(entries, steps):
    """Each dialog or message box a run showed with the scripted step it met (None for one the steps
    did not foresee, or past their end), in order."""
    next_step = 0
    for entry in entries:
        step = None
        if not entry.get("unscripted"):
            step = steps[next_step] if next_step < len(steps) else None
            next_step += 1
        yield entry, step


def describe_steps(entries, steps, templates, folder):
    """The dialogs and message boxes of a run, in order, with what the user did and their screenshots:
    a dialog's as it opened and as the user set it."""
    items = []
    for entry, step in steps_met(entries, steps):
        if "dialog" in entry:
            template_id = entry["dialog"]
            template = templates.get(template_id)
            name = DIALOG_NAMES.get(template_id, f"Dialog {template_id}")
            caption = f" \u201c{esc(template['caption'])}\u201d" if template and template["caption"] else ""
            text = [f"<b>{name}</b>{caption} opens."]
            actions = []
            for action in entry.get("actions") or []:
                said = esc(describe_action(template, action["action"]))
                if action.get("refused"):
                    said += ' <span class="refused">(not possible: disabled, or the dialog had closed)</span>'
                actions.append(said)
            if actions:
                text.append("The user " + ", then ".join(actions) + ".")
            if entry.get("unscripted"):
                text.append('<span class="warn">Not foreseen by the story: closed as a user closing it would.</span>')
            elif entry.get("leftOpen"):
                text.append('<span class="warn">Still open after the steps: closed with Cancel or No.</span>')
            body = " ".join(text) + opened_table(template, entry.get("opened") or {})
            visual, _ = screenshot_figure(entry, folder, caption="As it opened")
            if entry.get("screenshotSet"):
                visual += screenshot_figure(entry, folder, "screenshotSet", "As the user set it, before the last "
                                                                           "click")[0]
            kind = "dialog"
        else:
            box = entry.get("messageBox") or {}
            if entry.get("unscripted") or step is None or "messageBox" not in step:
                answer = closing_answer(int(box.get("style") or 0))
                said = f'<span class="warn">Not foreseen by the story: answered {answer}.</span>'
            else:
                answer = BOX_ANSWERS.get(step["messageBox"], str(step["messageBox"]))
                said = f"The user answers {answer}."
            body = (f"<b>A message box</b> \u201c{esc(box.get('caption', ''))}\u201d: "
                    f"\u201c{esc(box.get('text', ''))}\u201d {said}")
            visual, shown = screenshot_figure(entry, folder)
            if not shown:
                visual += message_box_mock(box, answer)
            kind = "box"
        items.append(f'<li class="step {kind}"><div class="step-text">{body}</div>{visual}</li>')
    if not items:
        return '<p class="note">Nothing was shown.</p>'
    return f'<ol class="steps">{"".join(items)}</ol>'


# ---------------------------------------------------------------- the page

# The drawings' own rules: the pages, the marks, the badges and the legend.
DRAWING_STYLE = """
:root { --sheet: 320px; --ink: #1d2a3a; --new: #c0392b; --gone: #7d8996; --paper: #fffdf8; }
.legend { display: grid; grid-template-columns: auto 1fr; gap: 6px 14px; align-items: center; }
.legend svg { width: 64px; height: 28px; }
.sheets { display: flex; flex-wrap: wrap; gap: 16px; }
.sheet { margin: 0; }
.sheet figcaption { font-size: 12px; color: #5b6775; }
svg.page { width: var(--sheet); height: auto; display: block; overflow: visible; }
svg.page .paper { fill: var(--paper); stroke: #7a8694; stroke-width: 1.2px; vector-effect: non-scaling-stroke;
                  filter: drop-shadow(0 2px 4px rgba(0,0,0,.2)); }
svg .margins { fill: none; stroke: #9fb3c8; stroke-dasharray: 4 3; stroke-width: 1px;
               vector-effect: non-scaling-stroke; }
svg .extent { fill: #e8eff8; }
svg .staves, svg .barlines { fill: none; stroke: #3b4654; stroke-width: .6px; vector-effect: non-scaling-stroke; }
svg .barlines { stroke-width: 1px; }
svg.page .folio { font: 96px serif; fill: #7a8694; text-anchor: middle; }
.divider .stroke, .pagetext text { fill: var(--ink); }
.divider .halo, .pagetext .halo { fill: rgba(29,42,58,.09); }
.divider.added .stroke, .pagetext.added text { fill: var(--new); }
.divider.added .halo, .pagetext.added .halo { fill: rgba(192,57,43,.18); }
.divider.removed .stroke, .pagetext.removed text { fill: #fff; stroke: var(--gone); stroke-width: 1px;
                                                   stroke-dasharray: 2 1; vector-effect: non-scaling-stroke; }
.divider.removed .strike { stroke: var(--gone); stroke-width: 1.5px; vector-effect: non-scaling-stroke; }
.divider.removed .halo, .pagetext.removed .halo { fill: none; stroke: var(--gone); stroke-dasharray: 4 3;
                                                  stroke-width: 1.2px; vector-effect: non-scaling-stroke; }
.stack circle { fill: #fff; stroke: var(--ink); stroke-width: 1.2px; vector-effect: non-scaling-stroke; }
.stack text { fill: var(--ink); font-family: sans-serif; font-weight: 700; text-anchor: middle;
              dominant-baseline: central; }
.unresolved .unknown { fill: none; stroke: var(--new); stroke-dasharray: 3 2; stroke-width: 1px;
                       vector-effect: non-scaling-stroke; }
"""

# A message box drawn in HTML, for runs without screenshots.
MOCK_STYLE = """
.mock { width: 320px; max-width: 100%; border: 1px solid #7a8694; background: #f0f0f0; font: 12px sans-serif;
        box-shadow: 0 2px 6px rgba(0,0,0,.15); }
.mock-caption { background: linear-gradient(#3a6ea5, #2a5a8f); color: #fff; padding: 3px 6px; font-weight: 600; }
.mock-body { display: flex; gap: 10px; padding: 12px; align-items: center; white-space: pre-line; }
.mock .icon { flex: none; width: 26px; height: 26px; border-radius: 50%; color: #fff; text-align: center;
              line-height: 26px; font-weight: 700; background: #3a6ea5; }
.mock .icon.error { background: #c0392b; }
.mock .icon.warning { background: #d4a017; border-radius: 3px; }
.mock-buttons { display: flex; justify-content: center; gap: 8px; padding: 0 0 10px; }
.mock .button { min-width: 64px; text-align: center; border: 1px solid #7a8694; background: #e4e4e4; padding: 1px 6px; }
.mock .button.pressed { outline: 2px solid var(--new); }
"""

STYLE = """
* { box-sizing: border-box; }
body { margin: 0; font: 15px/1.5 system-ui, -apple-system, "Segoe UI", sans-serif; color: var(--ink);
       background: #eef0f3; }
header { background: var(--ink); color: #fff; padding: 24px 32px; }
header h1 { margin: 0 0 6px; font-size: 26px; font-weight: 600; }
header p { margin: 4px 0; max-width: 70em; opacity: .9; }
main { padding: 8px 32px 48px; }
section { background: #fff; border-radius: 8px; padding: 16px 24px; margin: 20px 0;
          box-shadow: 0 1px 3px rgba(0,0,0,.12); }
h2 { margin: 4px 0 8px; font-size: 20px; }
h2 .number { color: var(--new); margin-right: .4em; }
.result { margin: 0 0 12px; }
.result .ok { color: #1e7b34; font-weight: 600; }
.result .failed { color: var(--new); font-weight: 600; }
.zoom { float: right; }
.zoom button { font: inherit; border: 1px solid #c5ccd4; background: #f7f8fa; border-radius: 4px;
               padding: 2px 10px; cursor: pointer; }
.steps { padding-left: 1.4em; }
.step { margin: 8px 0; }
.step > .step-text { max-width: 52em; }
.step { display: flex; flex-wrap: wrap; gap: 8px 24px; align-items: flex-start; }
.step > .step-text { flex: 1 1 24em; }
.shot { margin: 0; }
.shot img { max-width: 520px; border: 1px solid #c5ccd4; box-shadow: 0 2px 6px rgba(0,0,0,.15); }
.shot figcaption { font-size: 12px; color: #5b6775; }
.warn { color: #9a5b00; }
.refused { color: var(--new); }
.note { color: #5b6775; font-style: italic; }
details { margin-top: 4px; font-size: 13px; }
details td { padding: 0 12px 0 0; }
""" + MOCK_STYLE + DRAWING_STYLE

SCRIPT = """
function zoom(width) { document.documentElement.style.setProperty('--sheet', width + 'px'); }
"""


def legend_svg(content, label):
    return (f'<svg viewBox="0 0 64 28" xmlns="http://www.w3.org/2000/svg" role="img" aria-label="{label}">'
            f"{content}</svg>")


def legend_rows():
    """The legend's pictures and what each means, in the engraver's words."""
    def sample(status):
        strike = '<path class="strike" d="M24 4L40 22"/>' if status == "removed" else ""
        return legend_svg(f'<g class="divider {status}"><circle class="halo" cx="32" cy="14" r="13"/>'
                          '<polygon class="stroke" points="24,19 40,9 40,12 24,22"/>'
                          f'<polygon class="stroke" points="24,14 40,4 40,7 24,17"/>{strike}</g>',
                          f"a {status} divider")
    staff = legend_svg('<rect class="extent" x="4" y="2" width="56" height="24"/>'
                       '<path d="' + "".join(f"M4 {8 + 3 * i}H60" for i in range(5)) +
                       '" stroke="#3b4654" stroke-width=".8"/>', "a staff system")
    margins = legend_svg('<rect x="3" y="3" width="58" height="22" fill="#fffdf8" stroke="#7a8694"/>'
                         '<rect class="margins" x="12" y="8" width="40" height="12"/>', "the paper and its margins")
    badge = legend_svg('<g class="divider kept"><polygon class="stroke" points="6,19 22,9 22,12 6,22"/>'
                       '<polygon class="stroke" points="6,14 22,4 22,7 6,17"/></g>'
                       '<g class="stack"><circle cx="42" cy="14" r="9"/>'
                       '<text x="42" y="14" font-size="12">2</text></g>',
                       "two dividers on top of one another")
    return [
        (margins, "The paper and, dashed inside it, the margins of the score's pages."),
        (staff, "A staff system: its staves in the pale band that runs from the system's top edge to its "
                "bottom edge, the room Finale keeps above its first staff and below its last."),
        (sample("added"), "A divider this run placed, drawn at its size where the plug-in put it: its left "
                          "edge measured from the left margin, or its right edge from the right margin on "
                          "the pages Right margin origin names, and hanging from its height below the top "
                          "margin, as a line of text hangs from its top."),
        (sample("kept"), "A divider that was there before the run and is still there."),
        (sample("removed"), "A divider this run removed: hollow and crossed out, where it was."),
        (badge, "A number beside dividers: so many dividers lie there on top of one another (new, kept and "
                "removed alike), too close to tell apart at this size."),
    ]


def legend(zoom=True):
    body = "".join(f"<div>{picture}</div><div>{text}</div>" for picture, text in legend_rows())
    buttons = ('<div class="zoom">Page size: ' +
            " ".join(f'<button type="button" onclick="zoom({width})">{label}</button>'
                     for label, width in (("S", 220), ("M", 320), ("L", 480), ("XL", 760))) + "</div>")
    return (f'<section class="legend-box">{buttons if zoom else ""}<h2>How to read a drawing</h2><div class="legend">{body}</div>'
            '<p class="note">The drawings come from the score\'s geometry and from the records the plug-in left '
            "in the document after each run; nothing in them is worked out again. The halo around a divider "
            "only helps find it at this scale. Point at a divider to see where it is.</p></section>")


def result_text(result):
    if result == 1:
        return '<span class="ok">1</span> (the command ended normally)'
    if result == 0:
        return '<span class="failed">0</span> (the command failed)'
    return f'<span class="failed">{esc(result)}</span>'


def run_summary(marks, removed):
    dividers = [mark for mark in marks if mark["divider"]]
    added = sum(1 for mark in dividers if mark["status"] == "added")
    gone = sum(1 for mark in removed if mark["divider"])
    return (f"It placed {plural(added, 'divider')} and removed {gone}; "
            f"the document now holds {plural(len(dividers), 'divider')}.")


def render(scenario, result, folder, templates, title_name):
    page, page_given = page_geometry(scenario)
    pages = score_pages(scenario)
    host_version = given(scenario.get("score") or {}, "hostVersion", 2000)
    steps_of = [invocation.get("ui") or [] for invocation in scenario.get("invocations") or []]
    system_count = sum(len(systems) for systems in pages)

    head = [f"<h1>Stavenor on {esc(title_name)}</h1>"]
    if scenario.get("description"):
        head.append(f"<p>{esc(scenario['description'])}</p>")
    size = f"{page['width'] / EVPUS_PER_INCH:g} \u00d7 {page['height'] / EVPUS_PER_INCH:g} in"
    head.append(f"<p>{plural(len(pages), 'page')} of {size}, {plural(system_count, 'staff system')}, "
                f"{plural(len(result.get('invocations') or []), 'run')} of the command."
                + ("" if page_given else " The score gives no page size: drawn on a letter page.") + "</p>")

    body = [legend()]
    if result.get("uiOutsideInvocations"):
        body.append("<section><h2>Shown outside the runs</h2>"
                    f"{describe_steps(result['uiOutsideInvocations'], [], templates, folder)}</section>")

    before = marks_of(records_of_scenario(scenario), page)
    if any(mark["divider"] for mark in before):
        marks, _ = compare(None, [dict(mark) for mark in before])
        body.append('<section class="run" data-run="0"><h2>The score before the first run</h2>'
                    f"{draw_document(pages, page, host_version, marks, [])}</section>")
    known = True
    last_records = None
    for index, invocation in enumerate(result.get("invocations") or [], 1):
        name = invocation.get("name") or f"Run {index}"
        steps = steps_of[index - 1] if index - 1 < len(steps_of) else []
        parts = [f'<section class="run" data-run="{index}">',
                 f'<h2><span class="number">{index}</span>{esc(name)}</h2>',
                 f'<p class="result">The command returned {result_text(invocation.get("result"))}.']
        records = invocation.get("records")
        if records is not None:
            last_records = records
            # The score as this run found it, when a run laid it out anew.
            score = scores_by_run(scenario)[min(index, len(steps_of))]
            pages, host_version = pages_of(score), given(score, "hostVersion", 2000)
            page = score_geometry(score)[0]
            marks, removed = compare(before if known else None, marks_of(records, page))
            parts.append(" " + run_summary(marks, removed) + "</p>")
            parts.append(describe_steps(invocation.get("ui") or [], steps, templates, folder))
            parts.append(draw_document(pages, page, host_version, marks, removed))
            before, known = marks, True
        else:
            parts.append("</p>")
            parts.append(describe_steps(invocation.get("ui") or [], steps, templates, folder))
            parts.append('<p class="note">The result holds no document for this run '
                         "(made without --document-after-each).</p>")
            known = False
        parts.append("</section>")
        body.append("".join(parts))
    if last_records is None and result.get("records") is not None and result.get("invocations"):
        marks, _ = compare(None, marks_of(result["records"], page))
        body.append('<section class="run" data-run="end"><h2>The document after the last run</h2>'
                    f"{draw_document(pages, page, host_version, marks, [])}</section>")

    return ("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
            f"<title>Stavenor on {esc(title_name)}</title><style>{STYLE}</style><script>{SCRIPT}</script></head>"
            f"<body><header>{''.join(head)}</header><main>{''.join(body)}</main></body></html>\n")


def main(argv):
    parser = argparse.ArgumentParser(description="Draw what runs of the command did to a score, as one HTML page.")
    parser.add_argument("--scenario", required=True, help="the scenario file that was run")
    parser.add_argument("--result", required=True, help="its result, made with --document-after-each")
    parser.add_argument("--screenshots", help="the folder of the dialogs' pictures (Wine runner)")
    parser.add_argument("--output", required=True, help="the HTML file to write")
    parser.add_argument("--title", help="what the score is called on the page (default: the scenario's file name)")
    options = parser.parse_args(argv)
    try:
        scenario = read_json(options.scenario, "scenario")
        result = read_json(options.result, "result")
        if not isinstance(scenario, dict) or not isinstance(result, dict):
            raise RenderError("the scenario and the result must be JSON objects")
        if options.screenshots is not None and not os.path.isdir(options.screenshots):
            raise RenderError(f"{options.screenshots}: no such folder")
        templates = read_dialog_templates(DIALOG_TEMPLATES)
        name = options.title or os.path.splitext(os.path.basename(options.scenario))[0]
        page = render(scenario, result, options.screenshots, templates, name)
        with open(options.output, "w", encoding="utf-8") as file:
            file.write(page)
    except RenderError as error:
        print(f"render_pages.py: {error}", file=sys.stderr)
        return 2
    except (KeyError, TypeError, ValueError) as error:
        print(f"render_pages.py: the scenario or the result is not as a runner writes it: {error!r}",
              file=sys.stderr)
        return 2
    except OSError as error:
        print(f"render_pages.py: {options.output}: cannot write: {error.strerror}", file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
