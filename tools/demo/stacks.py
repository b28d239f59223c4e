"""Dividers that a drawing shows on top of one another, and the badge that
counts them.

Running the command twice puts two dividers at the same place; dividers of
two sizes placed with Auto-adjust V share their edge and their middle. At
the scale of a drawing their glyphs then cover one another, and a reader
could count one where there are two. Marks whose glyphs come closer than a
couple of pixels at the drawing's scale form a stack; each stack gets a
badge beside it that says how many dividers lie there, new, kept and
removed alike (the title says which), so that every divider is seen and
counted.

A badge is an SVG group of class "stack" with data-keys, the keys
("page:sub") of its marks, and data-count.
"""
import html

# Glyphs nearer than this at the drawing's scale count as on top of one another.
TOUCHING_PX = 2
BADGE_RADIUS_PX = 8


def box(mark, em_of, drop_ems):
    """The box a mark's glyph covers, in EVPUs: (left, top, right, bottom). A divider's glyph is half
    an em square, its middle `drop_ems` below the anchor; anything else is a small square at the
    anchor."""
    if not mark["divider"] or not mark["size"] or mark["size"] <= 0:
        return (mark["x"] - 24, mark["y"] - 24, mark["x"] + 24, mark["y"] + 24)
    em = em_of(mark)
    left = mark["x"] - em / 2 if mark["right"] else mark["x"]
    middle = mark["y"] + drop_ems * em
    return (left, middle - em / 4, left + em / 2, middle + em / 4)


def touching(a, b, slack):
    return (a[0] - slack <= b[2] and b[0] - slack <= a[2] and a[1] - slack <= b[3] and b[1] - slack <= a[3])


def stacks(marks, boxes, slack):
    """The groups of two or more marks whose boxes touch, directly or through others, in mark order."""
    parent = list(range(len(marks)))

    def root(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i

    for i in range(len(marks)):
        for j in range(i + 1, len(marks)):
            if touching(boxes[i], boxes[j], slack):
                parent[root(j)] = root(i)
    groups = {}
    for i in range(len(marks)):
        groups.setdefault(root(i), []).append(i)
    return [members for members in groups.values() if len(members) > 1]


def fmt(value):
    value = round(value, 2)
    return str(int(value)) if value == int(value) else str(value)


def draw_badges(marks, boxes, scale, describe):
    """A badge beside every stack of `marks` at `scale` pixels an EVPU: in the margin the marks are
    measured from, on the left of a stack at the left margin and on its right at the right one.
    `describe(mark)` says what one mark is, for the badge's title."""
    out = []
    radius = BADGE_RADIUS_PX / scale
    for members in stacks(marks, boxes, TOUCHING_PX / scale):
        group = [marks[i] for i in members]
        left = min(boxes[i][0] for i in members)
        right = max(boxes[i][2] for i in members)
        top = min(boxes[i][1] for i in members)
        bottom = max(boxes[i][3] for i in members)
        on_right = all(mark.get("right") for mark in group)
        cx = right + 1.6 * radius if on_right else left - 1.6 * radius
        cy = (top + bottom) / 2
        keys = " ".join(f"{mark['page']}:{mark['sub']}" for mark in group)
        title = (f"{len(group)} dividers on top of one another: " +
                 "; ".join(describe(mark) for mark in group))
        out.append(f'<g class="stack" data-keys="{keys}" data-count="{len(group)}">'
                   f"<title>{html.escape(title)}</title>"
                   f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(radius)}"/>'
                   f'<text x="{fmt(cx)}" y="{fmt(cy)}" font-size="{fmt(radius * 1.3)}">{len(group)}</text></g>')
    return "".join(out)
