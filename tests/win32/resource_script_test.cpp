// The program's resources as the windows find them: win32_tests links the same resource object
// as QUARRIX.EXE, so the module's own resources are the program's.
#include "winbase/resource.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "quarrix_version.h"

namespace {

HINSTANCE Module() { return GetModuleHandleA(nullptr); }

// ---- A reader of classic (non-extended) dialog templates ---------------------------------------

struct TemplateControl {
  WORD id;
  std::string className;  // predefined classes by their names, upper case
  std::string text;
  DWORD style;
  short x, y, cx, cy;
};

struct DialogTemplate {
  DWORD style;
  short x, y, cx, cy;
  std::string className;
  std::string caption;
  WORD pointSize;
  std::string face;
  std::vector<TemplateControl> controls;
};

// Walks through a template from its first byte. Each call returns one value and moves past it, so
// the calls must follow the order of the fields in the template, and a field of no interest still
// has to be read. The reader knows no end: the bytes must hold a whole template and stay loaded
// while it is used.
class TemplateReader {
 public:
  explicit TemplateReader(const BYTE* bytes) : p_(bytes) {}
  WORD Word() {
    WORD w;
    std::memcpy(&w, p_, 2);
    p_ += 2;
    return w;
  }
  DWORD Dword() {
    DWORD d;
    std::memcpy(&d, p_, 4);
    p_ += 4;
    return d;
  }
  // Positions and sizes are signed in a template: the word 0xFFFF is -1 here, not 65535.
  short Short() { return static_cast<short>(Word()); }
  std::string WideString() {
    std::string s;
    // Each 16-bit character keeps only its low byte, which is enough for the ASCII texts expected
    // below. The closing zero is read as well, so the position ends up on the next field.
    for (WORD c = Word(); c != 0; c = Word()) s += static_cast<char>(c);
    return s;
  }
  // A name or an ordinal: 0 (none), 0xFFFF + ordinal, or a zero-terminated wide string.
  std::string NameOrOrdinal() {
    WORD first;
    // Looks at the first word without moving on. In a string it is already the first character,
    // and WideString has to read it again.
    std::memcpy(&first, p_, 2);
    if (first == 0) {
      p_ += 2;
      return "";
    }
    if (first == 0xFFFF) {
      p_ += 2;
      // Numbers from 0x80 to 0x85 stand for the system classes: the words 0xFFFF, 0x0080 become
      // "BUTTON" and take four bytes. Other ordinals come back as a hash sign and the number, so
      // 0xFFFF, 7 gives "#7" and cannot be taken for an empty string.
      switch (WORD ordinal = Word()) {
        case 0x80: return "BUTTON";
        case 0x81: return "EDIT";
        case 0x82: return "STATIC";
        case 0x83: return "LISTBOX";
        case 0x84: return "SCROLLBAR";
        case 0x85: return "COMBOBOX";
        default: return "#" + std::to_string(ordinal);
      }
    }
    return WideString();
  }
  // Moves to the next multiple of four counted from the start of the template, not from address
  // zero. An offset of 22 goes to 24, and one of 24 stays.
  void AlignToDword(const BYTE* base) {
    while ((p_ - base) % 4 != 0) ++p_;
  }

 private:
  const BYTE* p_;
};

// Reads a classic template of the module into out. It returns false if the resource is missing,
// cannot be locked or is extended. The controls are added to the end of the vector, so out should
// be a fresh object; the callers here pass a new one each time.
bool LoadDialogTemplate(int id, DialogTemplate* out) {
  // The type is built with MAKEINTRESOURCEA because RT_DIALOG follows the UNICODE setting and need
  // not be the char pointer that FindResourceA takes.
  HRSRC found = FindResourceA(Module(), MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5) /* RT_DIALOG */);
  if (found == nullptr) return false;
  HGLOBAL loaded = LoadResource(Module(), found);
  const BYTE* base = static_cast<const BYTE*>(LockResource(loaded));
  if (base == nullptr) return false;
  TemplateReader in(base);
  out->style = in.Dword();
  // An extended template starts with the word 1 and then 0xFFFF, so its first DWORD is 0xFFFF0001
  // and the high word gives it away. Its fields come in another order and would be misread below.
  if (HIWORD(out->style) == 0xFFFF) return false;  // an extended template is not what we write
  in.Dword();                                      // extended style
  WORD count = in.Word();
  out->x = in.Short();
  out->y = in.Short();
  out->cx = in.Short();
  out->cy = in.Short();
  in.NameOrOrdinal();  // menu
  out->className = in.NameOrOrdinal();
  out->caption = in.WideString();
  out->pointSize = 0;
  // The font fields exist only with DS_SETFONT. Reading them without it would take the first
  // control's bytes for a size and a name, so the size stays 0 and the face empty.
  if (out->style & DS_SETFONT) {
    out->pointSize = in.Word();
    out->face = in.WideString();
  }
  for (WORD i = 0; i < count; ++i) {
    // Strings and words leave the position on any even offset, while each control starts on a
    // multiple of four. Aligning at the top of the loop covers the first control too, which
    // follows the caption or the font name.
    in.AlignToDword(base);
    TemplateControl c;
    c.style = in.Dword();
    in.Dword();  // extended style
    c.x = in.Short();
    c.y = in.Short();
    c.cx = in.Short();
    c.cy = in.Short();
    c.id = in.Word();
    c.className = in.NameOrOrdinal();
    c.text = in.NameOrOrdinal();
    // This word holds the size of the creation data; at 0 nothing follows it, and the next control
    // begins after the alignment.
    in.Word();  // no creation data
    out->controls.push_back(c);
  }
  return true;
}

