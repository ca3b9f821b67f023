#include "app/GenPrefs.h"

#include <cstdio>

#include "platform/owl/check_box.h"
#include "platform/owl/file_open_dialog.h"
#include "platform/owl/profile.h"
#include "platform/owl/radio_button.h"
#include "platform/owl/seam.h"
#include "platform/owl/static.h"
#include "winbase/resource.h"
#include "winbase/settings_file.h"

namespace {

// The room of each path buffer and of the file-open dialog's file name, terminator included.
constexpr int kPathCapacity = settings::capacity::kPath;

struct BrowseKind {
  const char* caption;
  const char* filter;
  const char* defaultExtension;
  DWORD flags;
};

constexpr BrowseKind kDumpFileBrowse{"Dump File Browse", "Text Files (*.txt)|*.txt|", "txt",
                                     OFN_HIDEREADONLY | OFN_CREATEPROMPT};
// The filter's pattern is the index file's own name, so the list shows cabinet indexes only. The
// file dialog uses three characters of a default extension: a bare typed name gets ".cab".
constexpr BrowseKind kCabinetBrowse{"File Cabinet Browser", "File Cabinet (cabinet.dat)|cabinet.dat|", "cabinet.dat",
                                    OFN_HIDEREADONLY | OFN_FILEMUSTEXIST};

// The folder part of a stored path: everything before its last backslash, or the whole path
// when it has none (the file dialog then starts in its own directory).
std::string InitialDirectoryOf(const std::string& path) {
  const size_t lastBackslash = path.rfind('\\');
  return lastBackslash == std::string::npos ? path : path.substr(0, lastBackslash);
}

// Runs the file-open dialog for one path. A confirmed choice replaces `path` and the text that
// shows it; a failure of the dialog itself is reported; a plain cancel changes nothing.
void BrowseForPath(owl::TWindow& owner, const BrowseKind& kind, std::string& path, owl::TStatic& shown) {
  owl::TFileOpenDialog::TData data(kind.flags, kind.filter, kind.defaultExtension, kPathCapacity);
  data.InitialDir = InitialDirectoryOf(path);
  if (owl::TFileOpenDialog(&owner, data, kind.caption).Execute() == IDOK) {
    path = data.FileName;
    shown.SetText(path);
  } else if (data.Error != 0) {
    char text[64];
    std::snprintf(text, sizeof text, "Error #%ld occurred.", static_cast<long>(data.Error));
    owl::seam::MessageBox(owner.GetHandle(), text, "ERROR", MB_OK | MB_ICONEXCLAMATION);
  }
}

// The words of "Cabinet" this dialog knows; a new search window maps more of them.
constexpr char kMainCabinetWord[] = "Main";
constexpr char kAuxCabinetWord[] = "Aux";

void CheckWhenOn(owl::TCheckBox& box, const std::string& value) {
  box.SetCheck(settings::IsOn(value) ? BST_CHECKED : BST_UNCHECKED);
}

owl::TProfile ProcessingReader() { return owl::TProfile(settings::kProcessingSection, settings::kFileName); }

}  // namespace

GenPrefs::GenPrefs(owl::TWindow* parent, int resourceId)
    : owl::TDialog(parent, resourceId),
      dumpFileText_(new owl::TStatic(this, IDC_PREFS_DUMP_FILE_PATH, kPathCapacity)),
      mainCabinetText_(new owl::TStatic(this, IDC_PREFS_MAIN_CABINET_PATH, kPathCapacity)),
      auxCabinetText_(new owl::TStatic(this, IDC_PREFS_AUX_CABINET_PATH, kPathCapacity)),
      dumpHeaderBox_(new owl::TCheckBox(this, IDC_PREFS_DUMP_HEADER)),
      disableAbortsBox_(new owl::TCheckBox(this, IDC_PREFS_DISABLE_ABORTS)),
      soundAndAnimationBox_(new owl::TCheckBox(this, IDC_PREFS_SOUND_AND_ANIMATION)),
      defaultMainButton_(new owl::TRadioButton(this, IDC_PREFS_DEFAULT_MAIN)),
      defaultAuxButton_(new owl::TRadioButton(this, IDC_PREFS_DEFAULT_AUX)),
      europeanButton_(new owl::TRadioButton(this, IDC_PREFS_DATE_EUROPEAN)),
      americanButton_(new owl::TRadioButton(this, IDC_PREFS_DATE_AMERICAN)) {}

