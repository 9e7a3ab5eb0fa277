// main() of the widget tests: one QApplication for the whole run, made before the first test and
// destroyed after the last (a function-static application would outlive the platform plugin).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
