// Waiting in a GoogleTest test for what the event loop brings. The wait runs the event loop until
// the condition holds, up to an upper bound for a slow machine; when it never holds, the test
// fails there (a fatal failure that names the condition) instead of going on or passing.
#pragma once

#include <QTest>
#include <gtest/gtest.h>

namespace torqwin::test {

inline constexpr int kEventuallyMs = 20000;  // an upper bound, never a pause

}  // namespace torqwin::test

// ASSERT_EVENTUALLY(condition): the condition is evaluated again after each turn of the event
// loop; a helper that uses it is called under ASSERT_NO_FATAL_FAILURE.
#define ASSERT_EVENTUALLY(...)                                                                                 \
  ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(__VA_ARGS__); }, ::torqwin::test::kEventuallyMs)) \
      << "never held: " #__VA_ARGS__
