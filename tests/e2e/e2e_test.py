#!/usr/bin/env python3
"""End-to-end tests of the player, lumaframer.scr, under Wine on a virtual X display.

tests/e2e/run_e2e.sh runs this inside a fresh Wine environment (DISPLAY and
WINEPREFIX set). The tests live in the test_*.py modules beside it, over the
helpers of e2e_lib.py; a test class with `monitors = N` runs only in the pass
whose display has N monitors (run_e2e.sh's later passes), and only such
classes run there.

The summary lines follow GoogleTest's, so scripts/test.sh counts them.
"""

import argparse
import glob
import importlib
import inspect
import os
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e_lib import ARGS, PlayerTest, prepare_environment  # noqa: E402


class GTestStyleResult(unittest.TextTestResult):
    """Prints GoogleTest-like lines, which the test script counts."""

    def __init__(self, *args, **kw):
        super().__init__(*args, **kw)
        self.failed_tests = set()
        self.started = 0.0

    def startTest(self, test):
        super().startTest(test)
        self.started = time.monotonic()
        self.stream.write("[ RUN      ] %s\n" % test.id())
        self.stream.flush()

    def addSuccess(self, test):
        super().addSuccess(test)
        self.stream.write("[       OK ] %s (%d ms)\n" % (test.id(), (time.monotonic() - self.started) * 1000))

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self.failed_tests.add(test.id())
        self.stream.write(self._exc_info_to_string(err, test) + "[  FAILED  ] %s\n" % test.id())

    def addError(self, test, err):
        super().addError(test, err)
        self.failed_tests.add(test.id())
        self.stream.write(self._exc_info_to_string(err, test) + "[  FAILED  ] %s\n" % test.id())

    def addSkip(self, test, reason):
        super().addSkip(test, reason)
        self.stream.write("[  SKIPPED ] %s: %s\n" % (test.id(), reason))

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is not None:
            self.failed_tests.add(test.id())
            self.stream.write(self._exc_info_to_string(err, subtest) + "[  FAILED  ] %s\n" % subtest.id())


def test_classes():
    """Every test class of the test_*.py modules beside this file, in name order."""
    here = os.path.dirname(os.path.abspath(__file__))
    classes = []
    for path in sorted(glob.glob(os.path.join(here, "test_*.py"))):
        module = importlib.import_module(os.path.splitext(os.path.basename(path))[0])
        for _, cls in inspect.getmembers(module, inspect.isclass):
            if issubclass(cls, PlayerTest) and cls is not PlayerTest and cls.__module__ == module.__name__:
                classes.append(cls)
    return classes


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lumaframer", required=True, help="the native lumaframer command")
    parser.add_argument("--player", required=True, help="lumaframer.scr of the Windows build")
    parser.add_argument("--probe", required=True, help="lf_e2e_probe.exe of the Windows build")
    parser.add_argument("--windows-command", required=True, help="lumaframer.exe of the Windows build")
    parser.add_argument("--builder-page", required=True, help="the address F1 opens")
    parser.add_argument("--monitors", type=int, default=1,
                        help="the display's number of monitors: run the tests that need that many, and only those")
    parser.add_argument("--packages", default=os.environ.get("LF_PACKAGES_DIR", ""),
                        help="the folder scripts/package.sh wrote its packages into (default: $LF_PACKAGES_DIR)")
    parser.add_argument("filter", nargs="*", help="test names to run (default: all)")
    vars(ARGS).update(vars(parser.parse_args()))

    prepare_environment()

    loader = unittest.TestLoader()
    suite = unittest.TestSuite()
    for case in test_classes():
        if getattr(case, "monitors", 1) != ARGS.monitors:
            continue
        for name in loader.getTestCaseNames(case):
            test = case(name)
            if not ARGS.filter or any(f in test.id() for f in ARGS.filter):
                suite.addTest(test)
    runner = unittest.TextTestRunner(stream=sys.stdout, resultclass=GTestStyleResult, verbosity=0)
    result = runner.run(suite)
    failed = len(result.failed_tests)
    skipped = len(result.skipped)
    passed = result.testsRun - failed - skipped
    print("[  PASSED  ] %d tests." % passed)
    if skipped:
        print("[  SKIPPED ] %d tests, listed above." % skipped)
    if failed:
        print("[  FAILED  ] %d tests, listed above." % failed)
    shutil.rmtree(ARGS.work, ignore_errors=True)
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
