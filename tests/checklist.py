"""A list of named checks for the Python checks of the tests: each check
counts, each failure is kept with what it says, and the report prints them
and gives the exit code."""


class Checklist:
    def __init__(self):
        self.failures = []
        self.count = 0

    def __call__(self, ok, what):
        self.count += 1
        if not ok:
            self.failures.append(what)
        return ok

    def report(self):
        """Prints every failure and the counts; 1 when any check failed, else 0."""
        for failure in self.failures:
            print("FAIL", failure)
        print(f"{self.count - len(self.failures)} passed, {len(self.failures)} failed")
        return 1 if self.failures else 0
