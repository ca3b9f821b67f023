/*
 * Translates TData into the system's OPENFILENAMEA, runs the dialog through the seam and writes
 * the outcome back into the caller's TData, which is held by reference and must outlive this
 * object. A cancelled or failed run leaves `FileName` as it was.
 */
#include "platform/owl/file_open_dialog.h"

#include <commdlg.h>

#include <vector>

#include "platform/owl/seam.h"

namespace owl {

TFileOpenDialog::TFileOpenDialog(TWindow* parent, TData& data, const char* title)
    : parent_(parent), data_(data), title_(title ? title : "") {}

int TFileOpenDialog::Execute() {
  std::string filter = data_.Filter;
  for (char& c : filter)
    if (c == '|') c = '\0';
  // The system expects a list closed by an empty string: "Text|*.txt|" becomes "Text", "*.txt" and
  // then this extra null.
  filter.push_back('\0');
  std::vector<char> fileName(data_.FileNameCapacity > 0 ? data_.FileNameCapacity : 1, '\0');
  // Copies at most size - 1 characters, so a long initial name is cut and stays terminated.
  data_.FileName.copy(fileName.data(), fileName.size() - 1);

  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = parent_ ? parent_->GetHandle() : nullptr;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = fileName.data();
  dialog.nMaxFile = static_cast<DWORD>(fileName.size());
  dialog.lpstrInitialDir = data_.InitialDir.empty() ? nullptr : data_.InitialDir.c_str();
  dialog.lpstrTitle = title_.empty() ? nullptr : title_.c_str();
  dialog.Flags = data_.Flags;
  dialog.lpstrDefExt = data_.DefExt.empty() ? nullptr : data_.DefExt.c_str();

  DWORD error = 0;
  const bool chosen = seam::OpenFileName(dialog, error);
  data_.Error = chosen ? 0 : error;
  if (!chosen) return IDCANCEL;
  fileName.back() = '\0';
  data_.FileName = fileName.data();
  return IDOK;
}

}  // namespace owl
