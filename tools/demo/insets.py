"""Zoomed insets: one gap of a page drawn large enough to see what a page
drawing is too small to show (a small divider, two dividers a few EVPUs
apart), with a scale bar in the score's unit.

An inset is a figure of class "inset" holding an SVG of a fixed width
(INSET_PX, which fits a phone's screen, so that it is never drawn smaller)
whose viewBox is the region of the page it shows, in EVPUs: its scale is
the width over the viewBox's width. Its marks are drawn by the page
drawings' own code. An inset that compares has data-compare="vertical":
its marks carry data-source (what they come from: a case, or new against
kept), and a dimension line between the compared marks says how far apart
they are.
"""
import html

import render_pages
import units

INSET_PX = 280
INSET_HEIGHT_PX = 320
LABEL_PX = 11


def esc(value):
    return html.escape(str(value), quote=True)


fmt = render_pages.fmt


def middle(mark):
    """The middle of a mark's glyph, in EVPUs from the top of the paper."""
    left, top, right, bottom = render_pages.glyph_box(mark)
    return (top + bottom) / 2


def in_gap(mark, laid, gap):
    """Whether a mark hangs in the gap below system `gap` (1-based): its middle between the middles of
    that system and the next."""
    upper, lower = laid[gap - 1], laid[gap]
    y = middle(mark)
    return (upper["top"] + upper["bottom"]) / 2 < y < (lower["top"] + lower["bottom"]) / 2


def in_gap_of_page(mark, laid, gap):
    """Whether a mark that can be drawn hangs in the gap."""
    return "x" in mark and mark["divider"] and bool(mark["size"]) and in_gap(mark, laid, gap)


def region(page, laid, gap, marks, span=None):
    """The part of the page an inset of gap `gap` shows: (x, y, width, height) in EVPUs, and its scale
    in pixels an EVPU. Vertically the last staff above the gap to the first staff below it, or `span`
    EVPUs around the middle of its dividers; across, from just outside the margin the dividers are
    measured from."""
    upper, lower = laid[gap - 1], laid[gap]
    last_top, last_height = upper["staves"][-1]
    first_top, first_height = lower["staves"][0]
    if span:
        centre = sum(middle(mark) for mark in marks) / len(marks) if marks else (last_top + first_top) / 2
        top, bottom = centre - span / 2, centre + span / 2
    else:
        top, bottom = last_top - 24, first_top + first_height + 24
    scale = INSET_HEIGHT_PX / (bottom - top)
    width = INSET_PX / scale
    if marks and all(mark["right"] for mark in marks):
        x = page["width"] - page["right"] + 0.2 * width - width
    else:
        x = page["left"] - 0.2 * width
    return (x, top, width, bottom - top), scale


def scale_bar(view, scale, unit):
    """A bar of a round length in the score's unit, at the inset's bottom left, with its label."""
    x, y, width, height = view
    length, label = units.scale_bar(unit, 0.45 * width)
    px = 1 / scale
    left, base = x + 8 * px, y + height - 8 * px
    back = (f'<rect x="{fmt(left - 4 * px)}" y="{fmt(base - (LABEL_PX + 4) * px)}" '
            f'width="{fmt(length + (8 + 4 * len(label) * LABEL_PX / 6) * px)}" height="{fmt((LABEL_PX + 8) * px)}"/>')
    return (f'<g class="scale-bar">{back}<path d="M{fmt(left)} {fmt(base - 4 * px)}V{fmt(base)}H{fmt(left + length)}'
            f'V{fmt(base - 4 * px)}"/><text x="{fmt(left + length + 4 * px)}" y="{fmt(base)}" '
            f'font-size="{fmt(LABEL_PX * px)}">{esc(label)}</text></g>')


def dimension(a, b, x, scale, unit):
    """A vertical dimension line from y = a to y = b at x, with the distance in the score's unit."""
    px = 1 / scale
    top, bottom = min(a, b), max(a, b)
    label = units.in_unit(bottom - top, unit)
    return (f'<g class="dimension"><path d="M{fmt(x - 4 * px)} {fmt(top)}H{fmt(x + 4 * px)}M{fmt(x)} {fmt(top)}'
            f'V{fmt(bottom)}M{fmt(x - 4 * px)} {fmt(bottom)}H{fmt(x + 4 * px)}"/>'
            f'<text x="{fmt(x + 6 * px)}" y="{fmt((top + bottom) / 2)}" font-size="{fmt(LABEL_PX * px)}">'
            f"{esc(label)}</text></g>")


def draw_inset(page, laid, marks, removed, gap, unit, span=None, sources=None):
    """A zoomed view of gap `gap` with the marks that hang in it.

    `sources`, when the inset compares, names each mark's source (by its position in `marks`); the
    marks of each source are labelled and a dimension line joins the first mark of each source to the
    first of the next. Returns (the SVG, its scale, the distances compared in EVPUs)."""
    here = [mark for mark in removed + marks if in_gap_of_page(mark, laid, gap)]
    inside = {id(mark) for mark in here}
    view, scale = region(page, laid, gap, here, span)
    x, y, width, height = view
    out = [f'<svg class="zoomed" width="{INSET_PX}" height="{fmt(height * scale)}" '
           f'viewBox="{fmt(x)} {fmt(y)} {fmt(width)} {fmt(height)}" xmlns="http://www.w3.org/2000/svg" '
           f'role="img" aria-label="The gap below system {gap}, zoomed in: '
           f'{render_pages.plural(len(here), "divider")} hang in it">',
           f'<rect class="paper-zoomed" x="{fmt(x)}" y="{fmt(y)}" width="{fmt(width)}" height="{fmt(height)}"/>',
           f'<rect class="margins" x="{page["left"]}" y="{page["top"]}" '
           f'width="{page["width"] - page["left"] - page["right"]}" '
           f'height="{page["height"] - page["top"] - page["bottom"]}"/>']
    out += render_pages.draw_systems(laid, page["left"], page["width"] - page["right"])
    distances = []
    if sources is None:
        out += render_pages.draw_marks([m for m in marks if id(m) in inside], [m for m in removed if id(m) in inside],
                                       unit, scale)
    else:
        firsts = []
        for index, mark in enumerate(marks):
            if id(mark) not in inside:
                continue
            source = sources[index]
            drawn = render_pages.draw_mark(mark, unit)
            out.append(drawn.replace("<g ", f'<g data-source="{esc(source)}" ', 1))
            if source not in [name for name, _ in firsts]:
                firsts.append((source, mark))
        px = 1 / scale
        for (name, mark), (_, other) in zip(firsts, firsts[1:]):
            distances.append(abs(middle(mark) - middle(other)))
        label_x = max(render_pages.glyph_box(mark)[2] for _, mark in firsts) + 6 * px if firsts else x
        for name, mark in firsts:
            out.append(f'<text class="source-label" x="{fmt(label_x)}" y="{fmt(middle(mark))}" '
                       f'font-size="{fmt(LABEL_PX * px)}">{esc(name)}</text>')
        longest = max((len(name) for name, _ in firsts), default=1)
        dim_x = label_x + (0.6 * LABEL_PX * longest + 8) * px
        for (_, mark), (_, other) in zip(firsts, firsts[1:]):
            out.append(dimension(middle(mark), middle(other), dim_x, scale, unit))
    out.append(scale_bar(view, scale, unit))
    out.append("</svg>")
    return "".join(out), scale, distances
