"""Whether the guide's pictures can show what they are drawn for, at the
scale they are drawn: a drawing's scale is its width in pixels over the
width of its viewBox, and a divider's glyph is the box of the strokes drawn
for it.

- Every divider a page's caption counts (so many dividers, so many removed)
  is drawn there, and is seen: its glyph at least MIN_SEEN_PX wide on the
  page drawing, or in a zoomed inset of the same run and page.
- Dividers whose glyphs come within TOUCHING_PX of one another cover one
  another: a badge beside them must name each of them and count them.
- In an inset that compares, marks of different sources lie at least
  MIN_APART_PX apart, from middle to middle.
"""
import re

MIN_SEEN_PX = 3
TOUCHING_PX = 2
MIN_APART_PX = 4


class Drawing:
    """A page drawing or a zoomed inset as the guide's check reads it."""

    def __init__(self, run, kind, page, width, view, compare=None):
        self.run, self.kind, self.page, self.width, self.compare = run, kind, page, width, compare
        self.view = [float(n) for n in view.split()]
        self.marks = []  # the marks' attributes, with "classes", "points" and "data-key"
        self.badges = []  # {"keys": [...], "count": "2", "text": "2"}
        self.caption = None

    @property
    def scale(self):
        return self.width / self.view[2] if self.width else None

    def where(self):
        return f"{self.run or 'a comparison'}, {self.kind} of page {self.page}"


def box(mark):
    xs = [x for x, _ in mark["points"]]
    ys = [y for _, y in mark["points"]]
    return min(xs), min(ys), max(xs), max(ys)


def dividers(drawing):
    return [mark for mark in drawing.marks if mark["points"]]


def touching(a, b, slack):
    return a[0] - slack <= b[2] and b[0] - slack <= a[2] and a[1] - slack <= b[3] and b[1] - slack <= a[3]


def key(mark):
    return mark["data-key"]


def check_stacks(drawing, problems):
    marks = dividers(drawing)
    slack = TOUCHING_PX / drawing.scale
    for badge in drawing.badges:
        if not (badge["count"] == str(len(badge["keys"])) == badge["text"].strip()):
            problems.append(f"{drawing.where()}: a badge counts {badge['text'].strip()!r} for {badge['keys']}")
    for i, a in enumerate(marks):
        for b in marks[i + 1:]:
            if not touching(box(a), box(b), slack):
                continue
            if drawing.compare and a.get("data-source") != b.get("data-source"):
                continue  # compared marks are told apart by their sources' colours and labels
            if not any(key(a) in badge["keys"] and key(b) in badge["keys"] for badge in drawing.badges):
                problems.append(f"{drawing.where()}: dividers {key(a)} and {key(b)} lie on top of one another "
                                "without a badge that counts them")


def seen_in_inset(drawing, mark, drawings):
    for inset in drawings:
        if inset.kind == "inset" and inset.run == drawing.run and inset.page == drawing.page:
            for other in dividers(inset):
                left, _, right, _ = box(other)
                if key(other) == key(mark) and (right - left) * inset.scale >= MIN_SEEN_PX:
                    return True
    return False


def check_seen(drawing, drawings, problems):
    for mark in dividers(drawing):
        left, _, right, _ = box(mark)
        if (right - left) * drawing.scale < MIN_SEEN_PX and not seen_in_inset(drawing, mark, drawings):
            problems.append(f"{drawing.where()}: divider {key(mark)} is drawn {(right - left) * drawing.scale:.1f} px "
                            "wide, and no zoomed inset of this run shows it")


def check_caption(drawing, problems):
    if drawing.kind != "page" or drawing.caption is None:
        return
    counted = re.search(r"(\d+) dividers?\b", drawing.caption)
    gone = re.search(r"(\d+) removed", drawing.caption)
    present = [m for m in drawing.marks if "divider" in m["classes"] and "removed" not in m["classes"]]
    removed = [m for m in drawing.marks if "divider" in m["classes"] and "removed" in m["classes"]]
    if counted is None or int(counted.group(1)) != len(present):
        problems.append(f"{drawing.where()}: the caption {drawing.caption!r} counts what is not drawn "
                        f"({len(present)} dividers drawn)")
    if int(gone.group(1) if gone else 0) != len(removed):
        problems.append(f"{drawing.where()}: the caption {drawing.caption!r}, {len(removed)} removed dividers drawn")


