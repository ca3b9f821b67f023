#include "platform/owl/dialog.h"

#include "platform/owl/seam.h"

namespace owl {
namespace {

// Posted to a modal dialog at the end of its setup; it arrives inside the modal loop.
const UINT kModalReadyMessage = RegisterWindowMessageA("OwlModalDialogReady");

// Set by DefaultProcessing while the dialog procedure runs: tells the dialog manager that the
// message was not handled. A stack of flags, one per nested DialogProc call.
thread_local bool* messageUnhandled = nullptr;

bool ReturnsValueDirectly(UINT message) {
  switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG: return true;
    default: return false;
  }
}

}  // namespace

TDialog::TDialog(TWindow* parent, int resourceId) : TWindow(parent), resourceId_(resourceId) {
  EnableAutoCreate(false);
}

bool TDialog::Find(TEvent& event) {
  static const TResponseTable table{
      Command(IDOK, &TDialog::CmOk),
      Command(IDCANCEL, &TDialog::CmCancel),
      Message(WM_CLOSE, &TDialog::EvClose),
  };
  if (event.kind == TEvent::kMessage && event.key == kModalReadyMessage) {
    event.result = EvModalReady(event.wParam, event.lParam);
    return true;
  }
  return table.Dispatch(*this, event) || TWindow::Find(event);
}

int TDialog::Execute() {
  modal_ = true;
  HWND owner = GetParentObject() ? GetParentObject()->GetHandle() : nullptr;
  INT_PTR result =
      DialogBoxParamA(GetModule(), MAKEINTRESOURCEA(resourceId_), owner, DialogProc, reinterpret_cast<LPARAM>(this));
  modal_ = false;
  return static_cast<int>(result);
}

bool TDialog::Create() {
  if (GetHandle()) return true;
  modal_ = false;
  HWND parent = GetParentObject() ? GetParentObject()->GetHandle() : nullptr;
  return CreateDialogParamA(GetModule(), MAKEINTRESOURCEA(resourceId_), parent, DialogProc,
                            reinterpret_cast<LPARAM>(this)) != nullptr;
}

void TDialog::CloseWindow(int result) {
  if (CanClose()) Destroy(result);
}

void TDialog::Destroy(int result) {
  if (!GetHandle()) return;
  if (modal_)
    EndDialog(GetHandle(), result);
  else
    DestroyWindow(GetHandle());
}

void TDialog::CmOk() { CloseWindow(IDOK); }

void TDialog::CmCancel() { Destroy(IDCANCEL); }

LRESULT TDialog::EvClose(WPARAM, LPARAM) {
  CmCancel();
  return 0;
}

LRESULT TDialog::EvModalReady(WPARAM, LPARAM) {
  seam::ModalDialogReady(GetHandle(), resourceId_);
  return 0;
}

LRESULT TDialog::DefaultProcessing(UINT, WPARAM, LPARAM) {
  if (messageUnhandled) *messageUnhandled = true;
  return 0;
}

INT_PTR CALLBACK TDialog::DialogProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* dialog = reinterpret_cast<TDialog*>(lParam);
    dialog->Bind(handle);
    dialog->SetupWindow();
    // Wherever its template or its setup put it, a popup dialog opens on the screen, inside the
    // work area of its monitor, so that every control of it can be reached.
    if (!(GetWindowLongA(handle, GWL_STYLE) & WS_CHILD)) dialog->MoveInside(dialog->GetWorkArea());
    if (dialog->modal_) ::PostMessageA(handle, kModalReadyMessage, 0, 0);
    return TRUE;
  }
  TWindow* window = FromHandle(handle);
  if (!window) return FALSE;
  if (message == WM_NCDESTROY) {
    window->Unbind();
    return FALSE;
  }
  bool unhandled = false;
  bool* outer = messageUnhandled;
  messageUnhandled = &unhandled;
  const LRESULT result = window->WindowProc(message, wParam, lParam);
  messageUnhandled = outer;
  if (unhandled) return FALSE;
  if (ReturnsValueDirectly(message)) return static_cast<INT_PTR>(result);
  SetWindowLongPtrA(handle, DWLP_MSGRESULT, result);
  return TRUE;
}

}  // namespace owl
