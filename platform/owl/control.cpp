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

int TControl::GetTextLength() const { return GetHandle() ? GetWindowTextLengthA(GetHandle()) : 0; }

}  // namespace owl
