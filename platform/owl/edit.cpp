/*
 * Wraps the edit control's messages. Positions are character indexes from the start of the text,
 * and GetLineLength too takes the index of a character in the line, not a line number.
 */
#include "platform/owl/edit.h"

namespace owl {

TEdit::TEdit(TWindow* parent, int resourceId, int textLimit) : TControl(parent, resourceId), textLimit_(textLimit) {}

void TEdit::SetupWindow() {
  TControl::SetupWindow();
  // Needs the control's window, hence done at setup. EM_LIMITTEXT does not count the terminator: a
  // limit of 80 lets the user type 79 characters.
  if (textLimit_ > 0) SendMessage(EM_LIMITTEXT, textLimit_ - 1);
}

void TEdit::GetSelection(int& start, int& end) const {
  DWORD first = 0, last = 0;
  // The message's return value packs both ends into 16 bits each; the pointers receive them in
  // full.
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
  start = static_cast<int>(first);
  end = static_cast<int>(last);
}

void TEdit::SetSelection(int start, int end) { SendMessage(EM_SETSEL, start, end); }

int TEdit::GetNumLines() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }

int TEdit::GetLineIndex(int line) const { return static_cast<int>(SendMessage(EM_LINEINDEX, line)); }

int TEdit::GetLineLength(int charIndex) const { return static_cast<int>(SendMessage(EM_LINELENGTH, charIndex)); }

int TEdit::GetLineFromPos(int charIndex) const { return static_cast<int>(SendMessage(EM_LINEFROMCHAR, charIndex)); }

void TEdit::Copy() { SendMessage(WM_COPY); }

}  // namespace owl
