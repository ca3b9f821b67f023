// The Win32 handle owners: a failed call's INVALID_HANDLE_VALUE holds no handle, and a handle is
// closed when its owner goes.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/dosfs/owned.h"

namespace {

TEST(OwnedHandleTest, AFailedCallHoldsNoneAndAHandleIsClosedWhenItsOwnerGoes) {
  EXPECT_FALSE(
      dosfs::OwnedHandle(CreateFileA("no such file.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)));
  WIN32_FIND_DATAA found;
  EXPECT_FALSE(dosfs::OwnedSearch(FindFirstFileA("no such folder\\*.*", &found)));
  EXPECT_TRUE(dosfs::OwnedSearch(FindFirstFileA("*.*", &found)));

  HANDLE event;
  {
    const dosfs::OwnedHandle owned(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(owned);
    event = owned.Get();
    DWORD flags;
    EXPECT_TRUE(GetHandleInformation(event, &flags));
  }
  DWORD flags;
  EXPECT_FALSE(GetHandleInformation(event, &flags)) << "the event's handle is closed";
}

}  // namespace
