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
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "wine"))
import render_pages  # noqa: E402
import wine_run  # noqa: E402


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


def run_scenario(scenario_path, output, native=None, wine_host=None, helper=None):
    """Runs a scenario file keeping the document after each run: over the simulation (`native`, the
    runner) or on the real DLL under Wine (`wine_host`, with `helper`), which also takes the pictures
    into OUTPUT/screenshots, compressed. Writes OUTPUT/result.json. Returns (the finished process,
    the result or None when the run failed, the pictures' folder or None)."""
    screenshots = None
    if native:
        done = wine_run.run([native, "--document-after-each", scenario_path])
    else:
        screenshots = os.path.join(output, "screenshots")
        if os.path.isdir(screenshots):
            for name in os.listdir(screenshots):
                os.remove(os.path.join(screenshots, name))
        os.makedirs(screenshots, exist_ok=True)
        host = os.path.abspath(wine_host)
        done = wine_run.run(["wine", host, "--helper", wine_run.windows_path(helper), "--document-after-each",
                             "--screenshots", wine_run.windows_path(screenshots),
                             wine_run.windows_path(scenario_path)], cwd=os.path.dirname(host), timeout=300)
    if done.returncode != 0:
        return done, None, screenshots
    with open(os.path.join(output, "result.json"), "w", encoding="utf-8") as file:
        file.write(done.stdout)
    if screenshots:
        for name in os.listdir(screenshots):
            compress_png(os.path.join(screenshots, name))
    return done, json.loads(done.stdout), screenshots


def describe_ui(item, templates):
    if "dialog" in item:
        dialog = item["dialog"]
        what = {20128: "the options dialog", 20129: "the final-layout warning"}.get(dialog, f"dialog {dialog}")
        actions = []
        for action in item.get("actions", []):
            said = render_pages.describe_action(templates.get(dialog), action["action"])
            actions.append(said + (" (refused)" if action.get("refused") else ""))
        return f"{what}: the user " + (", ".join(actions) if actions else "closes it")
    box = item["messageBox"]
    return f"message \"{box['caption']}\": {box['text']}"


def dividers(marks):
    """The marks that are dividers of a known size."""
    return [mark for mark in marks if mark["divider"] and mark["size"] is not None]


def summarize(scenario, result, pictures):
    """Run by run and page by page, what the user did and saw and the dividers placed and removed,
    read from the document after each run as the drawings read it."""
    pages = scenario.get("score", {}).get("pages", [])
    geometry, _ = render_pages.page_geometry(scenario)
    templates = render_pages.read_dialog_templates(render_pages.DIALOG_TEMPLATES)
    lines = [f"Score: {len(pages)} pages, "
             f"{sum(len(page.get('systems', [])) for page in pages)} systems"]
    before = render_pages.marks_of(render_pages.records_of_scenario(scenario), geometry)
    for number, invocation in enumerate(result["invocations"], 1):
        lines.append("")
        lines.append(f"{invocation.get('name', f'Run {number}')} (result {invocation['result']})")
        for item in invocation["ui"]:
            lines.append("  " + describe_ui(item, templates))
        after, removed = render_pages.compare(before, render_pages.marks_of(invocation["records"], geometry))
        placed = dividers(mark for mark in after if mark["status"] == "added")
        removed = dividers(removed)
        for page in range(1, len(pages) + 1):
            here = sorted((mark for mark in placed if mark["page"] == page), key=lambda mark: -mark["vPosition"])
            gone = [mark for mark in removed if mark["page"] == page]
            if not here and not gone:
                continue
            words = []
            if here:
                origin = "right" if here[0]["right"] else "left"
                at = ", ".join(str(mark["vPosition"]) for mark in here)
                words.append(f"{len(here)} placed, size {here[0]['size']}, {origin} margin "
                             f"{here[0]['hOffset']:+d}, at v {at}")
            if gone:
                sizes = ", ".join(sorted({str(mark["size"]) for mark in gone}))
                words.append(f"{len(gone)} removed (size {sizes})")
            lines.append(f"  page {page}: " + "; ".join(words))
        if not placed and not removed:
            lines.append("  no divider placed or removed")
        before = after
    lines.append("")
    lines.append(f"Dividers left in the score: {len(dividers(before))}")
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
    done, result, screenshots = run_scenario(scenario_path, args.output, args.native, args.wine_host, args.helper)
    if result is None:
        print(done.stderr, end="", file=sys.stderr)
        print(f"demo: the run failed ({done.returncode})", file=sys.stderr)
        return 1

    page = os.path.join(args.output, "index.html")
    # The description's first clause names the score.
    title = (scenario.get("description") or os.path.basename(args.score)).split(": ")[0]
    arguments = ["--scenario", scenario_path, "--result", os.path.join(args.output, "result.json"), "--output", page,
                 "--title", title]
    if screenshots:
        arguments += ["--screenshots", screenshots]
    status = render_pages.main(arguments)
    if status != 0:
        print(f"demo: the pictures could not be drawn ({status})", file=sys.stderr)
        return 1
    pictures = page
    if screenshots:
        pictures += f" (with {len(os.listdir(screenshots))} screenshots from {screenshots})"
    print(summarize(scenario, result, pictures))
    return 0


if __name__ == "__main__":
    sys.exit(main())
