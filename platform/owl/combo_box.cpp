/*
 * Each call goes straight to the control as a combo box message; no list is kept here. Indexes
 * start at 0, and a negative answer such as CB_ERR (no selection) is passed on by the int methods.
 */
#include "platform/owl/combo_box.h"

namespace owl {

int TComboBox::AddString(const std::string& text) {
  return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

void TComboBox::ClearList() { SendMessage(CB_RESETCONTENT); }

int TComboBox::GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }

std::string TComboBox::GetString(int index) const { return ItemText(CB_GETLBTEXTLEN, CB_GETLBTEXT, index); }

int TComboBox::GetSelIndex() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }

int TComboBox::SetSelIndex(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, index)); }

}  // namespace owl
