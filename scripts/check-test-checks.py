#!/usr/bin/env python3
"""Finds Qt Test check macros in GoogleTest code.

  QVERIFY, QCOMPARE, QTRY_VERIFY, QTRY_COMPARE (and their _WITH_TIMEOUT, 2 forms), QFAIL and QSKIP
  report a failure by returning from the function they are in: inside a GoogleTest test nothing
  records it, and the test passes. GoogleTest code waits with ASSERT_EVENTUALLY
  (tests/ui/wait_until.h) or ASSERT_TRUE(QTest::qWaitFor(...)).

  Every C++ file under tests/ is GoogleTest code, except a file that has a Qt Test main
  (QTEST_MAIN, QTEST_GUILESS_MAIN, QTEST_APPLESS_MAIN) and does not include gtest.

Usage: scripts/check-test-checks.py [root]   (prints each offending line; status 1 when there is one)
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
CHECK = re.compile(r"\bQ(?:TRY_)?(?:VERIFY|COMPARE)\w*|\bQ(?:FAIL|SKIP)\b")
QT_TEST_MAIN = re.compile(r"\bQTEST_(?:GUILESS_|APPLESS_)?MAIN\b")
SUFFIXES = {".cpp", ".cc", ".h", ".hpp"}


def is_googletest(text):
    return "gtest/gtest.h" in text or not QT_TEST_MAIN.search(text)


def main():
    found = 0
    for path in sorted((ROOT / "tests").rglob("*")):
        if path.suffix not in SUFFIXES or not path.is_file():
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        if not is_googletest(text):
            continue
        for number, line in enumerate(text.splitlines(), 1):
            match = CHECK.search(line)
            if match:
                found += 1
                print(f"{path.relative_to(ROOT)}:{number}: {match.group(0)} in GoogleTest code "
                      f"only returns on failure; use ASSERT_EVENTUALLY or a GoogleTest assertion")
    if found:
        print(f"{found} Qt Test check(s) in GoogleTest code")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