// ---- Expected templates --------------------------------------------------------------------

constexpr WORD kNoId = 0xFFFF;  // -1 in the template
constexpr DWORD kVisibleChild = WS_CHILD | WS_VISIBLE;

// What the program depends on in a template: ids, classes, texts, styles and the order of the
// controls (the tab order). Where each control sits is the template's own; what depends on a place
// (the gauges in their hidden frames, dialogs centred over their parent) is checked in the running
// windows by their own tests.
struct ExpectedControl {
  WORD id;
  const char* className;
  const char* text;
  DWORD required;   // style bits that must be set
  DWORD forbidden;  // style bits that must be clear
};

struct ExpectedDialog {
  int id;
  DWORD required;
  DWORD forbidden;
  const char* className;
  const char* caption;
  std::vector<ExpectedControl> controls;  // in template order
};

const DWORD kButton = kVisibleChild | WS_TABSTOP;
const DWORD kAutoCheck = kVisibleChild | WS_TABSTOP | BS_AUTOCHECKBOX;
const DWORD kAutoRadio = kVisibleChild | WS_TABSTOP | BS_AUTORADIOBUTTON;
const DWORD kModal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// The expected state of the dialogs, one entry for each template checked. The controls are listed
// in tab order, so adding, removing or moving one in the script needs the same change at the same
// place here.
std::vector<ExpectedDialog> ExpectedDialogs() {
  return {
      {IDD_SEARCH_PROGRESS,
       kModal | WS_VISIBLE,
       0,
       "",
       "Search Progress",
       {
           {IDC_PROGRESS_ABORT, "BUTTON", "Abort", kButton | BS_DEFPUSHBUTTON, 0},
           {IDC_PROGRESS_FILE_ANIMATION, "STATIC", "Text", kVisibleChild | SS_CENTER, 0},
           {IDC_PROGRESS_FOLDER_ANIMATION, "STATIC", "Text", kVisibleChild | SS_CENTER, 0},
           {IDC_PROGRESS_FOLDER_GAUGE_FRAME, "STATIC", "", WS_CHILD | SS_BLACKFRAME, WS_VISIBLE},
           {IDC_PROGRESS_TOTAL_GAUGE_FRAME, "STATIC", "", WS_CHILD | SS_BLACKFRAME, WS_VISIBLE},
       }},
      {IDD_SEARCH,
       WS_CHILD | WS_VISIBLE,
       WS_POPUP | WS_CAPTION,
       "",
       "",
       {
           {IDC_SEARCH_SET_QUERY, "BUTTON", "Set Query", kButton, 0},
           {IDC_SEARCH_FOLDER_LIST, "LISTBOX", "",
            kVisibleChild | LBS_SORT | LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_USETABSTOPS | WS_BORDER | WS_VSCROLL |
                WS_TABSTOP,
            LBS_MULTIPLESEL},
           {IDC_SEARCH_RUN, "BUTTON", "Search", kButton | BS_DEFPUSHBUTTON, 0},
           {IDC_SEARCH_VIEW_FILE, "BUTTON", "View File", kButton, BS_DEFPUSHBUTTON},
           {IDC_SEARCH_CLEAR, "BUTTON", "Clear", kButton, BS_DEFPUSHBUTTON},
           {IDC_SEARCH_CONVERT, "BUTTON", "Convert", kButton, BS_DEFPUSHBUTTON},
           {IDC_SEARCH_CANCEL, "BUTTON", "Cancel", kButton, BS_DEFPUSHBUTTON},
           {IDC_SEARCH_RESULT_LIST, "LISTBOX", "",
            kVisibleChild | LBS_SORT | LBS_NOTIFY | LBS_MULTIPLESEL | LBS_EXTENDEDSEL | LBS_USETABSTOPS |
                LBS_HASSTRINGS | LBS_DISABLENOSCROLL | WS_VSCROLL | WS_BORDER,
            WS_TABSTOP},
           {IDC_SEARCH_MAIN_CABINET, "BorCheck", "Main", kAutoCheck, 0},
           {IDC_SEARCH_AUX_CABINET, "BorCheck", "Aux", kAutoCheck, 0},
           {IDC_SEARCH_SELECT_ALL_FOLDERS, "BorCheck", "Select All Folders", kAutoCheck, 0},
           {IDC_SEARCH_FOLDERS_LABEL, "STATIC", "Available Folders", WS_CHILD | SS_CENTER, WS_VISIBLE},
           {kNoId, "BorShade", "", kVisibleChild | SHADE_LINE, 0},
           {kNoId, "STATIC", "Folder Name", kVisibleChild, 0},
           {kNoId, "STATIC", "Section Name", kVisibleChild, 0},
           {kNoId, "STATIC", "Subject", kVisibleChild, 0},
           {kNoId, "STATIC", "SEARCH RESULTS", kVisibleChild | SS_CENTER, 0},
           {IDC_SEARCH_QUERY_DISPLAY, "EDIT", "",
            kVisibleChild | ES_MULTILINE | ES_READONLY | WS_BORDER | WS_HSCROLL | WS_TABSTOP, 0},
           {kNoId, "STATIC", "Active Cabinet", kVisibleChild | SS_CENTER, 0},
           {kNoId, "STATIC", "", kVisibleChild | SS_BLACKFRAME, 0},
           {kNoId, "STATIC", "Date", kVisibleChild | SS_CENTER, 0},
       }},
      {IDD_MESSAGE_DETAIL,
       kModal,
       0,
       "",
       "Message Detail",
       {
           {IDC_DETAIL_OK, "BUTTON", "OK", kButton | BS_DEFPUSHBUTTON, 0},
           {IDC_DETAIL_PREV_HIT, "BUTTON", "Up", kButton, 0},
           {IDC_DETAIL_NEXT_HIT, "BUTTON", "Dwn", kButton, 0},
           {IDC_DETAIL_NEXT_IN_THREAD, "BUTTON", "Nxt", kButton, 0},
           {IDC_DETAIL_PREV_IN_THREAD, "BUTTON", "Prev", kButton, 0},
           {IDC_DETAIL_DUMP_TO_FILE, "BUTTON", "Dump to File", kButton, 0},
           {IDC_DETAIL_COPY_TO_CLIPBOARD, "BUTTON", "Copy to Clipboard", kButton, 0},
           {IDC_DETAIL_TEXT, "EDIT", "",
            kVisibleChild | ES_MULTILINE | WS_VSCROLL | WS_BORDER | WS_TABSTOP | ES_NOHIDESEL | ES_OEMCONVERT,
            ES_READONLY | ES_AUTOHSCROLL | WS_HSCROLL},
           {kNoId, "STATIC", "TO:", kVisibleChild | SS_RIGHT, 0},
           {IDC_DETAIL_FROM_LABEL, "STATIC", "FROM:", kVisibleChild | SS_RIGHT, 0},
           {kNoId, "STATIC", "Message ID #", kVisibleChild | SS_RIGHT, 0},
           {IDC_DETAIL_DATE_LABEL, "STATIC", "Receipt Date:", kVisibleChild | SS_RIGHT, 0},
           {IDC_DETAIL_RECIPIENT, "STATIC", "", kVisibleChild | SS_NOPREFIX, 0},
           {IDC_DETAIL_AUTHOR, "STATIC", "", kVisibleChild | SS_NOPREFIX, 0},
           {IDC_DETAIL_MESSAGE_ID, "STATIC", "", kVisibleChild | SS_NOPREFIX, 0},
           {IDC_DETAIL_DATE, "STATIC", "", kVisibleChild | SS_NOPREFIX, 0},
           {kNoId, "STATIC", "", kVisibleChild | SS_BLACKFRAME, 0},
           {kNoId, "STATIC", "Thread", kVisibleChild | SS_CENTER, 0},
           {kNoId, "STATIC", "", kVisibleChild | SS_BLACKFRAME, 0},
           {kNoId, "STATIC", "Selected Text", kVisibleChild | SS_CENTER, 0},
           {IDC_DETAIL_PICTURE, "STATIC", "Text", kVisibleChild | SS_CENTER, 0},
           {kNoId, "STATIC", "List", kVisibleChild | SS_CENTER, 0},
           {IDC_DETAIL_STATUS, "STATIC", "Text", kVisibleChild | SS_CENTER, 0},
       }},
      {IDD_QUERY_HELPER,
       kModal,
       0,
       "",
       "Query Helper",
       {
           {IDC_QUERY_FIELD, "COMBOBOX", "",
            kVisibleChild | CBS_DROPDOWNLIST | CBS_DISABLENOSCROLL | WS_VSCROLL | WS_TABSTOP, CBS_SORT},
           {IDC_QUERY_CONTAINS, "BorRadio", "Contains", kAutoRadio | WS_GROUP, 0},
           {IDC_QUERY_NOT_CONTAINS, "BorRadio", "Does NOT contain", kAutoRadio, WS_GROUP},
           {IDC_QUERY_PATTERN, "EDIT", "", kVisibleChild | WS_BORDER | WS_TABSTOP | WS_GROUP,
            ES_AUTOHSCROLL | ES_MULTILINE},
           {IDC_QUERY_CASE_SENSITIVE, "BorCheck", "Case Sensitive", kAutoCheck, 0},
           {IDC_QUERY_WHOLE_WORDS, "BorCheck", "Match Whole Words only", kAutoCheck, 0},
           {IDC_QUERY_AND, "BUTTON", "And >>", kButton, 0},
           {IDC_QUERY_OR, "BUTTON", "Or >>", kButton, 0},
           {IDC_QUERY_NOT, "BUTTON", "Not >>", kButton, 0},
           {IDC_QUERY_OK, "BUTTON", "OK", kButton | BS_DEFPUSHBUTTON, 0},
           {IDC_QUERY_CANCEL, "BUTTON", "Cancel", kButton, 0},
           {kNoId, "STATIC", "Field ", kVisibleChild | WS_GROUP, 0},
           {kNoId, "STATIC", "Select Records that match the following Criteria", kVisibleChild, 0},
           {kNoId, "STATIC", "The string", kVisibleChild, 0},
           {kNoId, "BorShade", "", kVisibleChild | SHADE_LINE, 0},
       }},
      {IDD_PREFERENCES,
       kModal,
       0,
       "",
       "Preferences",
       {
           {IDC_PREFS_OK, "BUTTON", "OK", kButton | BS_DEFPUSHBUTTON, 0},
           {IDC_PREFS_CANCEL, "BUTTON", "Cancel", kButton, 0},
           {IDC_PREFS_DEFAULT_MAIN, "BorRadio", "", kAutoRadio | WS_GROUP, 0},
           {IDC_PREFS_BROWSE_MAIN_CABINET, "BUTTON", "Main", kButton, WS_GROUP},
           {IDC_PREFS_DEFAULT_AUX, "BorRadio", "", kAutoRadio, WS_GROUP},
           {IDC_PREFS_BROWSE_AUX_CABINET, "BUTTON", "Aux", kButton, WS_GROUP},
           {IDC_PREFS_DISABLE_ABORTS, "BorCheck", "Disable Aborts", kAutoCheck | WS_GROUP, 0},
           {IDC_PREFS_SOUND_AND_ANIMATION, "BorCheck", "Sound and Animation", kAutoCheck, 0},
           {IDC_PREFS_DATE_EUROPEAN, "BorRadio", "European", kAutoRadio | WS_GROUP, 0},
           {IDC_PREFS_DATE_AMERICAN, "BorRadio", "American", kAutoRadio, WS_GROUP},
           {IDC_PREFS_DUMP_HEADER, "BorCheck", "Header on Dumpfile", kAutoCheck | WS_GROUP, 0},
           {IDC_PREFS_BROWSE_DUMP_FILE, "BUTTON", "Dumpfile", kButton, 0},
           {IDC_PREFS_DUMP_FILE_PATH, "STATIC", "dump.txt", kVisibleChild | SS_NOPREFIX, 0},
           {kNoId, "STATIC", "", kVisibleChild | SS_GRAYFRAME, 0},
           {kNoId, "STATIC", "Directory Locations", kVisibleChild | SS_CENTER, 0},
           {IDC_PREFS_MAIN_CABINET_PATH, "STATIC", "default", kVisibleChild | SS_NOPREFIX, 0},
           {kNoId, "STATIC", "", kVisibleChild | SS_BLACKFRAME, 0},
           {kNoId, "STATIC", "General", kVisibleChild | SS_CENTER, 0},
           {kNoId, "STATIC", "", kVisibleChild | SS_BLACKFRAME, 0},
           {IDC_PREFS_AUX_CABINET_PATH, "STATIC", "default", kVisibleChild | SS_NOPREFIX, 0},
           {kNoId, "STATIC", "Default", kVisibleChild | SS_CENTER, 0},
           {kNoId, "STATIC", "Cabinet", kVisibleChild | SS_CENTER, 0},
           {kNoId, "STATIC", "Date Format is:", kVisibleChild | SS_RIGHT, 0},
           {kNoId, "STATIC", "", kVisibleChild | SS_BLACKFRAME, 0},
       }},
      // A dialog frame without a caption: WS_CAPTION is WS_DLGFRAME plus WS_BORDER.
      {IDD_SPLASH,
       WS_POPUP | WS_DLGFRAME,
       WS_BORDER,
       "BorDlg_Gray",
       "",
       {
           {kNoId, "BorShade", "", kVisibleChild | SHADE_DIP_LINE, 0},
           {IDC_SPLASH_GLOBE_BUTTON, "BorBtn", "Button", kVisibleChild, 0},
           {IDC_SPLASH_TITLE_BUTTON, "BorBtn", "Button", kVisibleChild, 0},
           {kNoId, "STATIC", "Version " QUARRIX_VERSION, kVisibleChild | SS_CENTER, 0},
           {kNoId, "STATIC", "Quarrix Software Team", kVisibleChild | SS_CENTER, 0},
       }},
      {IDD_ABOUT,
       kModal,
       0,
       "bordlg_gray",
       "About Quarrix",
       {
           {IDC_ABOUT_PANEL, "BorShade", "", kVisibleChild | SHADE_PANEL, 0},
           {IDC_ABOUT_VERSION, "BorStatic", "Version", kVisibleChild | SS_NOPREFIX, 0},
           {IDC_ABOUT_COPYRIGHT, "BorStatic", "", kVisibleChild, 0},
           {IDC_ABOUT_SPECIAL_BUILD, "BorStatic", "", kVisibleChild | SS_RIGHT, 0},
           {IDC_ABOUT_OK, "BorBtn", "", kButton | BS_DEFPUSHBUTTON, 0},
           {IDC_ABOUT_GLOBE_BUTTON, "BorBtn", "Button", kVisibleChild, 0},
           {kNoId, "STATIC", "Support: Quarrix Software Team", kVisibleChild, 0},
           {kNoId, "STATIC", "Help desk: see the README", kVisibleChild, 0},
           {kNoId, "STATIC", "Bug reports: the project tracker", kVisibleChild, 0},
           {IDC_ABOUT_TITLE_BUTTON, "BorBtn", "Button", kVisibleChild, 0},
       }},
  };
}

