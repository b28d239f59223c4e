"""What the user does and sees in a run, in the engraver's words: each dialog
and message box of a run as a step of the guide, with its picture, its
caption and its alternative text.

Controls are named as the story names them ("the Font size list"), list
entries by what they show ("picks 18 in the Font size list"), an item of the
dialog's system menu picked with Alt+Space and its letter by its name
("picks More choices from the dialog's system menu"). A dialog that opens as
the guide's reference opening shows it is not pictured again; one that opens
otherwise says what is different (controls a first run does not show among
it), and is pictured.
"""
import base64
import html
import os

import render_pages
import units

OPTIONS_DIALOG = render_pages.OPTIONS_DIALOG
CONFIRMATION_DIALOG = render_pages.CONFIRMATION_DIALOG
REFERENCE_CHAPTER = "options-dialog"
ANSWERS = render_pages.BOX_ANSWERS
LAST_PAGE_FIELD = "112"


def esc(value):
    return html.escape(str(value), quote=True)


class Words:
    """The story's names for the dialogs' controls and the entries of their lists."""

    def __init__(self, story):
        self.controls = story["controls"]
        self.lists = {int(number): entries for number, entries in story["lists"].items()}
        self.dialogs = {int(number): names for number, names in story["dialogs"].items()}
        self.menu = story.get("systemMenu") or {"items": {}}

    def dialog(self, dialog):
        return self.dialogs.get(dialog, {}).get("name", "a dialog")

    def field(self, control, text, unit):
        """What a field shows: a length with the unit the score's lengths are shown in."""
        if self.controls.get(str(control), {}).get("kind") == "length" and text:
            return f"{text} {units.unit_of(unit)[1]}"
        return text

    def kind(self, dialog, control):
        if dialog == CONFIRMATION_DIALOG:
            return "check" if str(control) == "130" else None
        return self.controls.get(str(control), {}).get("kind")

    def control(self, dialog, control):
        names = self.dialogs.get(dialog, {}).get("controls", {})
        return names.get(str(control)) or self.controls.get(str(control), {}).get("name") or "a control"

    def action(self, dialog, action, ticked=None):
        """What the user does, as a sentence's verb and object; `ticked` is whether a check box
        clicked was ticked before."""
        kind = action[0]
        if kind == "key":
            key = {"Up": "the up arrow key", "Down": "the down arrow key"}.get(action[1], action[1])
            times = f" {action[2]} times" if len(action) > 2 and action[2] > 1 else ""
            return f"presses {key}{times}"
        if kind == "keys":
            return f"types \u201c{action[1]}\u201d"
        name = self.control(dialog, action[1])
        if kind == "click" and ticked is not None:
            return f"{'unticks' if ticked else 'ticks'} {name}"
        if kind == "click":
            return f"clicks {name}"
        if kind == "select":
            entries = self.lists.get(action[1])
            entry = entries[action[2]] if entries and action[2] < len(entries) else f"entry {action[2] + 1}"
            return f"picks {entry} in {name}"
        if kind == "type":
            return f"types {action[2]} into {name}"
        if kind == "spin":
            buddy = self.controls.get(str(action[1]), {}).get("buddy")
            return f"clicks the {action[2]} arrow beside {self.control(dialog, buddy) if buddy else name}"
        return " ".join(str(part) for part in action)

    def menu_item(self, actions, index):
        """The system menu's item that Alt+Space at `index` and the letter typed after it pick, or None."""
        if actions[index] != ["key", "Alt+Space"] or index + 1 >= len(actions) or actions[index + 1][0] != "keys":
            return None
        return self.menu["items"].get(actions[index + 1][1].lower())

    def picked(self, item, letter, ticked):
        """What picking a system menu's item says; the boxes it shows come unticked, or go."""
        shows = item.get("shows") or []
        if shows and all(box in ticked for box in shows):
            for box in shows:
                del ticked[box]
        else:
            ticked.update({box: False for box in shows})
        return f"picks {item['name']} from {self.menu['name']} (Alt+Space, then {letter.upper()})"

    def actions(self, dialog, actions, opened=None):
        """The actions in a row; check boxes ticked or unticked from their state as the dialog
        `opened`, and as the system menu's items show or hide them."""
        ticked = {control: state["checked"] for control, state in (opened or {}).items() if "checked" in state}
        said = []
        skip = False
        for index, action in enumerate(actions):
            if skip:
                skip = False
                continue
            item = self.menu_item(actions, index)
            if item is not None:
                said.append((self.picked(item, actions[index + 1][1], ticked), 1))
                skip = True
                continue
            key = str(action[1]) if len(action) > 1 else None
            box = action[0] == "click" and self.kind(dialog, key) == "check" and key in ticked
            text = self.action(dialog, action, ticked[key] if box else None)
            if box:
                ticked[key] = not ticked[key]
            # The same arrow clicked again and again, said once.
            if action[0] == "spin" and index and actions[index - 1] == action:
                times = said[-1][1] + 1
                said[-1] = (text, times)
            else:
                said.append((text, 1))
        said = [text + ("" if times == 1 else " twice" if times == 2 else f" {times} times") for text, times in said]
        if len(said) > 1:
            return ", ".join(said[:-1]) + " and then " + said[-1]
        return said[0] if said else "closes it"