bool GenPrefs::Find(owl::TEvent& event) {
  static const owl::TResponseTable table{
      owl::Command(IDC_PREFS_BROWSE_DUMP_FILE, &GenPrefs::CmBrowseDumpFile),
      owl::Command(IDC_PREFS_BROWSE_MAIN_CABINET, &GenPrefs::CmBrowseMainCabinet),
      owl::Command(IDC_PREFS_BROWSE_AUX_CABINET, &GenPrefs::CmBrowseAuxCabinet),
  };
  return table.Dispatch(*this, event) || owl::TDialog::Find(event);
}

void GenPrefs::SetupWindow() {
  owl::TDialog::SetupWindow();
  CentreOverParent();

  // A path wider than its text is shortened in the middle, so that its file name stays in view;
  // the text itself stays whole.
  for (owl::TStatic* pathText : {dumpFileText_, mainCabinetText_, auxCabinetText_})
    SetWindowLongA(pathText->GetHandle(), GWL_STYLE,
                   GetWindowLongA(pathText->GetHandle(), GWL_STYLE) | SS_PATHELLIPSIS);

  DumpFilePath = SettingsFile::GetString(settings::kDumpfile, kPathCapacity);
  dumpFileText_->SetText(DumpFilePath);
  MainCabinetPath = SettingsFile::GetString(settings::kCab, kPathCapacity);
  mainCabinetText_->SetText(MainCabinetPath);
  AuxCabinetPath = SettingsFile::GetString(settings::kAuxCab, kPathCapacity);
  auxCabinetText_->SetText(AuxCabinetPath);

  CheckWhenOn(*dumpHeaderBox_, SettingsFile::GetString(settings::kHeader, settings::capacity::kHeaderForPrefs));
  CheckWhenOn(*disableAbortsBox_,
              SettingsFile::GetString(settings::kAbortStatus, settings::capacity::kAbortStatusForPrefs));
  // Read with room for four characters, so "Mainframe" shows Main; every other word shows Aux.
  if (SettingsFile::GetString(settings::kCabinet, settings::capacity::kCabinetForPrefs) == kMainCabinetWord)
    defaultMainButton_->Check();
  else
    defaultAuxButton_->Check();

  const owl::TProfile processing = ProcessingReader();
  CheckWhenOn(*soundAndAnimationBox_,
              processing.GetString(settings::kSoundAndAnimation.name, settings::kSoundAndAnimation.defaultValue,
                                   settings::capacity::kSoundAndAnimation));
  if (processing.GetString(settings::kDateFormat.name, settings::kDateFormat.defaultValue,
                           settings::capacity::kDateFormat) == settings::kEuropean)
    europeanButton_->Check();
  else
    americanButton_->Check();
}

void GenPrefs::CmOk() {
  const std::pair<const settings::Key&, std::string> reportedWrites[] = {
      {settings::kDumpfile, DumpFilePath},
      {settings::kCab, MainCabinetPath},
      {settings::kAuxCab, AuxCabinetPath},
      {settings::kHeader, settings::YupNope(dumpHeaderBox_->IsChecked())},
      {settings::kAbortStatus, settings::YupNope(disableAbortsBox_->IsChecked())},
      {settings::kCabinet, defaultMainButton_->IsChecked() ? kMainCabinetWord : kAuxCabinetWord},
  };
  for (const auto& [key, value] : reportedWrites) {
    if (!SettingsFile::WriteString(key, value))
      owl::seam::MessageBox(GetHandle(), "Problem writing to quarrix.ini", "Error", MB_OK | MB_ICONEXCLAMATION);
  }
  // The two switches go through the section's reader, whose writes report nothing.
  const owl::TProfile processing = ProcessingReader();
  processing.WriteString(settings::kSoundAndAnimation.name, settings::YupNope(soundAndAnimationBox_->IsChecked()));
  processing.WriteString(settings::kDateFormat.name,
                         europeanButton_->IsChecked() ? settings::kEuropean : settings::kAmerican);
  owl::TDialog::CmOk();
}

void GenPrefs::CmBrowseDumpFile() { BrowseForPath(*this, kDumpFileBrowse, DumpFilePath, *dumpFileText_); }

void GenPrefs::CmBrowseMainCabinet() { BrowseForPath(*this, kCabinetBrowse, MainCabinetPath, *mainCabinetText_); }

void GenPrefs::CmBrowseAuxCabinet() { BrowseForPath(*this, kCabinetBrowse, AuxCabinetPath, *auxCabinetText_); }
