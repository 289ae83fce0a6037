// The tunnel tests: the world of network namespaces is made before anything else, so
// that this process enters the client namespace while it has only one thread; each test
// process (one per test under ctest) has a world of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>

#include "tunnel_world.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const bool listing = GTEST_FLAG_GET(list_tests);
  if (!listing) e2e::TunnelWorld::Prepare();  // a failure is each test's skip reason
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  int result = 0;
  {
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  if (!listing) e2e::TunnelWorld::Finish();
  return result;
}
