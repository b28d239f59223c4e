"""Random scenarios over the whole scenario language (docs/scenarios.md).

Each feature of the language is one small function that takes the random
source and the scenario being built, adds its part, and returns True when it
added something. FEATURES lists them in the order they run: a new feature of
the language is one more function and one more row. Every scenario they make
is valid: each action fits a user of its control, and no block that another
process holds is under 4 bytes (the Wine runner cannot run those).
"""
import os
import re

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# Controls of the two templates, by what a user can do with them.
OPTIONS, CONFIRM = 20128, 20129
CLICKABLE = {OPTIONS: [1, 2, 121, 105, 106, 108, 109, 118, 127, 128], CONFIRM: [6, 7, 130]}
CHOICE_BOXES = [127, 128]  # Replace existing dividers, At both margins
LISTS = {103: 15, 120: 4}  # list or combo box: its number of entries
FIELDS = [110, 112, 115, 117]
SPINNERS = [122, 123, 124, 125, 126]
ANSWERS = ["ok", "yes", "no", "cancel"]

# The keys a user presses, and the letters each template underlines (Alt
# with any other letter is no user's action: the scenario would be
# malformed).
KEYS = ["Tab", "Shift+Tab", "Enter", "Esc", "Space", "Up", "Down", "Left", "Right", "Home", "End", "PageUp",
        "PageDown", "Backspace", "Delete"]
# The extra choices' letters, E and B, are left out: with the boxes hidden
# no shown control underlines them, and Alt with one would be malformed.
# They are typed instead (a letter no control underlines does nothing).
MNEMONICS = {OPTIONS: "FTYPSHVAIR", CONFIRM: "YND"}
STARTS = ["call", "menuKeyboard", "menuMouse", "otherProgram"]

FONT_SIZES = [8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48]
COMMAND_TEXT = "Kelmoor &Stavenor [v 1.07]..."
PLAIN_TEXT = "^font(EngraverFontSet)^size({})^efx(plain)\u00bb"
NUMBERED_TEXT = "^font(EngraverFontSet,8194)^size({})^efx(plain)\u00bb"


def helper_entry_names():
    """The helper's entry names, as the model lists them."""
    with open(os.path.join(ROOT, "model", "helper_answers.cpp"), encoding="utf-8") as file:
        names = re.findall(r'"(p(?:TAMBER|FTXW?)_\w+)"', file.read())
    return list(dict.fromkeys(names))


HELPER_ENTRIES = helper_entry_names()


def chance(rng, p):
    return rng.random() < p


def int16(rng):
    return rng.choice([0, 1, -1, 2, 100, -100, 32767, -32768, rng.randint(-32768, 32767)])


def int32(rng):
    return rng.choice([0, 1, -1, 2, 2000, 2147483647, -2147483648, rng.randint(-2**31, 2**31 - 1)])


def hex_bytes(rng, size):
    return "".join(f"{rng.randrange(256):02x}" for _ in range(size))


def latin1_text(rng, alphabet, most):
    return "".join(rng.choice(alphabet) for _ in range(rng.randint(0, most)))


PRINTABLE = [chr(c) for c in range(0x20, 0x7F)] + ["\u00bb", "\u00e9", "\u00ff", "\u00a0"]
NUMBER_TEXT = list("0123456789") + ["-", ".", ",", "+", " ", "e"]


# ---------------------------------------------------------------------------
# The score

def system(rng):
    wild = chance(rng, 0.1)
    length = (lambda: int32(rng)) if wild else (lambda: rng.randint(0, 600))
    entry = {"spaceAbove": length(), "height": length() if wild else rng.randint(100, 800),
             "topLineDrop": length(), "lastLineRise": length()}
    if chance(rng, 0.2):
        entry["isResized"] = rng.choice([0, 1, int16(rng)])
        entry["resizePercent"] = rng.choice([50, 75, 100, 150, int16(rng)])
    if chance(rng, 0.2):
        entry["lastStaff"] = rng.choice([1, 2, 3, int16(rng)])
        entry["staffPercent"] = rng.choice([60, 75, 100, int16(rng)])
    if chance(rng, 0.1):
        entry["staves"] = rng.randint(1, 6)
    return entry


