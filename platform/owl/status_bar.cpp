/*
 * Builds a row of text gadgets, the message first and then the requested mode indicators, and
 * refreshes them from the keyboard's toggle states. The table of modes and the gadget array share
 * one index, so their orders must match.
 */
#include "platform/owl/status_bar.h"

namespace owl {
namespace {

struct IndicatorInfo {
  TStatusBar::TModeIndicator indicator;
  const char* word;
  int virtualKey;  // whose toggle state is the mode
};

const IndicatorInfo kIndicators[] = {
    {TStatusBar::CapsLock, "CAPS", VK_CAPITAL},
    {TStatusBar::NumLock, "NUM", VK_NUMLOCK},
    {TStatusBar::Overtype, "OVR", VK_INSERT},
};

}  // namespace

TStatusBar::TStatusBar(TWindow* parent, TBorderStyle, unsigned modeIndicators, int fontPointSize)
    : TGadgetWindow(parent, fontPointSize), message_(new TTextGadget) {
  Insert(message_);
  for (int i = 0; i < 3; ++i) {
    // The enum values are single bits: a mask of 5 fills slots 0 and 2 and leaves slot 1 null.
    if (!(modeIndicators & kIndicators[i].indicator)) continue;
    indicators_[i] = new TTextGadget(kIndicators[i].word);
    Insert(indicators_[i]);
  }
}

void TStatusBar::SetText(const std::string& text) {
  if (message_->SetText(text)) InvalidateGadget(*message_);
}

std::string TStatusBar::GetText() const { return message_->GetText(); }

// Returns null for a mode that was not asked for, which callers must check.
TTextGadget* TStatusBar::IndicatorGadget(TModeIndicator indicator) const {
  for (int i = 0; i < 3; ++i)
    if (kIndicators[i].indicator == indicator) return indicators_[i];
  return nullptr;
}

std::string TStatusBar::GetModeIndicatorText(TModeIndicator indicator) const {
  const TTextGadget* gadget = IndicatorGadget(indicator);
  return gadget ? gadget->GetText() : std::string();
}

void TStatusBar::SetModeIndicator(TModeIndicator indicator, bool on) {
  TTextGadget* gadget = IndicatorGadget(indicator);
  if (!gadget) return;
  // The gadget is repainted only when its SetText returns true, which keeps frequent updates
  // cheap.
  for (const IndicatorInfo& info : kIndicators)
    if (info.indicator == indicator && gadget->SetText(on ? info.word : "")) InvalidateGadget(*gadget);
}

void TStatusBar::UpdateModeIndicators() {
  // The low bit of GetKeyState is the toggle state; the high bit would tell whether the key is
  // down.
  for (const IndicatorInfo& info : kIndicators)
    SetModeIndicator(info.indicator, (GetKeyState(info.virtualKey) & 1) != 0);
}

}  // namespace owl
