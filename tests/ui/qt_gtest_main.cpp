// main() of the widget tests: one QApplication for the whole run, made before the first test and
// destroyed after the last (a function-static application would outlive the platform plugin).
// The tests draw off screen unless QT_QPA_PLATFORM says otherwise; listing the tests (CTest's
// discovery) needs no application at all.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
