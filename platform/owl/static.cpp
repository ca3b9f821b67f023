/*
 * Shortens a control's text to the room it was given.
 */
#include "platform/owl/static.h"

namespace owl {

TStatic::TStatic(TWindow* parent, int resourceId, int textLimit)
    : TControl(parent, resourceId), textLimit_(textLimit) {}

// With a limit of 10, ten characters become nine; a limit of 0 cuts nothing.
void TStatic::SetText(const std::string& text) {
  TControl::SetText(textLimit_ > 0 && static_cast<int>(text.size()) >= textLimit_ ? text.substr(0, textLimit_ - 1)
                                                                                  : text);
}

}  // namespace owl
