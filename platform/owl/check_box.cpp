#include "platform/owl/check_box.h"

#include <algorithm>

namespace owl {

void TCheckBox::FitWidthToText() {
  // The system's box draws its mark, then its text half a digit's width further on, and a focus
  // frame one pixel around the text.
  const int wanted = GetSystemMetrics(SM_CXMENUCHECK) + GetTextExtent("0").cx / 2 + GetTextExtent(GetText()).cx + 2;
  RECT place = GetWindowRect();
  HWND parent = ::GetParent(GetHandle());
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
  RECT area{};
  ::GetClientRect(parent, &area);
  const int width = std::min<int>(std::max<int>(place.right - place.left, wanted), area.right - place.left);
  if (width > place.right - place.left)
    SetWindowPos(GetHandle(), nullptr, 0, 0, width, place.bottom - place.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace owl