def middle(mark):
    _, top, _, bottom = box(mark)
    return (top + bottom) / 2


def check_apart(drawing, problems):
    if not drawing.compare:
        return
    marks = dividers(drawing)
    if len({m.get("data-source") for m in marks}) < 2:
        problems.append(f"{drawing.where()}: it compares, but shows marks of one source only")
    for i, a in enumerate(marks):
        for b in marks[i + 1:]:
            if a.get("data-source") == b.get("data-source"):
                continue
            apart = abs(middle(a) - middle(b)) * drawing.scale
            if apart < MIN_APART_PX:
                problems.append(f"{drawing.where()}: {key(a)} of {a.get('data-source')} and {key(b)} of "
                                f"{b.get('data-source')} are drawn {apart:.1f} px apart")


def problems(drawings):
    """What the pictures cannot show, as lines."""
    found = []
    for drawing in drawings:
        if drawing.scale is None:
            found.append(f"{drawing.where()}: drawn without a width, at no known scale")
            continue
        check_stacks(drawing, found)
        check_seen(drawing, drawings, found)
        check_caption(drawing, found)
        check_apart(drawing, found)
    return found


# ---------------------------------------------------------------- the checks' own fixture


def mark(page_key, left, top, size, status="added", source=None):
    """A divider mark whose glyph is a square of `size` EVPUs at (left, top)."""
    points = [(left, top), (left + size, top), (left + size, top + size), (left, top + size)]
    attributes = {"data-key": page_key, "classes": {"divider", status}, "points": points}
    if source:
        attributes["data-source"] = source
    return attributes


def drawing(kind, marks, badges=(), caption=None, run="c-1/1/after", width=100, compare=None):
    """A drawing of 1000 EVPUs' width: at width 100, a tenth of a pixel an EVPU."""
    result = Drawing(run, kind, "2", width, "0 0 1000 1000", compare)
    result.marks, result.badges, result.caption = list(marks), list(badges), caption
    return result


BADGE = {"keys": ["2:0", "2:1"], "count": "2", "text": "2"}
# (row, drawings, what the checks must say; None: nothing)
FIXTURE = [
    ("two dividers apart, counted", [drawing("page", [mark("2:0", 0, 0, 50), mark("2:1", 0, 500, 50)],
                                             caption="Page 2 · 2 dividers")], None),
    ("two dividers on top of each other, no badge",
     [drawing("page", [mark("2:0", 0, 0, 50), mark("2:1", 0, 10, 50)])], "without a badge"),
    ("two dividers on top of each other, with a badge",
     [drawing("page", [mark("2:0", 0, 0, 50), mark("2:1", 0, 10, 50)], [BADGE])], None),
    ("a badge that miscounts", [drawing("page", [mark("2:0", 0, 0, 50), mark("2:1", 0, 10, 50)],
                                        [dict(BADGE, text="3")])], "a badge counts '3'"),
    ("a divider too small to see", [drawing("page", [mark("2:0", 0, 0, 20)])], "no zoomed inset"),
    ("a small divider zoomed in an inset", [drawing("page", [mark("2:0", 0, 0, 20)]),
                                            drawing("inset", [mark("2:0", 0, 0, 20)], width=400)], None),
    ("a caption counting more than is drawn",
     [drawing("page", [mark("2:0", 0, 0, 50)], caption="Page 2 · 2 dividers")], "counts what is not drawn"),
    ("a removed divider the caption does not count",
     [drawing("page", [mark("2:0", 0, 0, 50), mark("2:1", 0, 500, 50, "removed")], caption="Page 2 · 1 divider")],
     "1 removed dividers drawn"),
    ("compared dividers a pixel apart",
     [drawing("inset", [mark("2:0", 0, 100, 50, source="A"), mark("2:0", 0, 110, 50, source="B")],
              compare="vertical")], "are drawn 1.0 px apart"),
    ("compared dividers apart", [drawing("inset", [mark("2:0", 0, 100, 50, source="A"),
                                                   mark("2:0", 0, 160, 50, source="B")], compare="vertical")],
     None),
]


def self_test():
    """The fixture's rows each found or passed as they should; what went wrong, as lines."""
    wrong = []
    for row, drawings, expected in FIXTURE:
        found = problems(drawings)
        if expected is None and found:
            wrong.append(f"{row}: found {found}")
        elif expected is not None and not any(expected in line for line in found):
            wrong.append(f"{row}: expected {expected!r}, found {found}")
    return wrong