def opened_differences(words, opened, reference, pages, unit):
    """What a dialog showed as it opened that the reference opening did not, the page fields aside
    when they show the score's pages as always: (name, what it showed)."""
    differences = []
    groups_seen = set()
    expected = dict(reference)
    if LAST_PAGE_FIELD in expected:
        expected[LAST_PAGE_FIELD] = dict(expected[LAST_PAGE_FIELD], text=str(pages))
    for control, state in sorted(opened.items(), key=lambda item: int(item[0])):
        name = words.control(OPTIONS_DIALOG, int(control))
        if control not in expected:
            # Not there on a first run: the extra choices, shown.
            group = words.controls.get(control, {}).get("group") or name
            if group not in groups_seen:
                groups_seen.add(group)
                differences.append(f"{group} shown")
            if state.get("checked"):
                differences.append(f"{name} ticked")
            continue
        was = expected[control]
        if "text" in state and state.get("text") != was.get("text"):
            entries = words.lists.get(int(control))
            differences.append(f"{state['text']} picked in {name}" if entries else
                               f"{name} showing {words.field(control, state['text'], unit)}")
        if "checked" in state and state["checked"] != was.get("checked") and state["checked"]:
            kind = words.controls.get(control, {}).get("kind")
            differences.append(f"{name} {'chosen' if kind == 'radio' else 'ticked'}")
        if "checked" in state and state["checked"] != was.get("checked") and not state["checked"]:
            kind = words.controls.get(control, {}).get("kind")
            if kind != "radio":
                differences.append(f"{name} not ticked")
        if state.get("enabled") != was.get("enabled"):
            group = words.controls.get(control, {}).get("group") or name
            if group not in groups_seen:
                groups_seen.add(group)
                differences.append(f"{group} {'enabled' if state.get('enabled') else 'disabled'}")
    return differences


def picture(folder, name, alt, caption):
    """A screenshot of the run embedded in the page, or "" when there is none."""
    if not name or folder is None:
        return ""
    path = os.path.join(folder, os.path.basename(name))
    try:
        with open(path, "rb") as file:
            data = base64.b64encode(file.read()).decode("ascii")
    except OSError:
        return f'<p class="note">The picture of this step is missing.</p>'
    return (f'<figure class="shot"><img alt="{esc(alt)}" src="data:image/png;base64,{data}">'
            f"<figcaption>{esc(caption)}</figcaption></figure>")


def box_buttons(style):
    return render_pages.BOX_BUTTONS.get(style & 0xF, ["OK"])


def menu_picture(words, entry, folder):
    """The dialog with its system menu open, just before the user picks an item from it."""
    actions = [action["action"] for action in entry.get("actions") or []]
    items = [words.menu_item(actions, index) for index in range(len(actions))]
    item = next((item for item in items if item is not None), None)
    if item is None:
        return ""
    name = words.dialog(entry["dialog"])
    ticked = all(box in (entry.get("opened") or {}) for box in item.get("shows") or [])
    alt = (f"{name[0].upper() + name[1:]} with its system menu open over it, {item['name']}"
           f"{' ticked' if ticked else ''} at its foot")
    return picture(folder, entry.get("screenshotMenu"), alt,
                   f"Its system menu open, just before the user picks {item['name']}")


