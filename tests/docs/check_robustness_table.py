#!/usr/bin/env python3
"""Checks that every row of the tables of docs/robustness.md whose last
column is "Test" names a test, and that every test it names exists.

    check_robustness_table.py --unit-tests BINARY SOURCE_DIR

A name in backticks in a row's last cell is a test: `Suite.Test` a unit
test that BINARY lists (a parameterised one by its suite and test name
without instance or parameter), `scenario.NAME` a file
tests/scenarios/NAME.json with its expected result, `fuzz.NAME` a fuzz
harness fuzz/NAME.cpp with a seed corpus, `setup.NAME` a case of the setup
program's test under Wine, the function case_NAME of
tests/wine/installer_check.py that its list of cases runs, `wine.NAME` a
test of the Wine runner that cmake/wine_test_host.cmake adds.
"""
import argparse
import os
import re
import subprocess
import sys


def unit_tests(binary):
    listed = subprocess.run([binary, "--gtest_list_tests"], check=True, capture_output=True, text=True).stdout
    names = set()
    suite = None
    for line in listed.splitlines():
        if not line.startswith(" "):
            suite = line.split("#")[0].strip().rstrip(".").split("/")[-1]
        else:
            test = line.split("#")[0].strip().split("/")[0]
            names.add(f"{suite}.{test}")
    return names


def exists(name, source, units):
    kind, _, rest = name.partition(".")
    if kind == "scenario":
        folder = os.path.join(source, "tests", "scenarios")
        return all(os.path.isfile(os.path.join(folder, rest + ext)) for ext in (".json", ".expected.json"))
    if kind == "setup":
        with open(os.path.join(source, "tests", "wine", "installer_check.py"), encoding="utf-8") as check:
            text = check.read()
        cases = re.search(r"^CASES = \[(.*?)\]\nUSER_CASES = \[(.*?)\]", text, re.S | re.M)
        listed = re.findall(r"case_(\w+)", cases.group(1) + "," + cases.group(2)) if cases else []
        return f"\ndef case_{rest}(world):" in text and rest in listed
    if kind == "wine":
        with open(os.path.join(source, "cmake", "wine_test_host.cmake"), encoding="utf-8") as tests:
            return f"add_test(NAME wine.{rest}\n" in tests.read()
    if kind == "fuzz":
        corpus = os.path.join(source, "fuzz", "corpus", rest)
        return os.path.isfile(os.path.join(source, "fuzz", rest + ".cpp")) and os.path.isdir(corpus) and os.listdir(corpus)
    return name in units


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--unit-tests", required=True)
    parser.add_argument("source")
    args = parser.parse_args()
    units = unit_tests(args.unit_tests)

    problems = []
    rows = 0
    checked = False  # the table being read has a "Test" column last
    in_table = False
    with open(os.path.join(args.source, "docs", "robustness.md"), encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            if not line.startswith("|"):
                in_table = False
                continue
            cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
            if not in_table:
                in_table = True
                checked = cells[-1] == "Test"
                continue
            if not checked or set("".join(cells)) <= set("-"):
                continue
            rows += 1
            names = re.findall(r"`([A-Za-z_]+\.[A-Za-z0-9_]+)`", cells[-1])
            if not names:
                problems.append(f"line {number}: the row names no test")
            for name in names:
                if not exists(name, args.source, units):
                    problems.append(f"line {number}: no test {name}")
    for problem in problems:
        print(f"docs/robustness.md: {problem}", file=sys.stderr)
    print(f"{rows} rows, {len(problems)} problems")
    return 1 if problems or rows == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
