"""The guide's style sheet: a layout that holds from a phone's 360 pixels to
a wide screen's 1920, and reads on paper.

Cards sit in a grid whose columns are never narrower than their content
allows (a column is at least 420 pixels, or the whole width when that is
less), pictures scale down with their proportions kept, and the zoomed
insets keep their own width, which fits a phone. `used(css, page)` keeps of
a style sheet only the rules whose classes the page uses.
"""
import re

import render_pages

GUIDE_STYLE = """
* { box-sizing: border-box; }
body { margin: 0; font: 16px/1.55 system-ui, -apple-system, "Segoe UI", sans-serif; color: var(--ink);
       background: #eef0f3; overflow-wrap: break-word; }
header { background: var(--ink); color: #fff; padding: 24px clamp(12px, 4vw, 40px); }
header h1 { margin: 0 0 8px; font-size: 28px; font-weight: 600; }
header p { margin: 6px 0; max-width: 46em; }
main { max-width: 1400px; margin: 0 auto; padding: 8px clamp(8px, 3vw, 32px) 48px; }
main > section, main > nav { background: #fff; border-radius: 8px; padding: 16px clamp(12px, 3vw, 28px); margin: 20px 0;
                 box-shadow: 0 1px 3px rgba(0,0,0,.12); }
h2 { margin: 4px 0 10px; font-size: 22px; }
h3 { font-size: 17px; margin: 6px 0; }
h4 { font-size: 14px; margin: 10px 0 4px; color: #5b6775; }
p, li, dd { max-width: 46em; }
a { color: #1f5f9e; }
nav ol { padding-left: 1.4em; columns: 2 16em; }
dl.glossary { display: grid; grid-template-columns: minmax(7em, auto) 1fr; gap: 6px 18px; margin: 0; }
dl.glossary dt { font-weight: 600; }
dl.glossary dd { margin: 0; }
.cases { display: grid; gap: 20px 28px; grid-template-columns: minmax(0, 1fr); }
.cases.side { grid-template-columns: repeat(auto-fill, minmax(min(100%, 420px), 1fr)); }
.case { border-top: 1px solid #d5dbe2; padding-top: 8px; min-width: 0; }
.point { background: #f6f8fb; border-left: 4px solid #3a6ea5; padding: 6px 12px; margin: 8px 0; }
.advice { background: #f4f8ec; border-left: 4px solid #6a9a3a; padding: 6px 12px; }
.runs { display: flex; flex-wrap: wrap; gap: 12px 28px; align-items: flex-start; }
.run-card { min-width: 0; max-width: 100%; }
.steps-card { flex: 1 1 340px; max-width: 520px; }
.drawing-card { flex: 0 1 auto; }
.run-name { margin: 8px 0 2px; font-weight: 600; }
.steps { padding-left: 1.4em; margin: 4px 0; }
.step { margin: 8px 0; }
.shot { margin: 6px 0 0; }
.shot img { display: block; max-width: 100%; height: auto; border: 1px solid #c5ccd4;
            box-shadow: 0 2px 6px rgba(0,0,0,.15); }
.shot figcaption, .inset figcaption { font-size: 13px; color: #5b6775; max-width: 280px; }
q.message { white-space: pre-line; font-style: italic; quotes: "\\201c" "\\201d"; }
.nothing { font-style: italic; }
.warn { color: #9a5b00; }
.note { color: #5b6775; font-style: italic; }
section.run { min-width: 0; max-width: 100%; }
svg.page { max-width: 100%; }
.sheet { min-width: 0; max-width: 100%; }
.run-body { display: flex; flex-wrap: wrap; gap: 16px 24px; align-items: flex-start; }
.inset { margin: 0; }
.inset svg { display: block; border: 1px solid #9fb3c8; background: var(--paper); }
.inset .halo { display: none; }
.scale-bar rect { fill: var(--paper); opacity: .9; }
.compare { display: flex; flex-wrap: wrap; gap: 16px 32px; margin-top: 12px; }
.paper-zoomed { fill: var(--paper); }
.scale-bar path, .dimension path { fill: none; stroke: var(--ink); stroke-width: 1.2px;
                                   vector-effect: non-scaling-stroke; }
.scale-bar text, .dimension text, .source-label { fill: var(--ink); font-family: sans-serif;
                                                  dominant-baseline: central; }
.scale-bar text { dominant-baseline: auto; }
.divider[data-source="A"] .stroke { fill: #1f5f9e; }
.divider[data-source="B"] .stroke { fill: var(--new); }
.divider[data-source="C"] .stroke { fill: #2e7d32; }
table { border-collapse: collapse; width: 100%; max-width: 60em; }
td, th { border-bottom: 1px solid #e1e5ea; padding: 4px 10px 4px 0; text-align: left; vertical-align: top; }
.legend div { min-width: 0; }
@media (max-width: 600px) {
  table, tbody, tr, td { display: block; }
  th { display: none; }
  tr { border-bottom: 1px solid #e1e5ea; padding: 4px 0; }
  td { border: none; padding: 0; }
  td:first-child { font-weight: 600; }
  table.controls td:last-child::before { content: "Shown in: "; }
  dl.glossary { grid-template-columns: minmax(0, 1fr); }
  dl.glossary dd { margin-bottom: 6px; }
  nav ol { columns: 1; }
}
@media print {
  body { background: #fff; font-size: 11pt; }
  header { background: none; color: #000; padding: 0 0 12pt; border-bottom: 2pt solid #000; }
  main { max-width: none; padding: 0; }
  main > section, main > nav { box-shadow: none; border-radius: 0; padding: 0; margin: 18pt 0 0; }
  h2 { break-after: avoid; }
  .case, figure, tr, .legend div, dl.glossary dd { break-inside: avoid; }
  .cases.side { grid-template-columns: repeat(2, minmax(0, 1fr)); }
  a { color: inherit; text-decoration: none; }
  nav { break-after: page; }
  .shot img { box-shadow: none; }
}
"""


def selectors_used(selector, classes):
    """Whether a selector's classes are all among the page's classes."""
    return all(name in classes for name in re.findall(r"\.([A-Za-z][\w-]*)", selector))


def used(css, page):
    """The rules of `css` that apply to `page`: those with a selector whose classes the page uses.
    Rules inside @media blocks are kept or dropped one by one."""
    classes = set()
    for value in re.findall(r'class="([^"]*)"', page):
        classes.update(value.split())

    def keep(block):
        out = []
        for selectors, body in re.findall(r"([^{}]+)\{([^{}]*)\}", block):
            chosen = [s.strip() for s in selectors.split(",") if selectors_used(s, classes)]
            if chosen:
                out.append(f"{', '.join(chosen)} {{{body}}}")
        return "\n".join(out)

    kept = []
    at = 0
    for match in re.finditer(r"@media[^{]+\{((?:[^{}]*\{[^{}]*\})*)\s*\}", css):
        kept.append(keep(css[at:match.start()]))
        inner = keep(match.group(1))
        if inner:
            kept.append(f"{match.group(0)[:match.group(0).index('{')].strip()} {{\n{inner}\n}}")
        at = match.end()
    kept.append(keep(css[at:]))
    return "\n".join(part for part in kept if part)


def style(page):
    """The guide's style sheet for `page`: the drawings', the message boxes' and its own, the rules it
    does not use left out."""
    return used(render_pages.MOCK_STYLE + render_pages.DRAWING_STYLE + GUIDE_STYLE, page)
