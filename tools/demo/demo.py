#!/usr/bin/env python3
"""The demo: a score, the engraver's three runs of the command, and what they
did to the score, as a short summary and as pictures.

    demo.py --score SCORE.json --story STORY.json --output FOLDER
            (--native RUNNER | --wine-host FINALE.EXE --helper HELPER.fxt)

The score file gives the world (its score, and whatever else it sets up); the
story gives the runs (its invocations replace the score file's). The runner
runs the combined scenario and keeps the document after each run: the
native one over the simulation, or the real DLL under Wine, which also
takes a picture of each dialog and message box. The page drawings are made
from the records the plug-in created, beside the pictures, in one page:
FOLDER/index.html.
"""
import argparse
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

PAGE_TEXTS_FLAGS_RIGHT = 0x14
SIZE = re.compile(r"\^size\((-?\d+)\)")
HERE = os.path.dirname(os.path.abspath(__file__))


def windows_path(path):
    return "Z:" + os.path.abspath(path)


def run(command, **kwargs):
    """Runs a command with its output in files, so that no program it starts
    (Wine's services) can hold a pipe of ours open."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=out, stderr=err, **kwargs)
        out.seek(0)
        err.seek(0)
        return done.returncode, out.read().decode("utf-8"), err.read().decode("utf-8", "replace")


def compress_png(path):
    """Rewrites a PNG whose image data are stored, not compressed, as the Wine
    runner writes them, with its image data compressed."""
    with open(path, "rb") as file:
        data = file.read()
    signature, chunks, at = data[:8], [], 8
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        chunks.append((kind, data[at + 8:at + 8 + length]))
        at += 12 + length
    image = zlib.compress(zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT")), 9)
    out = [signature]
    for kind, body in chunks:
        if kind == b"IDAT":
            if image is None:
                continue
            body, image = image, None
        out.append(struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body)))
    with open(path, "wb") as file:
        file.write(b"".join(out))


def combine(score_file, story_file, output):
    with open(score_file, encoding="utf-8") as file:
        scenario = json.load(file)
    with open(story_file, encoding="utf-8") as file:
        story = json.load(file)
    for key in ("invocations", "versionValue"):
        if key in story:
            scenario[key] = story[key]
    path = os.path.join(output, "scenario.json")
    with open(path, "w", encoding="utf-8") as file:
        json.dump(scenario, file, indent=1, ensure_ascii=False)
    return scenario, path


def sizes_by_layout(records):
    texts = {block["number"]: block["text"] for block in records["textBlocks"]}
    sizes = {}
    for layout in records["textLayouts"]:
        match = SIZE.search(texts.get(layout["textBlock"], ""))
        if match:
            sizes[layout["number"]] = int(match.group(1))
    return sizes


def dividers(records):
    """The document's dividers by (page, sub): their size, offsets and origin."""
    sizes = sizes_by_layout(records)
    found = {}
    for text in records["pageTexts"]:
        size = sizes.get(text["textLayout"])
        if size is None:
            continue
        found[(text["page"], text["sub"])] = {
            "size": size,
            "v": text["vPosition"],
            "h": text["hOffset"],
            "right": (text["flags"] or 0) & PAGE_TEXTS_FLAGS_RIGHT == PAGE_TEXTS_FLAGS_RIGHT,
        }
    return found


# The controls a user acts on, by dialog and id, as the dialogs label them.
CONTROLS = {
    20129: {6: "Yes", 7: "No", 130: "Don't show this message in the future"},
    20128: {1: "OK", 2: "Cancel", 121: "Remove", 103: "Font size", 105: "last/first staff lines",
            106: "staff systems boundaries", 108: "All pages", 109: "Selected pages", 110: "first page",
            112: "last page", 115: "H", 117: "V", 118: "Auto-adjust V", 120: "Right margin origin",
            122: "first page", 123: "last page", 124: "H", 125: "V", 126: "Right margin origin"},
}
FONT_SIZES = [8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48]
ORIGINS = ["Never", "Always", "On Odd Pages", "On Even Pages"]


def describe_action(dialog, action):
    verb, control = action[0], action[1]
    name = CONTROLS.get(dialog, {}).get(control, f"control {control}")
    if verb == "click":
        return f"clicks {name}"
    if verb == "select":
        entries = FONT_SIZES if control == 103 else ORIGINS if control == 120 else []
        entry = entries[action[2]] if action[2] < len(entries) else f"entry {action[2]}"
        return f"picks {name} {entry}"
    if verb == "type":
        return f"types \"{action[2]}\" into {name}"
    return f"clicks {name}'s {action[2]} arrow"


