#!/usr/bin/env python3
"""The ThreadSanitizer build compiles a test program from the files listed as holding its tests
that start threads, and runs the tests its filter picks. A test that the filter picks in a file
left off that list would be silently left out there: every such test must lie in a listed file.

usage: thread_sources_test.py PROGRAM FILTER SOURCE...
(SOURCE relative to tests/, as tests/CMakeLists.txt lists them)
"""

import json
import os
import subprocess
import sys
import tempfile


def main():
    program, test_filter, *sources = sys.argv[1:]
    tests_dir = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    listed = {os.path.join(tests_dir, source) for source in sources}
    with tempfile.TemporaryDirectory() as scratch:
        report = os.path.join(scratch, "tests.json")
        subprocess.run([program, "--gtest_list_tests", "--gtest_filter=" + test_filter,
                        "--gtest_output=json:" + report],
                       check=True, stdout=subprocess.DEVNULL)
        with open(report, encoding="utf-8") as f:
            suites = json.load(f)["testsuites"]
    picked = [(suite["name"] + "." + test["name"], os.path.realpath(test["file"]))
              for suite in suites for test in suite["testsuite"]]
    if not picked:
        print("the filter %s picks no test of %s" % (test_filter, program))
        return 1
    outside = [(name, file) for name, file in picked if file not in listed]
    for name, file in outside:
        print("%s starts threads but %s is not among the thread test files" % (name, file))
    return 1 if outside else 0


if __name__ == "__main__":
    sys.exit(main())
