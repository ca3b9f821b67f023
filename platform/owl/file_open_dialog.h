// The system's file-open dialog, through the test seam.
//
//   owl::TFileOpenDialog::TData data(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "Text Files (*.txt)|*.txt|", "txt");
//   data.InitialDir = "C:\\DUMPS";
//   if (owl::TFileOpenDialog(this, data, "Dump File Browse").Execute() == IDOK) use(data.FileName);
//   else if (data.Error != 0) report(data.Error);
//
// The filter is the class library's form: pairs of shown name and pattern, each ended by "|".
#pragma once

#include <string>

#include "platform/owl/window.h"

namespace owl {

class TFileOpenDialog {
 public:
  struct TData {
    TData(DWORD flags, std::string filter, std::string defaultExtension, int fileNameCapacity = 80)
        : Flags(flags),
          Filter(std::move(filter)),
          DefExt(std::move(defaultExtension)),
          FileNameCapacity(fileNameCapacity) {}

    DWORD Flags;
    std::string Filter;
    std::string DefExt;
    int FileNameCapacity;  // terminator included
    std::string InitialDir;
    std::string FileName;  // in: the name shown first; out: the chosen full path
    DWORD Error = 0;       // the extended error of the last run (0: none, or a plain cancel)
  };

  TFileOpenDialog(TWindow* parent, TData& data, const char* title);

  // IDOK when the user chose a file, else IDCANCEL.
  int Execute();

 private:
  TWindow* parent_;
  TData& data_;
  std::string title_;
};

}  // namespace owl
