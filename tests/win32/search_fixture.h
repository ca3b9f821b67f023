// Shared set-up of the search window tests: a small cabinet on disk, quarrix.ini pointing at
// it, the running program and its search windows.
//
//   SearchWindowTest (a gtest fixture): cabinet_ is written under a private temporary
//   directory and quarrix.ini names its index as the Main cabinet; both go in TearDown.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "settings_file_support.h"
#include "window_test_support.h"

class QuarrixFileSearch;

// A SeamRecorder that also runs `onSoundStart` when the run starts its sound (the progress
// window exists then) and `onBox` for every message box before it is answered.
class SearchSeam : public SeamRecorder {
 public:
  std::function<void()> onSoundStart;
  std::function<void(const Box&)> onBox;

  BOOL SndPlaySound(const char* soundName, UINT flags) override;
  int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
};

// Drivers for a chain of modal dialogs of one resource (nested Query Helpers): the n-th dialog
// set up gets the n-th step.
std::function<void(HWND)> Steps(std::vector<std::function<void(HWND)>> steps);

class SearchWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The fixture cabinet: its directory (with a closing backslash) and index path.
  std::string CabinetDirectory() const { return root_ + "CAB\\"; }
  std::string IndexPath() const { return CabinetDirectory() + "cabinet.dat"; }
  // Writes the index with these folders and the settings naming it as the Main cabinet (plus
  // `moreSettings`, whole lines of section [Processing]).
  void WriteCabinet(const std::vector<std::pair<std::string, std::string>>& referencesAndNames,
                    const std::string& moreSettings = "");
  // A file `name` in `directory` (a full path), which is created when missing.
  void WriteAt(const std::string& directory, const std::string& name, const std::string& bytes);
  // A file of the folder directory `directory` (a name under CAB\).
  void WriteFile(const std::string& directory, const std::string& name, const std::string& bytes);

  // Starts the program (once) and opens a search window through command 103.
  QuarrixFileSearch& OpenSearchWindow();
  std::vector<QuarrixFileSearch*> SearchDialogs() const;
  HWND ChildOf(QuarrixFileSearch& dialog) const;

  // Selects the folder rows whose display names are given (nothing else).
  void SelectFolders(QuarrixFileSearch& dialog, std::initializer_list<const char*> names);
  // One criterion in slot 0.
  void SetQuery(QuarrixFileSearch& dialog, int field, const char* pattern);
  std::vector<std::string> ResultRows(QuarrixFileSearch& dialog) const;
  std::vector<std::string> BoxTexts() const;

  SearchSeam seam_;
  std::unique_ptr<RunningFrame> program_;
  std::string root_;
};