def feature_pages(rng, scenario):
    if chance(rng, 0.1):
        return False
    count = rng.choice([1, 1, 2, 3, 4, 5, 8, 12])
    scenario.setdefault("score", {})["pages"] = [
        {"systems": [system(rng) for _ in range(rng.choice([0, 1, 2, 2, 3, 4]))]} for _ in range(count)]
    return True


def feature_page_geometry(rng, scenario):
    if not chance(rng, 0.1):
        return False
    left, right, top, bottom = (rng.randint(0, 300) for _ in range(4))
    scenario.setdefault("score", {})["page"] = {
        "width": left + right + rng.randint(1, 3000), "height": top + bottom + rng.randint(1, 4000), "left": left,
        "right": right, "top": top, "bottom": bottom}
    return True


def feature_unit(rng, scenario):
    if not chance(rng, 0.5):
        return False
    scenario.setdefault("score", {})["unit"] = rng.choice([0, 1, 2, 3, 4, 5, 6, 7, int16(rng)])
    return True


def feature_part_mode(rng, scenario):
    if not chance(rng, 0.2):
        return False
    scenario.setdefault("score", {})["partMode"] = rng.choice([-8, 0, 0, int16(rng)])
    return True


def feature_host_version(rng, scenario):
    if not chance(rng, 0.15):
        return False
    scenario.setdefault("score", {})["hostVersion"] = rng.choice([2000, 2001, 1999, int32(rng)])
    return True


# ---------------------------------------------------------------------------
# Records already in the document

def feature_records(rng, scenario):
    if not chance(rng, 0.35):
        return False
    pages = len(scenario.get("score", {}).get("pages", [])) or 1
    records, number = [], rng.randint(1, 5)
    for _ in range(rng.randint(1, 6)):
        kind = rng.random()
        if kind < 0.6:
            form = rng.choice([PLAIN_TEXT, NUMBERED_TEXT])
            text = form.format(rng.choice([14, 14, 14] + FONT_SIZES + [rng.randint(-5, 200)]))
        elif kind < 0.85:
            text = latin1_text(rng, PRINTABLE, 40)
        else:  # a near miss: a divider's text with one character changed or cut short
            text = rng.choice([PLAIN_TEXT, NUMBERED_TEXT]).format(rng.choice(FONT_SIZES))
            cut = rng.randrange(len(text))
            text = text[:cut] + (rng.choice(PRINTABLE) if chance(rng, 0.5) else "")
        records.append({"type": "textBlock", "number": number, "text": text})
        layout = number if chance(rng, 0.9) else int16(rng)
        records.append({"type": "textLayout", "number": layout, "sub": rng.choice([0, 0, 1]),
                        "textBlock": number if chance(rng, 0.9) else int16(rng)})
        page_text = {"type": "pageText", "page": rng.randint(1, pages + (1 if chance(rng, 0.1) else 0)),
                     "sub": rng.randint(0, 3), "textLayout": layout if chance(rng, 0.9) else int16(rng)}
        for key in ["hOffset", "vPosition", "flags"]:
            if chance(rng, 0.6):
                page_text[key] = rng.choice([0, 20, 0x14, -628, int16(rng)]) if key != "flags" else \
                    rng.choice([0, 0x14, int16(rng)])
        records.append(page_text)
        number += rng.randint(1, 3)
    # Keys are unique within a type.
    seen, unique = set(), []
    for record in records:
        key = (record["type"], record.get("number", record.get("page")), record.get("sub"))
        if key not in seen:
            seen.add(key)
            unique.append(record)
    rng.shuffle(unique)
    scenario["records"] = unique
    return True


