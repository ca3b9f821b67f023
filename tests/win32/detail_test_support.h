// Support for the Message Detail dialog's tests: a scratch folder for message and dump files,
// quarrix.ini removed before and after each test, a plain top-level window standing in for the
// dialog's parent, and a modal run of the dialog driven from inside its loop.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/dosfs/owned.h"
#include "platform/owl/window.h"
#include "settings_file_support.h"
#include "tools/cabinet_writer.h"
#include "viewer/QuarrixView.h"
#include "winbase/resource.h"
#include "window_test_support.h"

namespace detail_test {

inline void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA entry;
  dosfs::OwnedSearch search(FindFirstFileA((path + "\\*").c_str(), &entry));
  if (search) {
    do {
      const std::string name = entry.cFileName;
      if (name == "." || name == "..") continue;
      const std::string inner = path + "\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(inner);
      } else {
        SetFileAttributesA(inner.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(inner.c_str());
      }
    } while (FindNextFileA(search.Get(), &entry));
  }
  search.Close();  // before the directory is removed
  RemoveDirectoryA(path.c_str());
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A window of the size and place of a search window, for the dialog to centre over.
class ParentWindow : public owl::TWindow {
 public:
  explicit ParentWindow(const RECT& place = {100, 80, 700, 560}) : owl::TWindow(nullptr, "Search") {
    Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    Attr.X = place.left;
    Attr.Y = place.top;
    Attr.W = place.right - place.left;
    Attr.H = place.bottom - place.top;
    Create();
  }
};

// Each test: its own scratch folder, no quarrix.ini before or after, and the seam recording.
class DetailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    folder_ = std::string(temp) + "quarrix-detail-" + std::to_string(GetCurrentProcessId());
    RemoveTree(folder_);
    CreateDirectoryA(folder_.c_str(), nullptr);
    RemoveSettingsFile();
  }
  void TearDown() override {
    RemoveSettingsFile();
    RemoveTree(folder_);
  }

  std::string PathOf(const std::string& name) const { return folder_ + "\\" + name; }
  std::string WriteFile(const std::string& name, const std::string& bytes) const {
    const std::string path = PathOf(name);
    EXPECT_TRUE(fixtures::WriteBytes(path, bytes)) << path;
    return path;
  }

  // Runs the dialog modally over `parent` on the message at `position` of `path`. `drive` gets
  // the dialog's window from inside its modal loop; the dialog is closed after it returns.
  // `allocate`, when given, serves the text preparation's work buffers.
  void RunView(owl::TWindow& parent, std::int16_t position, const std::string& path,
               const std::function<void(HWND)>& drive, viewer::WorkBufferAllocator allocate = nullptr) {
    seam.OnModal(IDD_MESSAGE_DETAIL, [drive](HWND dialog) {
      drive(dialog);
      if (IsWindow(dialog)) SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    QuarrixView view(&parent, IDD_MESSAGE_DETAIL, position, path);
    if (allocate) view.SetWorkBufferAllocator(std::move(allocate));
    result = view.Execute();
  }

  SeamRecorder seam;
  int result = 0;

 private:
  std::string folder_;
};

}  // namespace detail_test
