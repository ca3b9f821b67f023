/*
 * Builds the control classes by copying system classes under new names, and paints what the system
 * does not. Register comes first: it also stores the system's button procedure, to which
 * ButtonProc forwards messages. A BorBtn only keeps its owner-drawn style and its default mark;
 * its picture is made when the parent hands WM_DRAWITEM to DrawReflected. Grey dialogs and message
 * boxes share GrayColors, the dialogs through their class and a box through a procedure that a
 * short-lived hook puts in.
 */
#include "platform/bwcc/bwcc.h"

#include <string.h>

#include <initializer_list>

#include "platform/bwcc/bwcc_ids.h"

namespace bwcc {
namespace {

const char kCheckClass[] = "BorCheck";
const char kRadioClass[] = "BorRadio";
const char kStaticClass[] = "BorStatic";
const char kShadeClass[] = "BorShade";
const char kButtonClass[] = "BorBtn";
const char kGrayDialogClass[] = "BorDlg_Gray";
const char kDefaultProperty[] = "BwccDefaultButton";
const char kPreviousProcProperty[] = "BwccPreviousProc";

bool registered = false;
WNDPROC systemButtonProc = nullptr;

// Made at the first call and handed out again after that. The system does not delete a brush
// returned for WM_CTLCOLOR*, so a new one per message would leak.
HBRUSH GrayBrush() {
  static HBRUSH brush = CreateSolidBrush(GrayColor());
  return brush;
}

// Class names compare without regard to case, as the system's do.
bool HasClassName(HWND window, const char* className) {
  // A longer class name is cut to 15 characters, still longer than the names compared here, so it
  // cannot match by accident. If the call fails, the empty name matches none of them.
  char name[16] = "";
  GetClassNameA(window, name, sizeof(name));
  return _stricmp(name, className) == 0;
}

// WM_CTLCOLOR* of a grey window: grey behind dialogs, texts and buttons; edits keep theirs.
bool GrayColors(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message != WM_CTLCOLORDLG && message != WM_CTLCOLORSTATIC && message != WM_CTLCOLORBTN) return false;
  // Read-only and disabled edits send WM_CTLCOLORSTATIC too, so the message alone does not tell
  // them from static texts.
  if (message == WM_CTLCOLORSTATIC && HasClassName(reinterpret_cast<HWND>(lParam), "Edit")) return false;
  HDC dc = reinterpret_cast<HDC>(wParam);
  SetBkColor(dc, GrayColor());
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  result = reinterpret_cast<LRESULT>(GrayBrush());
  return true;
}

LRESULT CALLBACK GrayDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // DefDlgProcA is what calls the dialog's own procedure, so that procedure does not see the
  // colour messages answered here.
  if (GrayColors(message, wParam, lParam, result)) return result;
  return DefDlgProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK ShadeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      // The BeginPaint and EndPaint pair must run even for a kind that draws nothing; otherwise
      // the area stays invalid and WM_PAINT keeps coming.
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT area;
      GetClientRect(window, &area);
      // The mask drops the window style bits: 0x50000002 & 0x000F gives 2, SHADE_DIP_LINE.
      switch (GetWindowLongA(window, GWL_STYLE) & SHADE_KIND_MASK) {
        case SHADE_LINE: {
          RECT line{area.left, area.top, area.right, area.top + 2};
          DrawEdge(dc, &line, BDR_RAISEDINNER, BF_TOP | BF_BOTTOM);
          break;
        }
        case SHADE_DIP_LINE: {
          const int middle = (area.top + area.bottom) / 2;
          // Two pixels around the middle: a control 10 high has middle 5 and a line from 4 to 6.
          RECT line{area.left, middle - 1, area.right, middle + 1};
          DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
          break;
        }
        case SHADE_PANEL: DrawEdge(dc, &area, BDR_SUNKENOUTER, BF_RECT); break;
        default: break;
      }
      EndPaint(window, &paint);
      return 0;
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

bool IsStandardButton(int id) { return id == IDOK || id == IDCANCEL; }

// Gives null when the button's module has no such bitmap. The caller owns the result and must
// delete it. Control id 5 loads bitmap 1005.
HBITMAP LoadButtonBitmap(HWND button, int id) {
  HINSTANCE module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(button, GWLP_HINSTANCE));
  return LoadBitmapA(module, MAKEINTRESOURCEA(id + BITMAP_BUTTON_ID_OFFSET));
}

