"""Running Windows programs under Wine from Python, for the tests and the
demo: their output is read from files, not pipes, since a Wine program may
start Wine's services, which inherit its handles and would keep a pipe open
long after it ended."""
import json
import os
import subprocess
import sys
import tempfile

SKIPPED = 77  # CTest's skip code, for a test with no Wine environment to run in
NO_ENVIRONMENT = "no Wine environment (WINEPREFIX and DISPLAY): run the tests with ./run test"


def have_environment():
    """Whether ./run has made a Wine environment for the commands it runs."""
    return bool(os.environ.get("WINEPREFIX") and os.environ.get("DISPLAY"))


def windows_path(path):
    """A file's path as a Windows program under Wine opens it."""
    return "Z:" + os.path.abspath(path)


def run(command, **kwargs):
    """Runs a command without input; its output and errors come back as text."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=out, stderr=err, **kwargs)
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(command, done.returncode, out.read().decode("utf-8", "replace"),
                                           err.read().decode("utf-8", "replace"))


# Wine gives a process the ANSI code page of the Unix locale it starts with;
# these locales give the code pages the runs use (./run makes the two that
# Debian does not have from the start).
CODE_PAGE_LOCALES = {1252: "C.UTF-8", 1251: "ru_RU.UTF-8", 932: "ja_JP.UTF-8"}
DEFAULT_CODE_PAGE = 1252


def scenario_code_page(scenario, default=DEFAULT_CODE_PAGE):
    """The ANSI code page a scenario file runs under: its own, else the default."""
    with open(scenario, encoding="utf-8") as file:
        text = json.load(file)
    own = text.get("codePage") if isinstance(text, dict) else None
    return own if own in CODE_PAGE_LOCALES else default


def code_page_environment(code_page):
    """The environment of a Wine program that is to run under the code page:
    the locale that gives it, and the code page, which the test host checks
    that it has (a locale that does not exist gives another)."""
    environment = dict(os.environ)
    environment["LC_ALL"] = CODE_PAGE_LOCALES[code_page]
    environment["STAVENOR_CODE_PAGE"] = str(code_page)
    return environment


# FINALE.EXE's options that take a value; its one other argument is the scenario.
HOST_OPTIONS_WITH_VALUES = ("--module", "--helper", "--planted", "--expect", "--screenshots")


def host_scenario(arguments):
    """The scenario file among FINALE.EXE's arguments, or None."""
    skip = False
    for argument in arguments:
        if skip:
            skip = False
        elif argument in HOST_OPTIONS_WITH_VALUES:
            skip = True
        elif not argument.startswith("-"):
            return argument
    return None


if __name__ == "__main__":
    # wine_run.py locale FINALE-ARGUMENTS...: the locale to start the test
    # host with for the scenario among its arguments.
    if len(sys.argv) < 2 or sys.argv[1] != "locale":
        sys.exit("usage: wine_run.py locale FINALE.EXE-ARGUMENTS...")
    scenario = host_scenario(sys.argv[2:])
    try:
        code_page = scenario_code_page(scenario) if scenario else DEFAULT_CODE_PAGE
    except (OSError, ValueError):
        code_page = DEFAULT_CODE_PAGE
    print(CODE_PAGE_LOCALES[code_page])
