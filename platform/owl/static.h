// A static text control of a template. `textLimit` is the room for its text, terminator
// included: SetText cuts longer texts.
#pragma once

#include "platform/owl/control.h"

namespace owl {

class TStatic : public TControl {
 public:
  TStatic(TWindow* parent, int resourceId, int textLimit = 0);

  void SetText(const std::string& text);
  void Clear() { SetText(std::string()); }
  int GetTextLimit() const { return textLimit_; }

 private:
  int textLimit_;
};

}  // namespace owl