TEST(ResourceScriptTest, EveryDialogTemplateHasItsStyleFontAndControlsInTemplateOrder) {
  for (const ExpectedDialog& want : ExpectedDialogs()) {
    SCOPED_TRACE("dialog " + std::to_string(want.id));
    DialogTemplate got;
    ASSERT_TRUE(LoadDialogTemplate(want.id, &got));
    // The result is compared with the whole mask, since a test for non-zero would pass with one of
    // several bits. WS_CAPTION is made of WS_BORDER and WS_DLGFRAME, and a dialog with WS_DLGFRAME
    // alone must not count as having a caption.
    EXPECT_EQ(got.style & want.required, want.required);
    EXPECT_EQ(got.style & want.forbidden, 0u);
    EXPECT_EQ(got.caption, want.caption);
    // The resource compiler stores class names upper-cased; windows match them without case.
    EXPECT_EQ(lstrcmpiA(got.className.c_str(), want.className), 0) << got.className;
    EXPECT_EQ(got.pointSize, 8);
    EXPECT_EQ(got.face, "MS Sans Serif");
    // Stops the test here if the counts differ, because the loop uses the same index in both
    // lists.
    ASSERT_EQ(got.controls.size(), want.controls.size());
    for (size_t i = 0; i < want.controls.size(); ++i) {
      const ExpectedControl& w = want.controls[i];
      const TemplateControl& g = got.controls[i];
      SCOPED_TRACE("control #" + std::to_string(i) + " \"" + w.text + "\"");
      EXPECT_EQ(g.id, w.id);
      EXPECT_EQ(lstrcmpiA(g.className.c_str(), w.className), 0) << g.className;
      EXPECT_EQ(g.text, w.text);
      if (g.className == "STATIC") {
        // Static kinds (left, centred, right, frames) are values of the low bits, not flags.
        EXPECT_EQ(g.style & SS_TYPEMASK, w.required & SS_TYPEMASK) << std::hex << g.style;
        // The flags above the kind are tested bit by bit. The kind cannot be: SS_BLACKFRAME is 7
        // and SS_CENTER is 1, so a black frame has the bit of a centred text set and would pass a
        // plain mask test.
        EXPECT_EQ(g.style & (w.required & ~SS_TYPEMASK), w.required & ~SS_TYPEMASK) << std::hex << g.style;
        EXPECT_EQ(g.style & (w.forbidden & ~SS_TYPEMASK), 0u) << std::hex << g.style;
      } else if (g.className == "BorShade") {
        EXPECT_EQ(g.style & SHADE_KIND_MASK, w.required & SHADE_KIND_MASK);
        EXPECT_EQ(g.style & kVisibleChild, kVisibleChild);
      } else if (g.className == "BUTTON" || g.className == "BorBtn" || g.className == "BorCheck" ||
                 g.className == "BorRadio") {
        // Button kinds are values of the low nibble too.
        EXPECT_EQ(g.style & BS_TYPEMASK, w.required & BS_TYPEMASK) << std::hex << g.style;
        // BS_AUTOCHECKBOX is 3 and includes the bit of BS_DEFPUSHBUTTON, which is 1, so the kind
        // is compared as a value and only the remaining bits as flags.
        EXPECT_EQ(g.style & (w.required & ~BS_TYPEMASK), w.required & ~BS_TYPEMASK) << std::hex << g.style;
        // The forbidden bits are not masked here. That works because BS_DEFPUSHBUTTON, which lies
        // within the kind bits, is forbidden only for plain push buttons, whose kind is 0; the
        // other buttons forbid at most WS_GROUP.
        EXPECT_EQ(g.style & w.forbidden, 0u) << std::hex << g.style;
      } else {
        EXPECT_EQ(g.style & w.required, w.required) << std::hex << g.style;
        EXPECT_EQ(g.style & w.forbidden, 0u) << std::hex << g.style;
      }
    }
  }
}

