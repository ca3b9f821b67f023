#include "app/TApp.h"

#include "app/JMDIClient.h"
#include "app/TWndw.h"
#include "winbase/resource.h"

namespace {

const char kFrameCaption[] = "Quarrix File Search Utility";

}  // namespace

TApp::TApp() : owl::TApplication(nullptr) {}

TApp::~TApp() = default;

void TApp::InitMainWindow() {
  auto* client = new JMDIClient;
  auto* frame = new TWndw(kFrameCaption, IDR_FRAME_MENU, *client);
  SetMainWindow(frame);
  EnableBWCC(true);
  EnableCtl3d(true);
  // Only the plain show-minimized command keeps the frame an icon; every other one maximizes.
  if (nCmdShow != SW_SHOWMINIMIZED) nCmdShow = SW_SHOWMAXIMIZED;
  frame->SetIcon(GetInstance(), IDI_FRAME);
}
