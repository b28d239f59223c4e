"""Shrinking a scenario that shows a difference to a small one that still
does.

The smaller candidates are made over the JSON tree without knowing the
language: drop one member of an object or one entry of a list (an
invocation, a step, an action, a record, a menu item, a page, a system, a
registry value...), then simplify one value (a number to 0 or half, a text or
a hex string to half its length). A candidate the runner refuses as
malformed simply does not show the difference, so the runner itself keeps
the candidates valid. The first candidate that still differs is taken and
the search starts again from it, until no candidate does or the budget of
tries is spent.
"""
import copy
import json


def _paths(value, path=()):
    """Every place in the tree, parents before children."""
    yield path, value
    if isinstance(value, dict):
        for key, child in value.items():
            yield from _paths(child, path + (key,))
    elif isinstance(value, list):
        for index, child in enumerate(value):
            yield from _paths(child, path + (index,))


def _replace(tree, path, new):
    tree = copy.deepcopy(tree)
    parent = tree
    for step in path[:-1]:
        parent = parent[step]
    if new is _DROP:
        del parent[path[-1]]
    else:
        parent[path[-1]] = new
    return tree


_DROP = object()


def _simpler(value):
    if isinstance(value, bool) or value is None:
        return []
    if isinstance(value, int):
        return [v for v in dict.fromkeys([0, 1, value // 2]) if v != value and abs(v) < abs(value) + 1]
    if isinstance(value, str):
        if not value:
            return []
        shorter = [value[:len(value) // 2], value[1:], value[:-1]]
        if all(c in "0123456789abcdefABCDEF" for c in value) and len(value) % 2 == 0:
            shorter = [value[:len(value) // 2 // 2 * 2], value[2:], value[:-2]]
        return [s for s in dict.fromkeys(shorter) if s != value]
    return []


def candidates(scenario):
    """Smaller scenarios, the ones that remove most first."""
    places = list(_paths(scenario))[1:]
    for path, _ in places:  # drop whole members and entries, the biggest first
        yield _replace(scenario, path, _DROP)
    for path, value in places:
        for simpler in _simpler(value):
            yield _replace(scenario, path, simpler)


def shrink(scenario, still_differs, budget=400, log=None):
    """The smallest scenario reached from SCENARIO for which still_differs holds."""
    tries, tried = 0, set()
    progress = True
    while progress and tries < budget:
        progress = False
        for candidate in candidates(scenario):
            if tries >= budget:
                break
            key = json.dumps(candidate, sort_keys=True)
            if key in tried:
                continue
            tried.add(key)
            tries += 1
            if still_differs(candidate):
                scenario = candidate
                progress = True
                if log:
                    log(f"shrinking: {len(str(scenario))} characters after {tries} tries")
                break
    return scenario, tries
