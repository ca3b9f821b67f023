// A radio button of a template (also the custom-control "BorRadio"). Checking one by program
// leaves the others of its group alone, as the system does; the user's click moves the group's
// check (automatic radio buttons).
#pragma once

#include "platform/owl/check_box.h"

namespace owl {

class TRadioButton : public TCheckBox {
 public:
  TRadioButton(TWindow* parent, int resourceId) : TCheckBox(parent, resourceId) {}
};

}  // namespace owl
