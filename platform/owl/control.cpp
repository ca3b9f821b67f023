/*
 * Ties a window object to a template control or records the place of one still to be created, and
 * reads text through buffers sized by the caller or by the control.
 */
#include "platform/owl/control.h"

#include <vector>

namespace owl {

TControl::TControl(TWindow* parent, int resourceId) : TWindow(parent) { BindToTemplateControl(resourceId); }

TControl::TControl(TWindow* parent, int id, const char* title, int x, int y, int width, int height)
    : TWindow(parent, title) {
  Attr.Id = id;
  Attr.X = x;
  Attr.Y = y;
  Attr.W = width;
  Attr.H = height;
}

std::string TControl::GetText(int capacity) const {
  if (capacity < 1 || !GetHandle()) return std::string();
  std::vector<char> buffer(capacity, '\0');
  GetWindowTextA(GetHandle(), buffer.data(), capacity);
  return buffer.data();
}

void TControl::SetText(const std::string& text) { SetCaption(text); }

// The length excludes the terminator but the copy writes it, so "Open" (4) needs 5 characters; the
// resize to the copied count drops it again. Both messages answer an error with a negative number.
std::string TControl::ItemText(UINT lengthMessage, UINT textMessage, int index) const {
  const int length = static_cast<int>(SendMessage(lengthMessage, index));
  if (length < 0) return std::string();
  std::string text(length + 1, '\0');
  const int copied = static_cast<int>(SendMessage(textMessage, index, reinterpret_cast<LPARAM>(text.data())));
  text.resize(copied < 0 ? 0 : copied);
  return text;
}

int TControl::GetTextLength() const { return GetHandle() ? GetWindowTextLengthA(GetHandle()) : 0; }

}  // namespace owl