// Keeps the button owner-drawn whatever the dialog manager sets, remembering default-ness.
LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
      // The next statement overwrites the type bits, BS_DEFPUSHBUTTON among them, so default-ness
      // moves to a window property. Its value only has to be non-null; the window handle serves.
      if ((create->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) SetPropA(window, kDefaultProperty, window);
      SetWindowLongA(window, GWL_STYLE, (create->style & ~BS_TYPEMASK) | BS_OWNERDRAW);
      break;
    }
    case WM_CREATE: {
      const int id = GetDlgCtrlID(window);
      if (IsStandardButton(id)) break;
      // Loaded here only to be measured; DrawButton loads it again for each drawing. Without a
      // bitmap the button keeps the size from its template.
      if (HBITMAP bitmap = LoadButtonBitmap(window, id)) {
        BITMAP info{};
        GetObjectA(bitmap, sizeof(info), &info);
        DeleteObject(bitmap);
        SetWindowPos(window, nullptr, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      break;
    }
    // The dialog manager sends this as the default button changes. Passed on as it came, type 1
    // (BS_DEFPUSHBUTTON) would replace BS_OWNERDRAW and the parent would no longer be asked to
    // draw; it goes on as 0x0B instead.
    case BM_SETSTYLE: {
      if ((wParam & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        SetPropA(window, kDefaultProperty, window);
      else
        RemovePropA(window, kDefaultProperty);
      wParam = (wParam & ~BS_TYPEMASK) | BS_OWNERDRAW;
      break;
    }
    // The dialog manager finds the default button by this answer, and the owner-drawn style no
    // longer tells, so the property decides.
    case WM_GETDLGCODE:
      return DLGC_BUTTON | (GetPropA(window, kDefaultProperty) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    // A window's properties must be removed before it is gone, and this is its last message.
    case WM_NCDESTROY: RemovePropA(window, kDefaultProperty); break;
    default: break;
  }
  return CallWindowProcA(systemButtonProc, window, message, wParam, lParam);
}

// Two strokes inside a square of `size`: at (0, 0) with size 9 the pen goes from (0, 4) to (3, 9)
// to (9, 0). The old pen is selected back first, as a pen still selected into a device context
// must not be deleted.
void DrawCheckMark(HDC dc, int x, int y, int size) {
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(0, 128, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x, y + size / 2, nullptr);
  LineTo(dc, x + size / 3, y + size);
  LineTo(dc, x + size, y);
  SelectObject(dc, old);
  DeleteObject(pen);
}

void DrawCross(HDC dc, int x, int y, int size) {
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(192, 0, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x, y, nullptr);
  LineTo(dc, x + size, y + size);
  MoveToEx(dc, x + size, y, nullptr);
  LineTo(dc, x, y + size);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Draws either the bitmap or a push button with text, then the focus frame over both. A pressed
// button shifts its content by one pixel right and down.
void DrawButton(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT face = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  const int id = static_cast<int>(item.CtlID);
  const int shift = pressed ? 1 : 0;

  // OK and Cancel never look for a bitmap; any other id without one falls through to the text
  // button.
  HBITMAP bitmap = IsStandardButton(id) ? nullptr : LoadButtonBitmap(item.hwndItem, id);
  if (bitmap) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(dc, face.left + shift, face.top + shift, face.right - face.left, face.bottom - face.top, memory, 0, 0,
           SRCCOPY);
    // The bitmap has to leave the memory context before it can be deleted.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    if (pressed) DrawEdge(dc, &face, BDR_SUNKENOUTER, BF_RECT);
  } else {
    DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    char text[64] = "";
    GetWindowTextA(item.hwndItem, text, sizeof(text));
    // The window's own text wins; these names only fill in for an empty one.
    if (id == IDOK && !text[0]) strcpy(text, "OK");
    if (id == IDCANCEL && !text[0]) strcpy(text, "Cancel");
    RECT label = face;
    OffsetRect(&label, shift, shift);
    if (IsStandardButton(id)) {
      // With a face 24 high at (0, 0), not pressed, the glyph is 8, x is 4 and y is 12 - 4 = 8.
      // The label then starts at 12, so its text is centred in the space that is left.
      const int glyph = (face.bottom - face.top) / 3;
      const int x = face.left + 4 + shift;
      const int y = (face.top + face.bottom) / 2 - glyph / 2 + shift;
      if (id == IDOK)
        DrawCheckMark(dc, x, y, glyph);
      else
        DrawCross(dc, x, y, glyph);
      label.left += glyph + 4;
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    DrawTextA(dc, text, -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  if (item.itemState & ODS_FOCUS) {
    RECT focus = face;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(dc, &focus);
  }
}

// Starts from the system class's full description, so the copy keeps its extra bytes, cursor and
// background. A null `proc` keeps the system's procedure.
bool RegisterSuperclass(HINSTANCE module, const char* base, const char* name, WNDPROC proc, WNDPROC* baseProc) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  if (!GetClassInfoExA(nullptr, base, &windowClass)) return false;
  // Must be read before the next line replaces it.
  if (baseProc) *baseProc = windowClass.lpfnWndProc;
  if (proc) windowClass.lpfnWndProc = proc;
  windowClass.hInstance = module;
  windowClass.lpszClassName = name;
  windowClass.style &= ~CS_GLOBALCLASS;
  // A class that already exists counts as success, so registering twice does no harm.
  return RegisterClassExA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool RegisterShade(HINSTANCE module) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = ShadeProc;
  windowClass.hInstance = module;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kShadeClass;
  return RegisterClassExA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The message box's own window gets the grey colours; the hook is removed at the first box.
thread_local HHOOK messageBoxHook = nullptr;

LRESULT CALLBACK GrayMessageBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Fetched first, because WM_NCDESTROY removes the property and the last call still needs the
  // value.
  auto previous = reinterpret_cast<WNDPROC>(GetPropA(window, kPreviousProcProperty));
  LRESULT result = 0;
  if (GrayColors(message, wParam, lParam, result)) return result;
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    RemovePropA(window, kPreviousProcProperty);
  }
  return CallWindowProcA(previous, window, message, wParam, lParam);
}

LRESULT CALLBACK MessageBoxHook(int code, WPARAM wParam, LPARAM lParam) {
  // Copied because the variable is cleared below, before CallNextHookEx.
  HHOOK hook = messageBoxHook;
  if (code == HCBT_ACTIVATE) {
    HWND box = reinterpret_cast<HWND>(wParam);
    // "#32770" is the system's dialog class. The property test prevents subclassing a box twice,
    // which would store GrayMessageBoxProc as its own predecessor and make it call itself without
    // end.
    if (HasClassName(box, "#32770") && !GetPropA(box, kPreviousProcProperty)) {
      SetPropA(box, kPreviousProcProperty,
               reinterpret_cast<HANDLE>(
                   SetWindowLongPtrA(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GrayMessageBoxProc))));
      UnhookWindowsHookEx(messageBoxHook);
      messageBoxHook = nullptr;
    }
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

COLORREF GrayColor() { return RGB(192, 192, 192); }

bool Register(HINSTANCE module) {
  // The chain stops at the first failure. Classes registered before it remain until Unregister,
  // which tries every name.
  registered = RegisterSuperclass(module, "BUTTON", kCheckClass, nullptr, nullptr) &&
               RegisterSuperclass(module, "BUTTON", kRadioClass, nullptr, nullptr) &&
               RegisterSuperclass(module, "STATIC", kStaticClass, nullptr, nullptr) &&
               RegisterSuperclass(module, "BUTTON", kButtonClass, ButtonProc, &systemButtonProc) &&
               RegisterSuperclass(module, "#32770", kGrayDialogClass, GrayDialogProc, nullptr) && RegisterShade(module);
  return registered;
}

// Windows of these classes must be destroyed first, since the system refuses to unregister a class
// still in use.
void Unregister(HINSTANCE module) {
  for (const char* name : {kCheckClass, kRadioClass, kStaticClass, kShadeClass, kButtonClass, kGrayDialogClass})
    UnregisterClassA(name, module);
  registered = false;
}

bool IsRegistered() { return registered; }

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  if (!messageBoxHook) messageBoxHook = SetWindowsHookExA(WH_CBT, MessageBoxHook, nullptr, GetCurrentThreadId());
  const int result = ::MessageBoxA(owner, text, caption, type);
  // Still set when no box was activated, for example because it could not be created; left in
  // place, the hook would catch the thread's next dialog.
  if (messageBoxHook) {
    UnhookWindowsHookEx(messageBoxHook);
    messageBoxHook = nullptr;
  }
  return result;
}

bool DrawReflected(WPARAM, LPARAM lParam, LRESULT& result) {
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  // Other owner-drawn items return false and stay with the parent.
  if (!item || item->CtlType != ODT_BUTTON || !HasClassName(item->hwndItem, kButtonClass)) return false;
  DrawButton(*item);
  result = TRUE;
  return true;
}

}  // namespace bwcc
