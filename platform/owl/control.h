// A control window object. Constructed with a parent and the id of a control of the parent's
// dialog template, it is attached to that control at the parent's setup (its messages then come
// through this object first, so a subclass may paint or answer them itself). Controls that the
// program makes itself use the second constructor and are created with their parent.
#pragma once

#include <string>

#include "platform/owl/window.h"

namespace owl {

class TControl : public TWindow {
 public:
  TControl(TWindow* parent, int resourceId);
  TControl(TWindow* parent, int id, const char* title, int x, int y, int width, int height);

  int GetId() const { return Attr.Id; }
  // The window text: at most `capacity - 1` characters.
  std::string GetText(int capacity) const;
  // The whole window text.
  std::string GetText() const { return GetText(GetTextLength() + 1); }
  void SetText(const std::string& text);
  int GetTextLength() const;

 protected:
  // The text of item `index` of a list or combo box: `lengthMessage` (LB_GETTEXTLEN,
  // CB_GETLBTEXTLEN) asks its length, `textMessage` (LB_GETTEXT, CB_GETLBTEXT) copies it; empty
  // for an index that holds no item.
  std::string ItemText(UINT lengthMessage, UINT textMessage, int index) const;
};

}  // namespace owl
