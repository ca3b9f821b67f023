// Gadgets: the pieces a gadget window (control bar, status bar) lays out left to right.
#pragma once

#include <windows.h>

#include <string>

namespace owl {

class TGadgetWindow;

class TGadget {
 public:
  virtual ~TGadget() = default;
  // The size the gadget wants inside `window` (its font, the system metrics).
  virtual SIZE GetDesiredSize(const TGadgetWindow& window) const = 0;
  virtual void Paint(HDC dc, const TGadgetWindow& window) {}
  // Takes the width left over in the window (the status bar's message area).
  virtual bool Stretches() const { return false; }

  const RECT& GetBounds() const { return bounds_; }
  void SetBounds(const RECT& bounds) { bounds_ = bounds; }

 private:
  RECT bounds_{};
};

// A gap of `size` window-border widths.
class TSeparatorGadget : public TGadget {
 public:
  explicit TSeparatorGadget(int size) : size_(size) {}
  SIZE GetDesiredSize(const TGadgetWindow& window) const override;

 private:
  int size_;
};

// A button showing a bitmap of the program; pressing it sends its command to the window's
// parent, like the menu item of the same id. Only plain command buttons are needed here.
class TButtonGadget : public TGadget {
 public:
  enum TType { Command };
  enum TState { Up, Down };

  TButtonGadget(int bitmapResId, UINT commandId, TType type = Command, bool enabled = false, TState state = Up,
                bool repeat = false);
  ~TButtonGadget() override;

  SIZE GetDesiredSize(const TGadgetWindow& window) const override;
  void Paint(HDC dc, const TGadgetWindow& window) override;

  UINT GetCommandId() const { return commandId_; }
  int GetBitmapResId() const { return bitmapResId_; }
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  TState GetState() const { return state_; }
  void SetState(TState state) { state_ = state; }

 private:
  HBITMAP Bitmap(const TGadgetWindow& window) const;

  int bitmapResId_;
  UINT commandId_;
  bool enabled_;
  TState state_;
  mutable HBITMAP bitmap_ = nullptr;
};

// A text in a sunken box: the status bar's message area and its mode indicators.
class TTextGadget : public TGadget {
 public:
  // `widthSample` sizes a fixed-width gadget; an empty one stretches.
  explicit TTextGadget(std::string widthSample = std::string());

  SIZE GetDesiredSize(const TGadgetWindow& window) const override;
  void Paint(HDC dc, const TGadgetWindow& window) override;
  bool Stretches() const override { return widthSample_.empty(); }

  const std::string& GetText() const { return text_; }
  // True when the text changed.
  bool SetText(const std::string& text);

 private:
  std::string widthSample_;
  std::string text_;
};

}  // namespace owl
