#include "app/AboutDlg.h"

#include <string>

#include "app/ProjectRCVersion.h"
#include "platform/owl/static.h"
#include "winbase/resource.h"

namespace {

constexpr int kLineCapacity = 256;             // 255 characters of text
constexpr int kTemplateVersionCapacity = 128;  // the template's word before the version

}  // namespace

AboutDlg::AboutDlg(owl::TWindow* parent, int resourceId, HINSTANCE module)
    : owl::TDialog(parent, resourceId), module_(module) {}

void AboutDlg::SetupWindow() {
  auto* versionLine = new owl::TStatic(this, IDC_ABOUT_VERSION, kLineCapacity);
  auto* copyrightLines = new owl::TStatic(this, IDC_ABOUT_COPYRIGHT, kLineCapacity);
  auto* buildLine = new owl::TStatic(this, IDC_ABOUT_SPECIAL_BUILD, kLineCapacity);
  owl::TDialog::SetupWindow();
  KeepTitleInsidePanel();
  CentreOverParent();

  const ProjectRCVersion version(module_);
  const char* productName = nullptr;
  const char* productVersion = nullptr;
  if (version.GetProductName(productName) && version.GetProductVersion(productVersion)) {
    const std::string word = versionLine->GetText(kTemplateVersionCapacity);
    versionLine->SetText(std::string(productName) + " " + word + " " + productVersion);
  }
  const char* copyright = nullptr;
  if (version.GetCopyright(copyright)) copyrightLines->SetText(copyright);
  const char* specialBuild = nullptr;
  if (version.GetSpecialBuild(specialBuild)) buildLine->SetText(specialBuild);
}

// The title button takes the picture's size, wider than its panel in the dialog's font: it is
// cut at the panel's inner edge, which its lettering (the picture's left part) stays inside.
void AboutDlg::KeepTitleInsidePanel() {
  HWND panel = GetDlgItem(IDC_ABOUT_PANEL);
  HWND title = GetDlgItem(IDC_ABOUT_TITLE_BUTTON);
  if (!panel || !title) return;
  RECT inside;
  ::GetWindowRect(panel, &inside);
  InflateRect(&inside, -GetSystemMetrics(SM_CXBORDER), -GetSystemMetrics(SM_CYBORDER));
  RECT place;
  ::GetWindowRect(title, &place);
  IntersectRect(&place, &place, &inside);
  MapWindowPoints(nullptr, GetHandle(), reinterpret_cast<POINT*>(&place), 2);
  ::MoveWindow(title, place.left, place.top, place.right - place.left, place.bottom - place.top, FALSE);
}