# ---------------------------------------------------------------------------
# The helper and the host

def feature_helper(rng, scenario):
    if not chance(rng, 0.3):
        return False
    helper = {}
    if chance(rng, 0.05):
        helper["present"] = False
    if chance(rng, 0.08):
        helper["loadedByHost"] = False
    for key, usual in [("initByFinale", 1), ("version", 2), ("handshake", 1)]:
        if chance(rng, 0.08):
            helper[key] = rng.choice([0, usual + 1, 0x10000 + usual, int32(rng)])
    if chance(rng, 0.1):
        helper["missing"] = rng.sample(HELPER_ENTRIES, rng.randint(1, 3))
    pages = len(scenario.get("score", {}).get("pages", []))
    systems = sum(len(p["systems"]) for p in scenario.get("score", {}).get("pages", []))
    if pages and chance(rng, 0.3):
        helper["failSystemRangeOnPage"] = sorted(rng.sample(range(1, pages + 1), rng.randint(1, pages)))
    if systems and chance(rng, 0.3):
        helper["failLayoutInfo"] = sorted(rng.sample(range(1, systems + 1), rng.randint(1, systems)))
    scenario["helper"] = helper
    return True


def feature_version_value(rng, scenario):
    if not chance(rng, 0.4):
        return False
    scenario["versionValue"] = rng.choice([2000, 0, -7, 26, int32(rng)])
    return True


def feature_host_refusals(rng, scenario):
    if not chance(rng, 0.15):
        return False
    scenario["host"] = {"refuseCreate": [
        {"type": rng.choice(["textBlock", "textLayout", "pageText"]), "nth": rng.randint(1, 6)}
        for _ in range(rng.randint(1, 3))]}
    return True


def feature_terminate(rng, scenario):
    if not chance(rng, 0.1):
        return False
    scenario["terminate"] = False
    return True


def feature_planted_libraries(rng, scenario):
    if not chance(rng, 0.12):
        return False
    scenario["plantedLibraries"] = rng.sample(["currentFolder", "path"], rng.randint(1, 2))
    return True


# Plug-in folders named in characters the ANSI code page may not hold: in
# Cyrillic, in Japanese, with a dotless i (which 1252 writes as "i"), and one
# deep enough to take the plug-in's path past MAX_PATH.
PLUGIN_FOLDERS = ["\u041d\u043e\u0442\u044b\\Plug-ins", "\u697d\u8b5c\\Plug-ins", "Ayd\u0131n\\Plug-ins",
                  "Finale 2000\\Plug-ins", "\\".join(["Engraving projects of the season"] * 8) + "\\Plug-ins"]


def feature_plugin_folder(rng, scenario):
    """A plug-in folder of another name, now and then the code page, and a library of the helper's name in the
    folder the dotless i's look-alike names."""
    if not chance(rng, 0.12):
        return False
    folder = rng.choice(PLUGIN_FOLDERS)
    scenario["pluginFolder"] = folder
    if chance(rng, 0.6):
        scenario["codePage"] = rng.choice([1252, 1251])
    if chance(rng, 0.5):
        scenario.setdefault("plantedLibraries", []).append({"folder": "Aydin\\Plug-ins"})
    return True


def feature_init_count(rng, scenario):
    if not chance(rng, 0.1):
        return False
    scenario["initCount"] = rng.choice([2, 2, 3])
    return True


def feature_after_unload(rng, scenario):
    if not chance(rng, 0.15):
        return False
    after = {}
    if chance(rng, 0.7):
        after["messages"] = rng.choice([1, 4, 7, 30])
    if chance(rng, 0.7):
        after["documentWindows"] = rng.choice([1, 1, 2, 5])
    scenario["afterUnload"] = after
    return True


# ---------------------------------------------------------------------------
# The registry

