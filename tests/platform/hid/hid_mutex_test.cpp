// The device mutex: created, opened again by name, closed; nobody waits on it.
#include "vexakey/platform/hid_mutex.h"

#include <gtest/gtest.h>

namespace {

using namespace vexakey::platform::hid;

TEST(HidMutex, FirstCreateMakesItLaterOnesOpenItLastCloseRemovesIt) {
  const std::string name = DeviceMutexName(0);
  EXPECT_EQ(name, "RvUsbMutex0");
  MutexHandle first = 0, second = 0;
  // Starts as true so that the check for false proves the call wrote it.
  bool existed = true;
  ASSERT_EQ(CreateNamedMutex(name, first, existed), 0u);
  EXPECT_FALSE(existed);
  ASSERT_EQ(CreateNamedMutex(name, second, existed), 0u);
  EXPECT_TRUE(existed);
  // Opening an existing name gives a handle of its own, and each handle needs its own close.
  EXPECT_NE(first, second);
  MutexHandle other = 0;
  ASSERT_EQ(CreateNamedMutex(DeviceMutexName(1), other, existed), 0u);
  EXPECT_FALSE(existed) << "another name is another mutex";

  EXPECT_EQ(CloseNamedMutex(first), 0u);
  EXPECT_EQ(CloseNamedMutex(second), 0u);
  EXPECT_EQ(CloseNamedMutex(second), 6u) << "closed twice";
  EXPECT_EQ(CloseNamedMutex(other), 0u);
  // The name counts as new again only because both of its handles were closed above; the failed
  // third close changes nothing.
  ASSERT_EQ(CreateNamedMutex(name, first, existed), 0u);
  EXPECT_FALSE(existed) << "gone with its last handle";
  EXPECT_EQ(CloseNamedMutex(first), 0u);
}

}  // namespace
