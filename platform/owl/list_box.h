// A list box of a template. Results are the list box's own (LB_ERR, LB_ERRSPACE on failure).
#pragma once

#include <cstdint>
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

// Adds strings to a sorted list box (LBS_SORT with LBS_HASSTRINGS) at the place LB_ADDSTRING
// would put them, for a run that adds many. LB_ADDSTRING compares the new string with about
// log2(count) others, each a locale comparison that costs more than the insert itself; this
// makes one sort key per string (the list box's locale, case ignored: keys order as that
// comparison does) and searches the kept keys the same way, then inserts at that place. Strings
// put into the list by anything else are noticed by the count and their keys made again.
class SortedListAdder {
 public:
  explicit SortedListAdder(TListBox& list) : list_(list) {}

  // As TListBox::AddString: the new string's index, or LB_ERR / LB_ERRSPACE.
  int Add(const std::string& text);

 private:
  struct KeySpan {
    std::uint32_t at;
    std::uint32_t size;
  };
  std::string KeyOf(const std::string& text) const;
  void Keep(std::size_t place, const std::string& key);

  TListBox& list_;
  unsigned long locale_ = 0;
  // The keys of the list's strings, in its order, as spans of one store: an insert in the
  // middle moves only the small spans.
  std::string keyBytes_;
  std::vector<KeySpan> keys_;
};

}  // namespace owl