REGISTRY_TYPES = [0, 1, 2, 3, 4, 5, 7, 11, 0x7FFFFFFF, 0xFFFFFFFF]
REGISTRY_LENGTHS = [0, 1, 2, 3, 4, 29, 30, 31, 64]


def settings_image(rng):
    """A stored settings record, usually one the options dialog could have written."""
    fields = [rng.randint(1, 9), rng.randint(1, 12), rng.randint(-1000, 1000), rng.randint(-1000, 1000),
              rng.choice(FONT_SIZES + [int16(rng)]), rng.choice([0, 1, int16(rng)]), rng.choice([0, 1])]
    data = b"".join((v & 0xFFFF).to_bytes(2, "little") for v in fields)
    data += rng.choice([0, 1, 5]).to_bytes(4, "little")
    data += (rng.choice([0, 1, 2, 3, int16(rng)]) & 0xFFFF).to_bytes(2, "little")
    data += bytes(8) + (rng.randint(1, 12)).to_bytes(2, "little")
    return data.hex()


def choices_image(rng):
    """The extra choices beside the record, usually as the plug-in writes them: 4 bytes, bit 2 the boxes
    shown, bits 0 and 1 their ticks; now and then ticks without the show bit, or a value not understood."""
    if chance(rng, 0.75):
        return rng.choice(["04000000", "05000000", "06000000", "07000000", "01000000", "03000000"])
    return rng.choice(["0f000000", "04000080", "ffffffff", "0700", "0400000000", "00000000", ""])


def registry_value(rng, name):
    if name.lower() == "userdialog" and chance(rng, 0.6):
        data = settings_image(rng)
    elif name.lower() == "userextras" and chance(rng, 0.7):
        data = choices_image(rng)
    elif name.lower() == "showwarning" and chance(rng, 0.6):
        data = rng.choice(["0000", "0100", "ffff", "0001"])
    else:
        lengths = REGISTRY_LENGTHS + [rng.randint(0, 300)] + ([5000] if chance(rng, 0.05) else [])
        data = hex_bytes(rng, rng.choice(lengths))
    if chance(rng, 0.7):
        return data
    return {"type": rng.choice(REGISTRY_TYPES), "hex": data}


def feature_registry(rng, scenario):
    if not chance(rng, 0.6):
        return False
    values = {}
    for name in ["ShowWarning", "UserDialog", "UserExtras"]:
        if chance(rng, 0.6):
            values[rng.choice([name, name, name.lower(), name.upper()])] = registry_value(rng, name)
    if chance(rng, 0.15):
        values[rng.choice(["Other", "ShowWarnings", "UserDialo", ""])] = registry_value(rng, "other")
    scenario["registry"] = values
    # Now and then a key whose access list refuses the plug-in everything.
    if chance(rng, 0.1):
        scenario["registryLocked"] = True
    return True


# ---------------------------------------------------------------------------
# The menu bar, document windows and other messages

def near_miss(rng):
    text = COMMAND_TEXT
    change = rng.randrange(4)
    if change == 0:
        return text + rng.choice([" ", " (copy)", "x"])
    if change == 1:
        return text[:rng.randrange(len(text))]
    if change == 2:
        return text.replace("&", "")
    return text.lower() if chance(rng, 0.5) else text.upper()


def menu_items(rng, depth):
    items = []
    for _ in range(rng.randint(0, 4)):
        item = {}
        roll = rng.random()
        if roll < 0.2:
            item["text"] = COMMAND_TEXT
        elif roll < 0.35:
            item["text"] = near_miss(rng)
        elif roll < 0.5:
            item["text"] = None
        else:
            item["text"] = rng.choice(["&New", "&Open", "Kelmoor", "Tamber", ""])
        if chance(rng, 0.8):
            item["id"] = rng.choice([17002, 100, 1, 0, -1, int32(rng)])
        if depth < 2 and chance(rng, 0.25):
            item["items"] = menu_items(rng, depth + 1)
        items.append(item)
    return items