def describe_dialog(words, entry, step, folder, reference, pages, unit, menu=False):
    """A dialog as a step: its text, and its picture where it shows something new; with `menu`, its
    system menu as the user opened it too."""
    dialog = entry["dialog"]
    name = words.dialog(dialog)
    actions = [action["action"] for action in entry.get("actions") or []]
    text = [f"<b>{esc(name[0].upper() + name[1:])}</b> opens"]
    shown_as_opened = dialog != OPTIONS_DIALOG or reference is None
    opened_otherwise = False
    if dialog == OPTIONS_DIALOG and reference is not None:
        differences = opened_differences(words, entry.get("opened") or {}, reference, pages, unit)
        if differences:
            text.append(" with " + "; ".join(esc(d) for d in differences) + ".")
            shown_as_opened = opened_otherwise = True
        else:
            text.append(f' as on <a href="#{REFERENCE_CHAPTER}">a first run</a>.')
    else:
        text.append(".")
    if actions:
        text.append(f" The user {esc(words.actions(dialog, actions, entry.get('opened')))}.")
    refused = [words.action(dialog, action["action"]) for action in entry.get("actions") or []
               if action.get("refused")]
    if refused:
        text.append(f' <span class="warn">Not possible: {esc(", ".join(refused))}.</span>')
    if entry.get("unscripted"):
        text.append(' <span class="warn">The story did not expect it: closed as a user closing it would.</span>')
    elif entry.get("leftOpen"):
        text.append(' <span class="warn">Still open after these steps: closed with Cancel.</span>')
    # As set by the user; as it opened when there is nothing to set, or when it opened otherwise than on
    # a first run.
    visual = ""
    set_as = entry.get("screenshotSet") and len(actions) > 1
    if opened_otherwise or shown_as_opened and not set_as:
        alt = f"{name[0].upper() + name[1:]} as it opened"
        visual = picture(folder, entry.get("screenshot"), alt, "As it opened")
    if menu:
        visual += menu_picture(words, entry, folder)
    if set_as:
        before_last = words.actions(dialog, actions[:-1], entry.get("opened"))
        last = words.action(dialog, actions[-1])
        alt = f"{name[0].upper() + name[1:]} after the user {before_last}, just before the user {last}"
        visual += picture(folder, entry["screenshotSet"], alt, f"As set, just before the user {last}")
    return "".join(text), visual


def describe_box(entry, step, folder, mock):
    """A message box as a step: its caption and text word for word, the answer, its picture."""
    box = entry.get("messageBox") or {}
    style = int(box.get("style") or 0)
    if entry.get("unscripted") or step is None or "messageBox" not in step:
        answer = render_pages.closing_answer(style)
        said = f' <span class="warn">The story did not expect it: answered {answer}.</span>'
    else:
        answer = ANSWERS.get(step["messageBox"], str(step["messageBox"]))
        said = f" The user clicks {answer}."
    caption, message = box.get("caption", ""), box.get("text", "")
    body = (f"<b>A message</b> \u201c{esc(caption)}\u201d says: "
            f'<q class="message">{esc(message)}</q>{said}')
    buttons = " and ".join(box_buttons(style))
    alt = f"The message box \u201c{caption}\u201d saying \u201c{' '.join(message.split())}\u201d, with {buttons}"
    visual = picture(folder, entry.get("screenshot"), alt, f"\u201c{caption}\u201d, answered {answer}")
    if not visual and mock:
        visual = render_pages.message_box_mock(box, answer)
    return body, visual


def describe_run(words, entries, steps, folder, reference, pages, unit, mock, menu=False):
    """The dialogs and message boxes of a run, in order, as an ordered list of steps; with `menu`, a
    dialog's system menu pictured as the user opened it."""
    items = []
    for entry, step in render_pages.steps_met(entries, steps):
        if "dialog" in entry:
            body, visual = describe_dialog(words, entry, step, folder, reference, pages, unit, menu)
            kind = "dialog"
        else:
            body, visual = describe_box(entry, step, folder, mock)
            kind = "box"
        items.append(f'<li class="step {kind}"><div class="step-text">{body}</div>{visual}</li>')
    if not items:
        return '<p class="nothing">Nothing appears: no dialog, no message.</p>'
    return f'<ol class="steps">{"".join(items)}</ol>'


def opened_table(words, opened, unit):
    """The options dialog as it opened, control by control, in the engraver's words."""
    rows = []
    for control, state in sorted(opened.items(), key=lambda item: int(item[0])):
        facts = []
        if "text" in state:
            facts.append(f"{state['text']} picked" if int(control) in words.lists else
                         f"shows {words.field(control, state['text'], unit)}" if state["text"] else "empty")
        if "checked" in state:
            radio = words.controls.get(control, {}).get("kind") == "radio"
            facts.append(("chosen" if radio else "ticked") if state["checked"] else
                         ("not chosen" if radio else "not ticked"))
        if state.get("enabled") is False:
            facts.append("greyed out")
        if facts:
            name = words.control(OPTIONS_DIALOG, int(control))
            rows.append(f"<tr><td>{esc(name[0].upper() + name[1:])}</td><td>{esc(', '.join(facts))}</td></tr>")
    return f'<table class="opened"><tr><th>Control</th><th>As it opens</th></tr>{"".join(rows)}</table>'
