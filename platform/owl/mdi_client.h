// The MDI client window: the area of an MDI frame in which the MDI children live. It handles the
// Window commands (cascade, arrange icons, close all), each enabled only while a child exists.
#pragma once

#include "platform/owl/window.h"

namespace owl {

class TMDIChild;

class TMDIClient : public TWindow {
 public:
  TMDIClient();

  // The child windows, in creation order (objects whose window exists).
  std::vector<TMDIChild*> GetMDIChildren() const;
  bool HasChildren();
  // Asks every child CanClose (stopping at the first refusal); only when all agree, closes all.
  bool CloseChildren();
  void CmCascadeChildren();
  void CmArrangeIcons();
  void CmCloseChildren();

 protected:
  bool Find(TEvent& event) override;
  HWND PerformCreate() override;
};

}  // namespace owl