// Dialogs 1 and 4 use only the system's own control classes, so the real dialog manager can
// build them here, before any custom class exists.
INT_PTR CALLBACK KeepOpen(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

TEST(ResourceScriptTest, DialogsOfSystemControlsBuildWithEveryControl) {
  for (int dialogId : {IDD_SEARCH_PROGRESS, IDD_MESSAGE_DETAIL}) {
    SCOPED_TRACE("dialog " + std::to_string(dialogId));
    // Creation fails with null when a control cannot be built, for example because its class is
    // not registered, so a window here already shows that these dialogs need no custom class.
    HWND dialog = CreateDialogParamA(Module(), MAKEINTRESOURCEA(dialogId), nullptr, KeepOpen, 0);
    ASSERT_NE(dialog, nullptr) << GetLastError();
    DialogTemplate t;
    ASSERT_TRUE(LoadDialogTemplate(dialogId, &t));
    for (const TemplateControl& c : t.controls) {
      // GetDlgItem returns the first match, so for an id shared by several labels it would test
      // the same window again and again.
      if (c.id == kNoId) continue;
      HWND control = GetDlgItem(dialog, c.id);
      ASSERT_NE(control, nullptr) << "control " << c.id;
      char className[32] = {};
      GetClassNameA(control, className, sizeof className);
      EXPECT_EQ(lstrcmpiA(className, c.className.c_str()), 0) << c.id << " is " << className;
      // Reads the style bit and does not ask IsWindowVisible, which is also false for each child
      // of a hidden dialog. The result then depends on the control alone.
      EXPECT_EQ(GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE, static_cast<LONG>(c.style & WS_VISIBLE)) << c.id;
    }
    // The dialog's own size is the template's, in dialog units of its font.
    RECT want = {0, 0, t.cx, t.cy};
    // Turns dialog units into pixels with the font the dialog really got: a quarter of the average
    // character width across and an eighth of its height down. With a font of 6 by 13 pixels, 40
    // by 16 units give 60 by 26 pixels.
    MapDialogRect(dialog, &want);
    RECT client;
    // The template gives the size of the client area; frame and caption come on top of it, so
    // GetWindowRect would be too large.
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, want.right);
    EXPECT_EQ(client.bottom, want.bottom);
    DestroyWindow(dialog);
  }
}

