// An edit control of a template. `textLimit` (0: none of its own) limits what the user types,
// terminator included.
#pragma once

#include "platform/owl/control.h"

namespace owl {

class TEdit : public TControl {
 public:
  TEdit(TWindow* parent, int resourceId, int textLimit = 0);

  void Clear() { SetText(std::string()); }
  void GetSelection(int& start, int& end) const;
  void SetSelection(int start, int end);
  int GetNumLines() const;
  int GetLineIndex(int line) const;
  int GetLineLength(int charIndex) const;
  int GetLineFromPos(int charIndex) const;
  void Copy();

 protected:
  void SetupWindow() override;

 private:
  int textLimit_;
};

}  // namespace owl
