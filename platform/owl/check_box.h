// A check box of a template (also the custom-control "BorCheck").
#pragma once

#include "platform/owl/button.h"

namespace owl {

class TCheckBox : public TButton {
 public:
  TCheckBox(TWindow* parent, int resourceId) : TButton(parent, resourceId) {}

  // BST_UNCHECKED, BST_CHECKED (or BST_INDETERMINATE).
  UINT GetCheck() const { return static_cast<UINT>(SendMessage(BM_GETCHECK)); }
  void SetCheck(UINT state) { SendMessage(BM_SETCHECK, state); }
  void Check() { SetCheck(BST_CHECKED); }
  void Uncheck() { SetCheck(BST_UNCHECKED); }
  bool IsChecked() const { return GetCheck() == BST_CHECKED; }
  void Toggle() { SetCheck(IsChecked() ? BST_UNCHECKED : BST_CHECKED); }
  // Widens the box, keeping its left edge, so that its check mark and its whole text fit in its
  // font; never narrower than it is, never past the right edge of its parent's client area.
  void FitWidthToText();
};

}  // namespace owl
