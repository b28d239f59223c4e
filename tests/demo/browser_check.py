#!/usr/bin/env python3
"""Opens a page in a real browser at the widths people read it at, and checks
its layout.

usage: browser_check.py --shots FOLDER PAGE.html [PAGE.html ...]
       browser_check.py --self-test

Debian's chromium, headless, driven through chromium-driver by Debian's
python3-selenium. At each of WIDTHS pixels the page fails when:

- two cards or figures overlap (`.case`, `.run-card`, `figure`, `.step`,
  `section`, none inside the other);
- anything is wider than the window, or the page scrolls sideways;
- an image does not load;
- the page uses a script (a script element, an on... attribute, a
  javascript: link);
- a zoomed inset is drawn narrower than its own width (its scale is what
  the guide's checks measure distances at).

A screenshot of the whole page at each width is kept in FOLDER, in pieces
from the top, as NAME-WIDTH-01.png, NAME-WIDTH-02.png, ...
--self-test runs the checks on small pages made to break each rule once,
and on one that breaks none.
"""
import argparse
import base64
import os
import shutil
import signal
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from checklist import Checklist  # noqa: E402

try:
    import selenium  # noqa: F401
except ImportError:
    # Debian's python3-selenium, also when another python3 comes first on PATH.
    sys.path.append("/usr/lib/python3/dist-packages")
try:
    from selenium import webdriver  # noqa: E402
    from selenium.webdriver.chrome.service import Service  # noqa: E402
except ImportError:
    webdriver = None

SKIPPED = 77  # CTest's skip code

WIDTHS = [360, 800, 1024, 1280, 1920]
HEIGHT = 900
SHOT_HEIGHT = 4000  # a long page is kept in pieces that picture viewers open
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
# As root and on a machine without a network: no sandbox, nothing fetched in
# the background, a profile of its own.
FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--disable-dev-shm-usage", "--hide-scrollbars"]

# Run in the page by the test (the page itself has no script): what breaks the
# layout at the current width.
MEASURE = """
const width = document.documentElement.clientWidth;
const out = {width: width, scrollWidth: document.documentElement.scrollWidth, wide: [], overlaps: [],
             images: [], scripts: [], insets: []};
const name = (e) => {
  let text = e.tagName.toLowerCase();
  if (e.id) text += '#' + e.id;
  const cls = e.getAttribute('class');
  if (cls) text += '.' + cls.trim().split(/\\s+/).join('.');
  const owner = e.closest('[id]');
  if (owner && owner !== e) text += ' in #' + owner.id;
  return text;
};
for (const e of document.body.querySelectorAll('*')) {
  if (e.closest('svg') && e.tagName.toLowerCase() !== 'svg') continue;
  const r = e.getBoundingClientRect();
  if (r.width === 0 && r.height === 0) continue;
  if (r.right > width + 0.5 || r.left < -0.5) out.wide.push(name(e) + ' spans ' + Math.round(r.left) + ' to ' +
                                                         Math.round(r.right));
}
const boxes = Array.from(document.querySelectorAll('.case, .run-card, figure, .step, section'));
for (let i = 0; i < boxes.length; i++) {
  const a = boxes[i].getBoundingClientRect();
  for (let j = i + 1; j < boxes.length; j++) {
    if (boxes[i].contains(boxes[j]) || boxes[j].contains(boxes[i])) continue;
    const b = boxes[j].getBoundingClientRect();
    const x = Math.min(a.right, b.right) - Math.max(a.left, b.left);
    const y = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
    if (x > 0.5 && y > 0.5) out.overlaps.push(name(boxes[i]) + ' and ' + name(boxes[j]) + ' by ' +
                                              Math.round(x) + ' x ' + Math.round(y) + ' px');
  }
}
for (const img of document.images) {
  if (!img.complete || img.naturalWidth === 0) out.images.push(name(img) + ' ' + (img.alt || '(no alt)'));
  else if (Math.abs(img.clientWidth / img.clientHeight - img.naturalWidth / img.naturalHeight) > 0.02)
    out.images.push(name(img) + ' drawn out of proportion');
}
for (const s of document.scripts) out.scripts.push('a script element');
for (const e of document.querySelectorAll('*')) {
  for (const a of e.attributes) {
    if (/^on/i.test(a.name)) out.scripts.push(name(e) + ' has ' + a.name);
    if (/^\\s*javascript:/i.test(a.value)) out.scripts.push(name(e) + ' links to javascript:');
  }
}
for (const svg of document.querySelectorAll('figure.inset svg[width]')) {
  const want = parseFloat(svg.getAttribute('width'));
  const got = svg.getBoundingClientRect().width;
  if (Math.abs(got - want) > 0.5) out.insets.push(name(svg.closest('figure')) + ' drawn ' + Math.round(got) +
                                                  ' px wide, not ' + want);
}
return out;
"""


