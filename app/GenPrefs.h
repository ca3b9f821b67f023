// The Preferences dialog (dialog 6), the only writer of quarrix.ini: the two cabinet index paths,
// the default cabinet, the dump file with its header switch and the processing switches. The
// three paths can be picked with the file-open dialog; nothing is written until OK.
#pragma once

#include <string>

#include "platform/owl/dialog.h"

namespace owl {
class TCheckBox;
class TRadioButton;
class TStatic;
}  // namespace owl

class GenPrefs : public owl::TDialog {
 public:
  GenPrefs(owl::TWindow* parent, int resourceId);

  // What OK writes to "Cab", "AuxCab" and "Dumpfile". Each holds at most 79 characters: it is
  // read with capacity 80 and replaced only through an 80-character file-name buffer.
  std::string MainCabinetPath;
  std::string AuxCabinetPath;
  std::string DumpFilePath;

 protected:
  bool Find(owl::TEvent& event) override;
  void SetupWindow() override;
  // Writes every setting in the fixed order, one warning per failed reported write, then closes.
  void CmOk() override;

 private:
  void CmBrowseDumpFile();
  void CmBrowseMainCabinet();
  void CmBrowseAuxCabinet();

  owl::TStatic* dumpFileText_;
  owl::TStatic* mainCabinetText_;
  owl::TStatic* auxCabinetText_;
  owl::TCheckBox* dumpHeaderBox_;
  owl::TCheckBox* disableAbortsBox_;
  owl::TCheckBox* soundAndAnimationBox_;
  owl::TRadioButton* defaultMainButton_;
  owl::TRadioButton* defaultAuxButton_;
  owl::TRadioButton* europeanButton_;
  owl::TRadioButton* americanButton_;
};
