#include "platform/owl/list_box.h"

namespace owl {

int TListBox::AddString(const std::string& text) {
  return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

int TListBox::DeleteString(int index) { return static_cast<int>(SendMessage(LB_DELETESTRING, index)); }

void TListBox::ClearList() { SendMessage(LB_RESETCONTENT); }

int TListBox::GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }

int TListBox::GetStringLen(int index) const { return static_cast<int>(SendMessage(LB_GETTEXTLEN, index)); }

std::string TListBox::GetString(int index) const {
  const int length = GetStringLen(index);
  if (length < 0) return std::string();
  std::string text(length + 1, '\0');
  const int copied = static_cast<int>(SendMessage(LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data())));
  text.resize(copied < 0 ? 0 : copied);
  return text;
}

int TListBox::GetSelIndex() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }

int TListBox::SetSelIndex(int index) { return static_cast<int>(SendMessage(LB_SETCURSEL, index)); }

int TListBox::GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT)); }

std::vector<int> TListBox::GetSelIndexes() const {
  const int count = GetSelCount();
  if (count <= 0) return {};
  std::vector<int> indexes(count);
  const int got = static_cast<int>(SendMessage(LB_GETSELITEMS, count, reinterpret_cast<LPARAM>(indexes.data())));
  indexes.resize(got < 0 ? 0 : got);
  return indexes;
}

int TListBox::SetSel(int index, bool select) { return static_cast<int>(SendMessage(LB_SETSEL, select, index)); }

int TListBox::SetSelItemRange(bool select, int first, int last) {
  return static_cast<int>(SendMessage(LB_SELITEMRANGEEX, select ? first : last, select ? last : first));
}

bool TListBox::SetTabStops(const std::vector<int>& dialogUnits) {
  return SendMessage(LB_SETTABSTOPS, dialogUnits.size(), reinterpret_cast<LPARAM>(dialogUnits.data())) != 0;
}

int TListBox::GetCaretIndex() const { return static_cast<int>(SendMessage(LB_GETCARETINDEX)); }

int TListBox::SetCaretIndex(int index) { return static_cast<int>(SendMessage(LB_SETCARETINDEX, index)); }

int TListBox::GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }

}  // namespace owl
