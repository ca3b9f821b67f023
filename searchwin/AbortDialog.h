// The search progress dialog (dialog 1). The object lives as long as its search dialog; its
// window exists only while a search with the progress display runs: the run creates it, shows
// it, updates it after every file and folder and destroys it at the end. Every creation sets
// it up afresh: "Idle..." over the folder gauge and both gauges at 0.
//
// Abort, Enter, Escape and the system menu's Close all only post the stop request
// (WM_USER + 2) to the search dialog; the window stays until the run destroys it.
#pragma once

#include <cstdint>

#include "platform/owl/dialog.h"
#include "platform/owl/gauge.h"
#include "platform/owl/static.h"
#include "winbase/TBitmapCtrl.h"

class AbortDialog : public owl::TDialog {
 public:
  // The stop request, posted to the parent with both parameters 0.
  static constexpr UINT kStopRequest = WM_USER + 2;

  AbortDialog(owl::TWindow* parent, int resourceId);

  // Clamped to 0..100 by the gauges; stored without painting while there is no window.
  void SetFolderProgress(std::int16_t value);
  void SetTotalProgress(std::int16_t value);
  // Both gauges take their values at once but paint them only once released (owl::TGauge::
  // HoldRepaint): the run holds them between its paint turns.
  void HoldRepaints(bool hold);

  owl::TGauge* FolderGauge;  // caption: the folder's display name
  owl::TGauge* TotalGauge;   // caption: the percentage
  TBitmapCtrl* FileAnimation;
  TBitmapCtrl* FolderAnimation;

 protected:
  bool Find(owl::TEvent& event) override;
  void SetupWindow() override;
  void CmCancel() override;

 private:
  void CmAbort();
  // `gauge` over the place that the hidden frame `frame` marks, same size, without repainting.
  void PlaceOver(owl::TGauge& gauge, const owl::TStatic& frame);

  owl::TStatic* folderGaugeFrame_;
  owl::TStatic* totalGaugeFrame_;
};