def feature_menu_bar(rng, scenario):
    if not chance(rng, 0.45):
        return False
    bar = []
    if chance(rng, 0.3):  # a maximised document's system menu leads the bar
        bar.append({"text": None, "items": [{"text": "&Restore", "id": 61728}]})
    for name in rng.sample(["&File", "&Edit", "&View", "&Tools", "&Options", "&Plug-ins", "&Window"],
                           rng.randint(0, 7)):
        bar.append({"text": name, "items": menu_items(rng, 1)})
    if chance(rng, 0.5):
        position = rng.randint(0, len(bar))
        bar.insert(position, {"text": "&Plug-ins", "items": [
            {"text": "Kelmoor", "items": [{"text": COMMAND_TEXT, "id": rng.choice([17002, 16999, 5])}]}]})
    scenario["menuBar"] = bar
    return True


def feature_document_windows(rng, scenario):
    if not chance(rng, 0.5):
        return False
    scenario["documentWindows"] = rng.choice([1, 1, 2, 3, 0, 12])
    return True


def feature_messages_before(rng, scenario):
    if not chance(rng, 0.3):
        return False
    scenario["messagesBefore"] = rng.choice([1, 2, 3, 4, 7, 20, 300])
    return True


# ---------------------------------------------------------------------------
# Blocks another process holds, and what the system refuses

def block_name(rng, scenario):
    published = "stavenor" + str(scenario.get("versionValue", 0))
    return rng.choice([published, published, "stavenor", "Stavenor" + str(scenario.get("versionValue", 0)),
                       "other"])


def feature_existing_blocks(rng, scenario):
    if not chance(rng, 0.2):
        return False
    blocks = {}
    for _ in range(rng.randint(1, 2)):
        name = block_name(rng, scenario)
        blocks[name] = {"name": name, "hex": hex_bytes(rng, rng.choice([4, 4, 5, 8, 64, 4096]))}
    scenario["existingBlocks"] = list(blocks.values())
    return True


def feature_system_refusals(rng, scenario):
    if not chance(rng, 0.15):
        return False
    scenario["systemRefuses"] = rng.sample(["windowThread", "openProcess", "hook", "mapping", "view"],
                                           rng.randint(1, 2))
    return True


# ---------------------------------------------------------------------------
# Invocations: keys held, dialogs with their actions, message boxes

def page_text(rng, pages):
    """What a user types into a page field: usually a page of the score."""
    if chance(rng, 0.8):
        return str(rng.randint(1, max(1, pages)))
    return latin1_text(rng, NUMBER_TEXT, 4)


def measurement_text(rng):
    """What a user types into the H or V field: usually a small number."""
    if chance(rng, 0.75):
        return rng.choice(["0", "1", "-1", "0.5", "12", "-30", "250", "-250", "1000", "72"])
    return latin1_text(rng, NUMBER_TEXT if chance(rng, 0.7) else PRINTABLE, 6)


def key_action(rng, template):
    """A key press: a key of the dialog manager's, now and then pressed again, or Alt with an underlined
    letter."""
    if chance(rng, 0.2):
        return ["key", "Alt+" + rng.choice(MNEMONICS[template])]
    key = rng.choice(KEYS)
    if chance(rng, 0.15):
        return ["key", key, rng.choice([2, 3, 5, 16])]
    return ["key", key]


def keyboard_actions(rng, template, pages):
    """A keyboard user's actions: keys, and typing into a field once the field has the focus."""
    if template == OPTIONS and chance(rng, 0.3):
        field = rng.choice(FIELDS)
        more = page_text(rng, pages) if field in (110, 112) else rng.choice(["0", "5", "-", ".5", "12"])
        return [["type", field, page_text(rng, pages) if field in (110, 112) else measurement_text(rng)],
                ["key", rng.choice(["End", "Home", "Backspace", "Left"])], ["keys", more]]
    return [key_action(rng, template)]


