// The dialog tests run on Qt's offscreen platform (ctest sets it too), so they need no
// display, and with gtest_discover_tests listing the tests needs none either.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