def describe_ui(item):
    if "dialog" in item:
        dialog = item["dialog"]
        what = {20128: "the options dialog", 20129: "the final-layout warning"}.get(dialog, f"dialog {dialog}")
        actions = []
        for action in item.get("actions", []):
            actions.append(describe_action(dialog, action["action"]) + (" (refused)" if action.get("refused") else ""))
        return f"{what}: the user " + (", ".join(actions) if actions else "closes it")
    box = item["messageBox"]
    return f"message \"{box['caption']}\": {box['text']}"


def summarize(scenario, result, pictures):
    pages = scenario.get("score", {}).get("pages", [])
    lines = [f"Score: {len(pages)} pages, "
             f"{sum(len(page.get('systems', [])) for page in pages)} systems"]
    before = {}
    for number, invocation in enumerate(result["invocations"], 1):
        lines.append("")
        lines.append(f"{invocation.get('name', f'Run {number}')} (result {invocation['result']})")
        for item in invocation["ui"]:
            lines.append("  " + describe_ui(item))
        after = dividers(invocation["records"])
        placed = {key: value for key, value in after.items() if key not in before}
        removed = {key: value for key, value in before.items() if key not in after}
        for page in range(1, len(pages) + 1):
            here = sorted((v for k, v in placed.items() if k[0] == page), key=lambda d: -d["v"])
            gone = [v for k, v in removed.items() if k[0] == page]
            if not here and not gone:
                continue
            words = []
            if here:
                origin = "right" if here[0]["right"] else "left"
                at = ", ".join(f"{d['v']}" for d in here)
                words.append(f"{len(here)} placed, size {here[0]['size']}, {origin} margin {here[0]['h']:+d},"
                             f" at v {at}")
            if gone:
                words.append(f"{len(gone)} removed (size {', '.join(sorted({str(d['size']) for d in gone}))})")
            lines.append(f"  page {page}: " + "; ".join(words))
        if not placed and not removed:
            lines.append("  no divider placed or removed")
        before = after
    lines.append("")
    lines.append(f"Dividers left in the score: {len(before)}")
    lines.append(f"Pictures: {pictures}")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--score", required=True)
    parser.add_argument("--story", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--native")
    parser.add_argument("--wine-host")
    parser.add_argument("--helper")
    args = parser.parse_args()

    os.makedirs(args.output, exist_ok=True)
    scenario, scenario_path = combine(args.score, args.story, args.output)
    screenshots = None
    if os.path.isdir(os.path.join(args.output, "screenshots")):
        for name in os.listdir(os.path.join(args.output, "screenshots")):
            os.remove(os.path.join(args.output, "screenshots", name))
    if args.native:
        status, output, errors = run([args.native, "--document-after-each", scenario_path])
    else:
        screenshots = os.path.join(args.output, "screenshots")
        os.makedirs(screenshots, exist_ok=True)
        host = os.path.abspath(args.wine_host)
        status, output, errors = run(["wine", host, "--helper", windows_path(args.helper), "--document-after-each",
                                      "--screenshots", windows_path(screenshots), windows_path(scenario_path)],
                                     cwd=os.path.dirname(host), timeout=300)
    if status != 0:
        print(errors, end="", file=sys.stderr)
        print(f"demo: the run failed ({status})", file=sys.stderr)
        return 1
    result_path = os.path.join(args.output, "result.json")
    with open(result_path, "w", encoding="utf-8") as file:
        file.write(output)
    result = json.loads(output)
    if screenshots:
        for name in os.listdir(screenshots):
            compress_png(os.path.join(screenshots, name))

    page = os.path.join(args.output, "index.html")
    # The description's first clause names the score.
    title = (scenario.get("description") or os.path.basename(args.score)).split(": ")[0]
    command = [sys.executable, os.path.join(HERE, "render_pages.py"), "--scenario", scenario_path, "--result",
               result_path, "--output", page, "--title", title]
    if screenshots:
        command += ["--screenshots", screenshots]
    status, _, errors = run(command)
    if status != 0:
        print(errors, end="", file=sys.stderr)
        print(f"demo: the pictures could not be drawn ({status})", file=sys.stderr)
        return 1
    pictures = page
    if screenshots:
        pictures += f" (with {len(os.listdir(screenshots))} screenshots from {screenshots})"
    print(summarize(scenario, result, pictures))
    return 0


if __name__ == "__main__":
    sys.exit(main())