def options_action(rng, pages):
    roll = rng.random()
    if roll < 0.3:
        return ["click", rng.choice([105, 106, 108, 109, 118] + CHOICE_BOXES)]
    if roll < 0.5:
        control = rng.choice(list(LISTS))
        return ["select", control, rng.randrange(LISTS[control])]
    if roll < 0.8:
        field = rng.choice(FIELDS)
        return ["type", field, page_text(rng, pages) if field in (110, 112) else measurement_text(rng)]
    return ["spin", rng.choice(SPINNERS), rng.choice(["up", "down"])]


def more_choices(rng):
    """More choices picked from the options dialog's system menu with the keyboard, which shows or hides
    the extra choices, or the menu opened and left with two Esc. Each sequence leaves the menu closed, so
    that no later key picks one of its other items (Move is not simulated)."""
    return rng.choice([[["key", "Alt+Space"], ["keys", "o"]],
                       [["key", "Alt+Space"], ["keys", "O"]],
                       [["key", "Alt+Space"], ["key", "Up"], ["key", "Enter"]],
                       [["key", "Alt+Space"], ["key", "End"], ["key", "Space"]],
                       [["key", "Alt+Space"], ["key", "Esc"], ["key", "Esc"]]])


def dialog_step(rng, template, pages, keyboard, closing=None):
    actions = []
    if template == OPTIONS:
        for _ in range(rng.choice([0, 0, 1, 2, 3, 4])):
            if chance(rng, 0.15):
                actions += more_choices(rng)
                if keyboard and chance(rng, 0.3):
                    actions.append(["keys", rng.choice(["e", "b", "eb"])])
            elif keyboard and chance(rng, 0.6):
                actions += keyboard_actions(rng, template, pages)
            else:
                actions.append(options_action(rng, pages))
    elif chance(rng, 0.3):
        actions = [["key", "Alt+D"] if keyboard and chance(rng, 0.5) else ["click", 130]]
    if closing is None:
        closing = rng.choice({OPTIONS: [1, 1, 1, 121, 121, 2], CONFIRM: [6, 6, 6, 7]}[template])
    if not chance(rng, 0.1):  # else the dialog is left open
        if keyboard and chance(rng, 0.6):
            # Enter presses the default button, or the focused one; Esc is Cancel; Alt reaches Remove,
            # Yes and No by their letters.
            actions.append(["key", rng.choice({OPTIONS: ["Enter", "Enter", "Esc", "Alt+R"],
                                               CONFIRM: ["Enter", "Enter", "Esc", "Alt+Y", "Alt+N"]}[template])])
        else:
            actions.append(["click", closing])
    if chance(rng, 0.05):  # an action after the dialog closed
        actions.append(["click", rng.choice(CLICKABLE[template])])
    return {"dialog": template, "actions": actions}


def pickable_from_menu(bar):
    """Whether a user can pick the command from this menu bar: the host's command item is the first,
    depth first, whose text is the command's and which opens no submenu, and every menu on the way to it
    must have a text to be opened by."""
    def search(items, reachable):
        for item in items:
            text = item.get("text")
            if "items" in item:
                found = search(item["items"], reachable and bool(text))
                if found is not None:
                    return found
            elif text == COMMAND_TEXT:
                return reachable
        return None
    return bool(search(bar or [], True)) and any("items" in item for item in bar)