// ---- Menu and hints ----------------------------------------------------------------------------

struct MenuEntry {
  const char* text;  // nullptr: separator
  UINT command;
};

struct MenuPopup {
  const char* text;
  std::vector<MenuEntry> items;
};

TEST(ResourceScriptTest, FrameMenuHasItsPopupsItemsAndCommandsInOrder) {
  // The commands stand here as plain numbers, so the menu is compared with fixed values and not
  // with the names of resource.h.
  const std::vector<MenuPopup> want = {
      {"&File", {{"E&xit", 24310}}},
      {"&Search", {{"&Cabinet Search", 103}}},
      {"&Preferences", {{"&General", 107}}},
      {"&Window", {{"&Cascade", 24361}, {"Arrange &Icons", 24364}, {nullptr, 0}, {"Close &All", 24365}}},
      {"&About", {{"About QUARRIX", 102}}},
  };
  HMENU menu = LoadMenuA(Module(), MAKEINTRESOURCEA(IDR_FRAME_MENU));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(want.size()));
  char text[64];
  for (size_t p = 0; p < want.size(); ++p) {
    GetMenuStringA(menu, static_cast<UINT>(p), text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, want[p].text);
    HMENU popup = GetSubMenu(menu, static_cast<int>(p));
    ASSERT_NE(popup, nullptr) << want[p].text;
    ASSERT_EQ(GetMenuItemCount(popup), static_cast<int>(want[p].items.size())) << want[p].text;
    for (size_t i = 0; i < want[p].items.size(); ++i) {
      const MenuEntry& item = want[p].items[i];
      MENUITEMINFOA info = {};
      info.cbSize = sizeof info;
      // Asks for the type, which marks a separator, and the command. The text is not requested, so
      // it is fetched on its own with GetMenuStringA.
      info.fMask = MIIM_FTYPE | MIIM_ID;
      ASSERT_TRUE(GetMenuItemInfoA(popup, static_cast<UINT>(i), TRUE, &info));
      if (item.text == nullptr) {
        EXPECT_TRUE(info.fType & MFT_SEPARATOR) << want[p].text << " item " << i;
        continue;
      }
      EXPECT_EQ(info.wID, item.command);
      GetMenuStringA(popup, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      EXPECT_STREQ(text, item.text);
    }
  }
  // A loaded menu that is not attached to a window has to be destroyed by whoever loaded it.
  DestroyMenu(menu);
}

