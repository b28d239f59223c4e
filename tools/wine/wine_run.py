"""Running Windows programs under Wine from Python, for the tests and the
demo: their output is read from files, not pipes, since a Wine program may
start Wine's services, which inherit its handles and would keep a pipe open
long after it ended."""
import os
import subprocess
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