def invocation(rng, pages, bar):
    entry = {}
    if chance(rng, 0.15):
        entry["ctrl"] = True
    if chance(rng, 0.15):
        entry["shift"] = True
    if chance(rng, 0.3):
        starts = ["otherProgram", "call"] + (["menuKeyboard", "menuMouse"] if pickable_from_menu(bar) else [])
        entry["start"] = rng.choice(starts)
    keyboard = chance(rng, 0.35)
    steps = []
    if chance(rng, 0.7):
        steps.append(dialog_step(rng, CONFIRM, pages, keyboard))
    if chance(rng, 0.85):
        steps.append(dialog_step(rng, OPTIONS, pages, keyboard))
    # Remove asks before it deletes; OK may bring up an error.
    for _ in range(rng.choice([0, 1, 1, 1, 2])):
        steps.append({"messageBox": rng.choice(ANSWERS + ["yes"])})
    if chance(rng, 0.08):
        rng.shuffle(steps)
    if steps:
        entry["ui"] = steps
    return entry


def feature_invocations(rng, scenario):
    if not chance(rng, 0.9):
        return False
    pages = len(scenario.get("score", {}).get("pages", []))
    bar = scenario.get("menuBar")
    scenario["invocations"] = [invocation(rng, pages, bar) for _ in range(rng.choice([1, 1, 2, 2, 3, 4]))]
    return True


def feature_layout_changed(rng, scenario):
    """The engraver changes the layout before some run: its pages and systems replaced, their count too."""
    runs = scenario.get("invocations", [])
    if not runs or not chance(rng, 0.3):
        return False
    # A changed score replaces the whole score: what is not laid out anew
    # (the unit, the part mode, the host version) is carried over.
    kept = {key: value for key, value in scenario.get("score", {}).items() if key != "pages"}
    for run in rng.sample(runs, rng.randint(1, len(runs))):
        count = rng.choice([0, 1, 2, 3, 5, 8])
        run["score"] = dict(kept, pages=[{"systems": [system(rng) for _ in range(rng.choice([0, 1, 2, 3, 4]))]}
                                         for _ in range(count)])
    return True


FEATURES = [
    ("pages", feature_pages),
    ("page geometry", feature_page_geometry),
    ("unit", feature_unit),
    ("part mode", feature_part_mode),
    ("host version", feature_host_version),
    ("existing records", feature_records),
    ("helper", feature_helper),
    ("version value", feature_version_value),
    ("host refusals", feature_host_refusals),
    ("no termination", feature_terminate),
    ("planted libraries", feature_planted_libraries),
    ("initialised again", feature_init_count),
    ("after the unload", feature_after_unload),
    ("registry", feature_registry),
    ("menu bar", feature_menu_bar),
    ("document windows", feature_document_windows),
    ("other messages", feature_messages_before),
    ("existing blocks", feature_existing_blocks),
    ("system refusals", feature_system_refusals),
    ("invocations", feature_invocations),
    ("plug-in folder", feature_plugin_folder),
    ("layout changed between runs", feature_layout_changed),
]


# Kinds of users and starts inside the invocations, counted apart from the
# features that make them.
def keyboard_user(scenario):
    return any(action[0] in ("key", "keys") for run in scenario.get("invocations", [])
               for step in run.get("ui", []) for action in step.get("actions", []))


def started_as(*starts):
    return lambda scenario: any(run.get("start") in starts for run in scenario.get("invocations", []))


def choices_touched(scenario):
    """Whether the extra choices come into play: stored, switched on or off from the system menu, or their
    boxes clicked."""
    stored = any(name.lower() == "userextras" for name in scenario.get("registry", {}) or {})
    acted = any(action in (["click", 127], ["click", 128], ["key", "Alt+Space"])
                for run in scenario.get("invocations", []) for step in run.get("ui", [])
                for action in step.get("actions", []))
    return stored or acted


KINDS = [
    ("the extra choices", choices_touched),
    ("keyboard user", keyboard_user),
    ("command from the menu", started_as("menuKeyboard", "menuMouse")),
    ("command by another program", started_as("otherProgram")),
]


def generate(rng):
    """One random scenario and the names of the features (and kinds) it has."""
    scenario, used = {}, []
    for name, feature in FEATURES:
        if feature(rng, scenario):
            used.append(name)
    used += [name for name, has in KINDS if has(scenario)]
    return scenario, used