TEST(ResourceScriptTest, EveryHintIsFoundByItsCommandAndAboutHasNone) {
  // The id of each string is the menu command itself. Giving a command a new number without moving
  // its hint would break the lookup.
  struct Hint {
    UINT command;
    const char* text;
  } hints[] = {
      {IDM_CABINET_SEARCH, "Setup a new search through the file cabinet"},
      {IDM_PREFERENCES_GENERAL, "Set up the directorys and file names needed for the application"},
      {IDM_EXIT, "Exit the program"},
      {IDM_WINDOW_CASCADE, "Cascade the search dialogs"},
      {IDM_WINDOW_ARRANGE_ICONS, "Arrange the icons neatly"},
      {IDM_WINDOW_CLOSE_ALL, "Close ALL the search dialogs"},
  };
  char text[256];
  for (const Hint& hint : hints) {
    ASSERT_GT(LoadStringA(Module(), hint.command, text, sizeof text), 0) << hint.command;
    EXPECT_STREQ(text, hint.text);
  }
  // The buffer still holds the last hint, so only the returned length counts: 0 means there is no
  // such string.
  EXPECT_EQ(LoadStringA(Module(), IDM_ABOUT, text, sizeof text), 0);
}

// ---- Pictures ----------------------------------------------------------------------------------

