"""Lengths and sizes in the engraver's words: a length in the score's unit,
with inches, millimetres and EVPUs beside it; a font size in points.

A score's unit is the code of its measurement unit, as the options dialog's
H and V fields show lengths in it: 1 EVPUs, 2 inches, 3 centimetres,
4 points, 5 picas, 6 spaces; any other code shows EVPUs.
"""

EVPUS_PER_INCH = 288
EVPUS_PER_POINT = 4
MM_PER_INCH = 25.4

# code: (EVPUs a unit, its short name, its name in a sentence)
UNITS = {
    1: (1, "EVPUs", "EVPUs"),
    2: (EVPUS_PER_INCH, "in", "inches"),
    3: (EVPUS_PER_INCH / 2.54, "cm", "centimetres"),
    4: (EVPUS_PER_POINT, "pt", "points"),
    5: (48, "pc", "picas"),
    6: (24, "sp", "spaces"),
}


def unit_of(code):
    return UNITS.get(code, UNITS[1])


def number(value, decimals):
    """A number with at most so many decimals, without trailing zeros, and a real minus sign."""
    text = f"{value:.{decimals}f}".rstrip("0").rstrip(".")
    if text in ("-0", ""):
        text = "0"
    return text.replace("-", "\u2212")


def evpus(value):
    return f"{number(value, 1)} EVPU" + ("" if abs(value) == 1 else "s")


def in_unit(value, code, decimals=3):
    """A length of EVPUs in the unit alone: "0.5 in"."""
    per, short, _ = unit_of(code)
    if short == "EVPUs":
        return evpus(value)
    return f"{number(value / per, decimals)} {short}"


def length(value, code):
    """A length of EVPUs as the engraver reads it: in the score's unit first, then inches, millimetres
    and EVPUs, each once: "0.5 in (12.7 mm, 144 EVPUs)"."""
    first = in_unit(value, code)
    others = [in_unit(value, 2), f"{number(value / EVPUS_PER_INCH * MM_PER_INCH, 1)} mm", evpus(value)]
    beside = [text for text in others if text != first]
    return f"{first} ({', '.join(beside)})"


def size(points):
    return f"{points} pt"


def scale_bar(code, most):
    """A round length in the unit that is at most `most` EVPUs long: (its EVPUs, its label)."""
    per, short, _ = unit_of(code)
    best = None
    for step in (0.01, 0.02, 0.05, 0.1, 0.2, 0.25, 0.5, 1, 2, 5, 10, 20, 50, 100, 200, 500):
        if step * per <= most:
            best = step
    if best is None:
        best = 0.01
    label = evpus(best * per) if short == "EVPUs" else f"{number(best, 2)} {short}"
    return best * per, label
