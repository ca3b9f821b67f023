// A combo box of a template.
#pragma once

#include <string>

#include "platform/owl/control.h"

namespace owl {

class TComboBox : public TControl {
 public:
  TComboBox(TWindow* parent, int resourceId) : TControl(parent, resourceId) {}

  int AddString(const std::string& text);
  void ClearList();
  int GetCount() const;
  std::string GetString(int index) const;
  int GetSelIndex() const;
  int SetSelIndex(int index);
};

}  // namespace owl