TEST(ResourceScriptTest, EveryBitmapLoadsWithItsSizeIn16Colours) {
  struct Picture {
    int id;
    int width, height;
  };
  std::vector<Picture> pictures;
  for (int id = 1; id <= 19; ++id) pictures.push_back({id, 32, 32});
  pictures.push_back({IDB_LOGO_GLOBE, 64, 64});
  pictures.push_back({IDB_LOGO_TITLE, 256, 64});
  for (const Picture& picture : pictures) {
    SCOPED_TRACE("bitmap " + std::to_string(picture.id));
    HBITMAP bitmap = LoadBitmapA(Module(), MAKEINTRESOURCEA(picture.id));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info;
    // The size comes from the loaded bitmap, but its colour depth would be that of the screen,
    // because LoadBitmapA makes a device bitmap. The 16 colours are therefore checked on the
    // stored resource below.
    ASSERT_EQ(GetObjectA(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, picture.width);
    EXPECT_EQ(info.bmHeight, picture.height);
    DeleteObject(bitmap);
    // The stored picture itself: a 4-bit device-independent bitmap.
    HRSRC found = FindResourceA(Module(), MAKEINTRESOURCEA(picture.id), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    ASSERT_NE(found, nullptr);
    // A bitmap resource has no file header and starts with BITMAPINFOHEADER at once. The pointer
    // leads into the module, so only the handle from LoadBitmapA had to be deleted.
    const auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(Module(), found)));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biBitCount, 4);
  }
  // The bitmap buttons find their pictures by the custom controls' rule.
  EXPECT_EQ(IDC_ABOUT_GLOBE_BUTTON + BITMAP_BUTTON_ID_OFFSET, IDB_LOGO_GLOBE);
  // Adding the offset to the control id has to give the bitmap id. If a button or a picture were
  // renumbered alone, the button would look for the wrong picture.
  EXPECT_EQ(IDC_ABOUT_TITLE_BUTTON + BITMAP_BUTTON_ID_OFFSET, IDB_LOGO_TITLE);
}

