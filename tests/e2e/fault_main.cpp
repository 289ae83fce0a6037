// The fault table's tests: the process enters its private mount namespace before Qt or
// anything else starts a thread, then runs the window on Qt's offscreen platform.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QApplication>
#include <QByteArray>

#include <cerrno>
#include <cstring>

#include "private_mounts.h"

namespace e2e {
namespace {

std::string& Reason() {
  static std::string reason = "the private mount namespace was not entered";
  return reason;
}

}  // namespace

std::string EnterPrivateMounts() {
  if (::geteuid() != 0) return Reason() = "mounting over the client's folders needs root";
  if (::unshare(CLONE_NEWNS) != 0) return Reason() = std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
  // Without this the mounts of the tests would show in the namespace this one came from.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return Reason() = std::string("making the mounts private: ") + std::strerror(errno);
  }
  return Reason() = "";
}

const std::string& PrivateMountsSkipReason() { return Reason(); }

}  // namespace e2e

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!GTEST_FLAG_GET(list_tests)) e2e::EnterPrivateMounts();  // a failure is the mounting tests' skip reason
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
