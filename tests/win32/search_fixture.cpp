/*
 * Builds a scratch cabinet and its settings on disk, then drives the real program over them by
 * window messages and direct access to its controls. A test writes the cabinet first and opens a
 * search window next, because the first opening also starts the program. From then on the helpers
 * find search windows by walking the frame's MDI children, set folders and query on a dialog, and
 * read its rows back. Tear-down runs in the opposite order, program before files.
 */
#include "search_fixture.h"

#include <filesystem>
#include <fstream>

#include "app/JMDIClient.h"
#include "platform/owl/mdi_child.h"
#include "searchwin/QuarrixFileSearch.h"
#include "settings_file_support.h"
#include "tools/cabinet_writer.h"
#include "winbase/resource.h"

// A null name, which in the Windows call stops a sound, doesn't fire the callback.
BOOL SearchSeam::SndPlaySound(const char* soundName, UINT flags) {
  const BOOL result = SeamRecorder::SndPlaySound(soundName, flags);
  if (soundName && onSoundStart) onSoundStart();
  return result;
}

int SearchSeam::MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  if (onBox) onBox({owner, text, caption, type});
  return SeamRecorder::MessageBox(owner, text, caption, type);
}

std::function<void(HWND)> Steps(std::vector<std::function<void(HWND)>> steps) {
  // Copies of a std::function copy its captures, so the queue is shared to let all copies advance
  // through the same steps.
  auto queue = std::make_shared<std::deque<std::function<void(HWND)>>>(steps.begin(), steps.end());
  return [queue](HWND dialog) {
    if (queue->empty()) {
      ADD_FAILURE() << "one modal dialog more than expected";
      // Cancelling lets the surplus dialog's modal loop end, so the test fails instead of hanging.
      SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    // The step is copied and removed before it runs: it may open a nested dialog, which re-enters
    // this handler and must get the next step.
    auto step = queue->front();
    queue->pop_front();
    step(dialog);
  };
}

void SearchWindowTest::SetUp() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  root_ = std::string(temp) + "quarrix_searchwin_" + std::to_string(GetCurrentProcessId()) + "\\";
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
  // CreateDirectoryA makes one level at a time, so the root has to come before the cabinet
  // directory.
  CreateDirectoryA(root_.c_str(), nullptr);
  CreateDirectoryA(CabinetDirectory().c_str(), nullptr);
}

void SearchWindowTest::WriteAt(const std::string& directory, const std::string& name, const std::string& bytes) {
  CreateDirectoryA(directory.c_str(), nullptr);
  ASSERT_TRUE(fixtures::WriteBytes(directory + "\\" + name, bytes)) << directory << name;
}

void SearchWindowTest::TearDown() {
  program_.reset();
  RemoveSettingsFile();
  // The runs leave the current directory in a folder of the cabinet.
  SetCurrentDirectoryA("C:\\");
  // Windows won't remove a process's current directory, hence the change above first; the error
  // code keeps a failed removal from throwing.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void SearchWindowTest::WriteCabinet(const std::vector<std::pair<std::string, std::string>>& referencesAndNames,
                                    const std::string& moreSettings) {
  std::vector<fixtures::FolderRecord> records;
  for (const auto& [reference, name] : referencesAndNames) records.push_back({reference, name});
  ASSERT_TRUE(fixtures::WriteBytes(IndexPath(), fixtures::CabinetIndexBytes(records)));
  // The extra lines land in [Processing] because that section is last.
  WriteSettingsFile("[Directorys]\r\nCab=" + IndexPath() + "\r\n[Processing]\r\n" + moreSettings);
}

void SearchWindowTest::WriteFile(const std::string& directory, const std::string& name, const std::string& bytes) {
  WriteAt(CabinetDirectory() + directory, name, bytes);
}

QuarrixFileSearch& SearchWindowTest::OpenSearchWindow() {
  if (!program_) program_ = std::make_unique<RunningFrame>();
  const size_t before = SearchDialogs().size();
  SendMessageA(program_->FrameHandle(), WM_COMMAND, IDM_CABINET_SEARCH, 0);
  const std::vector<QuarrixFileSearch*> dialogs = SearchDialogs();
  EXPECT_EQ(dialogs.size(), before + 1);
  return *dialogs.back();
}

std::vector<QuarrixFileSearch*> SearchWindowTest::SearchDialogs() const {
  std::vector<QuarrixFileSearch*> dialogs;
  if (!program_) return dialogs;
  for (owl::TMDIChild* child : program_->Client().GetMDIChildren())
    if (auto* dialog = dynamic_cast<QuarrixFileSearch*>(child->GetClientWindow()); dialog && dialog->GetHandle())
      dialogs.push_back(dialog);
  return dialogs;
}

HWND SearchWindowTest::ChildOf(QuarrixFileSearch& dialog) const { return GetParent(dialog.GetHandle()); }

void SearchWindowTest::SelectFolders(QuarrixFileSearch& dialog, std::initializer_list<const char*> names) {
  owl::TListBox& folders = *dialog.FolderList;
  folders.SetSelItemRange(false, 0, folders.GetCount() - 1);
  for (const char* name : names) {
    bool found = false;
    for (int i = 0; i < folders.GetCount(); ++i) {
      // A prefix test that includes the tab: "Letters" matches "Letters\t..." but not
      // "Letters2\t...". Rows sharing a display name are all selected.
      if (folders.GetString(i).rfind(std::string(name) + "\t", 0) == 0) {
        folders.SetSel(i, true);
        found = true;
      }
    }
    EXPECT_TRUE(found) << name;
  }
}

void SearchWindowTest::SetQuery(QuarrixFileSearch& dialog, int field, const char* pattern) {
  search::QueryTerm& term = dialog.Query.Terms[0];
  // Resetting the term keeps options of an earlier query from carrying over.
  term = search::QueryTerm{};
  term.Field = static_cast<search::FieldCode>(field);
  search::SetPattern(term, pattern);
  dialog.Query.Count = 1;
}

std::vector<std::string> SearchWindowTest::ResultRows(QuarrixFileSearch& dialog) const {
  std::vector<std::string> rows;
  for (int i = 0; i < dialog.ResultList->GetCount(); ++i) rows.push_back(dialog.ResultList->GetString(i));
  return rows;
}

std::vector<std::string> SearchWindowTest::BoxTexts() const {
  std::vector<std::string> texts;
  for (const auto& box : seam_.boxes) texts.push_back(box.text);
  return texts;
}