TEST(ResourceScriptTest, BothIconsLoadAt32By32) {
  for (int id : {IDI_SEARCH_WINDOW, IDI_FRAME}) {
    SCOPED_TRACE("icon " + std::to_string(id));
    // With 0 by 0 and LR_DEFAULTSIZE the system's own icon size is used, so the 32 checked below
    // holds where the system has that size set.
    HICON icon = static_cast<HICON>(LoadImageA(Module(), MAKEINTRESOURCEA(id), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    ASSERT_NE(icon, nullptr);
    ICONINFO info;
    // GetIconInfo makes new bitmaps for the caller, which are deleted below apart from the icon.
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP mask;
    GetObjectA(info.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, 32);
    // An icon without a colour bitmap has both of its masks in one bitmap, one above the other, so
    // a 32-line icon gives 64 lines.
    EXPECT_EQ(mask.bmHeight, info.hbmColor != nullptr ? 32 : 64);
    DeleteObject(info.hbmMask);
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    DestroyIcon(icon);
  }
}

// ---- Version block ---------------------------------------------------------------------------

std::vector<char> OwnVersionBlock() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  std::vector<char> block(size);
  if (size == 0 || !GetFileVersionInfoA(path, 0, size, block.data())) block.clear();
  return block;
}

TEST(ResourceScriptTest, VersionBlockNamesTheProductUnderItsOneTranslation) {
  std::vector<char> block = OwnVersionBlock();
  ASSERT_FALSE(block.empty());
  WORD* translation = nullptr;
  UINT length = 0;
  ASSERT_TRUE(
      VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
  // A pair is two WORDs, so 4 bytes mean exactly one; two languages would give 8.
  ASSERT_EQ(length, 4u) << "one language and code page pair";
  EXPECT_EQ(translation[0], 0x0409);
  // Together the two words spell 040904e4, the name of the block in which the texts are looked up
  // below.
  EXPECT_EQ(translation[1], 0x04E4);

  VS_FIXEDFILEINFO* fixed = nullptr;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  // MAKELONG takes the low word first, so the major number ends up in the high half: major 2 and
  // minor 5 would give 0x00020005. The patch goes in the high half of the second value, so a patch
  // of 3 would be 0x00030000.
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(QUARRIX_VERSION_MINOR, QUARRIX_VERSION_MAJOR));
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, QUARRIX_VERSION_PATCH));
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);

  // The about box asks with lower-case hex digits.
  struct Value {
    const char* key;
    const char* text;  // nullptr: present, any text
  } values[] = {
      {"ProductName", "Quarrix"}, {"ProductVersion", QUARRIX_VERSION}, {"LegalCopyright", nullptr},
      {"CompanyName", nullptr},   {"FileDescription", nullptr},        {"FileVersion", QUARRIX_VERSION},
      {"InternalName", nullptr},  {"LegalTrademarks", nullptr},        {"OriginalFilename", nullptr},
  };
  for (const Value& value : values) {
    char* text = nullptr;
    std::string path = std::string("\\StringFileInfo\\040904e4\\") + value.key;
    ASSERT_TRUE(VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &length)) << value.key;
    ASSERT_NE(text, nullptr);
    EXPECT_GT(std::strlen(text), 0u) << value.key;
    if (value.text != nullptr) {
      EXPECT_STREQ(text, value.text);
    }
  }
  char* specialBuild = nullptr;
  // The key must be missing altogether, so the lookup itself has to fail.
  EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904e4\\SpecialBuild",
                              reinterpret_cast<void**>(&specialBuild), &length));
}

}  // namespace
