// A push button of a template.
#pragma once

#include "platform/owl/control.h"

namespace owl {

class TButton : public TControl {
 public:
  TButton(TWindow* parent, int resourceId) : TControl(parent, resourceId) {}

  // Sends the click the user would make: the parent's handler runs before this returns.
  void Click() { SendMessage(BM_CLICK); }
};

}  // namespace owl
