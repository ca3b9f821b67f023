// A window that lays out gadgets left to right and paints them: the base of the control bar and
// the status bar. It owns its gadgets.
#pragma once

#include <memory>
#include <vector>

#include "platform/owl/gadget.h"
#include "platform/owl/window.h"

namespace owl {

class TGadgetWindow : public TWindow {
 public:
  // `fontPointSize`: the font of the gadgets' texts.
  TGadgetWindow(TWindow* parent, int fontPointSize);
  ~TGadgetWindow() override;

  void Insert(TGadget* gadget);
  const std::vector<std::unique_ptr<TGadget>>& GetGadgets() const { return gadgets_; }
  // The height the window wants at its current width: the tallest gadget plus margins.
  int GetDesiredHeight() const;
  HFONT GetFont() const { return font_; }
  void InvalidateGadget(const TGadget& gadget);

 protected:
  bool Find(TEvent& event) override;
  void Paint(HDC dc, bool erase, const RECT& area) override;
  LRESULT EvSize(WPARAM, LPARAM);
  void LayoutGadgets();
  const char* GetClassName() const override { return "OwlGadgetWindow"; }
  void GetWindowClass(WNDCLASSEXA& windowClass) const override;

  static constexpr int kMargin = 2;

 private:
  std::vector<std::unique_ptr<TGadget>> gadgets_;
  HFONT font_;
};

}  // namespace owl