def die_with_parent():
    """In the child before it runs chromedriver: SIGTERM when this check ends, even when it is killed."""
    import ctypes
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def descendants(pid):
    """The process ids below a process, read from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8") as file:
                stat = file.read()
        except OSError:
            continue
        parent = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


class Browser:
    """Chromium under chromedriver, with a fresh profile; everything it started is stopped by process
    id when it closes."""

    def __enter__(self):
        self.profile = tempfile.mkdtemp(prefix="stavenor-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in FLAGS + [f"--user-data-dir={self.profile}", f"--window-size={WIDTHS[0]},{HEIGHT}"]:
            options.add_argument(flag)
        self.service = Service(CHROMEDRIVER, log_path=os.devnull, popen_kw={"preexec_fn": die_with_parent})
        self.driver = None
        try:
            self.driver = webdriver.Chrome(service=self.service, options=options)
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        process = getattr(self.service, "process", None)
        started = descendants(process.pid) if process else []
        try:
            if self.driver is not None:
                self.driver.quit()
        finally:
            self.service.stop()
            for pid in started:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            shutil.rmtree(self.profile, ignore_errors=True)

    def open(self, path):
        self.driver.get("file://" + os.path.abspath(path))

    def measure(self, width):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": width, "height": HEIGHT, "deviceScaleFactor": 1, "mobile": False})
        return self.driver.execute_script(MEASURE)

    def screenshot(self, stem):
        """The whole page in pieces of SHOT_HEIGHT pixels from the top: STEM-01.png, STEM-02.png, ..."""
        size = self.driver.execute_cdp_cmd("Page.getLayoutMetrics", {})["cssContentSize"]
        width = int(size["width"])
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": width, "height": SHOT_HEIGHT, "deviceScaleFactor": 1, "mobile": False})
        for index, top in enumerate(range(0, int(size["height"]), SHOT_HEIGHT), 1):
            # The clip is in the page's coordinates; the piece is scrolled into view first.
            self.driver.execute_script(f"window.scrollTo(0, {top})")
            height = min(SHOT_HEIGHT, int(size["height"]) - top)
            shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {
                "format": "png", "clip": {"x": 0, "y": top, "width": width, "height": height, "scale": 1}})
            with open(f"{stem}-{index:02d}.png", "wb") as file:
                file.write(base64.b64decode(shot["data"]))


def problems(report):
    """What a measurement found wrong, as lines."""
    found = []
    if report["scrollWidth"] > report["width"]:
        found.append(f"the page scrolls sideways ({report['scrollWidth']} px wide)")
    found += [f"wider than the window: {what}" for what in report["wide"][:5]]
    found += [f"overlap: {what}" for what in report["overlaps"][:5]]
    found += [f"image not shown right: {what}" for what in report["images"][:5]]
    found += [f"script: {what}" for what in report["scripts"][:5]]
    found += [f"inset shrunk: {what}" for what in report["insets"][:5]]
    return found


def check_page(browser, page, shots, checks):
    browser.open(page)
    name = os.path.splitext(os.path.basename(page))[0]
    if os.path.basename(os.path.dirname(os.path.abspath(page))):
        name = os.path.basename(os.path.dirname(os.path.abspath(page))) + "-" + name
    for width in WIDTHS:
        found = problems(browser.measure(width))
        checks(not found, f"{page} at {width} px:\n  " + "\n  ".join(found))
        if shots:
            for old in os.listdir(shots):
                if old.startswith(f"{name}-{width}-"):
                    os.remove(os.path.join(shots, old))
            browser.screenshot(os.path.join(shots, f"{name}-{width}"))


# ---------------------------------------------------------------- the self-test

CARD = '<div class="case" style="width: 200px; height: 100px; background: #ddd"></div>'
GOOD_PNG = ("iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAIAAAB7QOjdAAAAD0lEQVR4nGP4z8DAwMAAAA4AAf+Y"
            "wDkbAAAAAElFTkSuQmCC")
# (row, body, what the check must say; None: nothing)
FIXTURES = [
    ("a page that breaks nothing",
     f'<main>{CARD}{CARD}<figure><img alt="two pixels" style="max-width: 100%" '
     f'src="data:image/png;base64,{GOOD_PNG}"></figure></main>', None),
    ("two cards on top of each other",
     f'<main style="position: relative">{CARD}<div class="case" style="position: absolute; top: 50px; '
     'width: 200px; height: 100px"></div></main>', "overlap: div.case and div.case"),
    ("a figure wider than a phone", '<figure style="width: 500px; margin: 0">x</figure>',
     "wider than the window: figure"),
    ("an image that does not load", '<figure><img alt="lost" src="data:image/png;base64,AAAA"></figure>',
     "image not shown right: img lost"),
    ("an image out of proportion",
     f'<figure><img alt="squashed" style="width: 100px; height: 100px" src="data:image/png;base64,{GOOD_PNG}">'
     '</figure>', "drawn out of proportion"),
    ("a script element", "<p>text</p><script>1</script>", "script: a script element"),
    ("an on-attribute", '<p onclick="x()">text</p>', "has onclick"),
    ("a shrunk inset",
     '<div style="width: 200px"><figure class="inset" style="margin: 0"><svg width="300" viewBox="0 0 10 10" '
     'style="max-width: 100%"></svg></figure></div>', "inset shrunk: figure.inset drawn 200 px wide"),
]


def self_test(browser, checks):
    with tempfile.TemporaryDirectory() as folder:
        for row, body, expected in FIXTURES:
            page = os.path.join(folder, "page.html")
            with open(page, "w", encoding="utf-8") as file:
                file.write(f'<!DOCTYPE html><html><head><meta charset="utf-8"></head>'
                           f'<body style="margin: 0">{body}</body></html>')
            browser.open(page)
            found = problems(browser.measure(WIDTHS[0]))
            if expected is None:
                checks(not found, f"{row}: found {found}")
            else:
                checks(any(expected in line for line in found), f"{row}: expected {expected!r}, found {found}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--shots", help="the folder the screenshots are kept in")
    parser.add_argument("--self-test", action="store_true")
    parser.add_argument("pages", nargs="*")
    args = parser.parse_args()
    # A test's time-out ends the check by SIGTERM: the browser is stopped on the way out.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    missing = [path for path in (CHROMIUM, CHROMEDRIVER) if not os.path.exists(path)]
    if webdriver is None or missing:
        print("no browser to check in (Debian's chromium, chromium-driver and python3-selenium): "
              "./run test installs them")
        return SKIPPED
    for page in args.pages:
        if not os.path.exists(page):
            print(f"{page} is missing: the check that writes it did not run")
            return SKIPPED
    checks = Checklist()
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    with Browser() as browser:
        if args.self_test:
            self_test(browser, checks)
        for page in args.pages:
            check_page(browser, page, args.shots, checks)
    return checks.report()


if __name__ == "__main__":
    sys.exit(main())
