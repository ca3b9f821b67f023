// A list box of a template. Results are the list box's own (LB_ERR, LB_ERRSPACE on failure).
#pragma once

#include <string>
#include <vector>

#include "platform/owl/control.h"

namespace owl {

class TListBox : public TControl {
 public:
  TListBox(TWindow* parent, int resourceId) : TControl(parent, resourceId) {}

  int AddString(const std::string& text);
  int DeleteString(int index);
  void ClearList();
  int GetCount() const;
  std::string GetString(int index) const;
  int GetStringLen(int index) const;
  // Single selection.
  int GetSelIndex() const;
  int SetSelIndex(int index);
  // Multiple or extended selection.
  int GetSelCount() const;
  std::vector<int> GetSelIndexes() const;
  int SetSel(int index, bool select);
  int SetSelItemRange(bool select, int first, int last);
  bool SetTabStops(const std::vector<int>& dialogUnits);
  int GetCaretIndex() const;
  int SetCaretIndex(int index);
  int GetTopIndex() const;
};

}  // namespace owl
