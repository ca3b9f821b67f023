// The window half of the search benchmark, run under Wine: how long the search window's Search
// takes (the button pressed until its handler returns, the progress dialog gone), and the same
// search by the engine alone in the same process, without windows.
//
// usage: window_search_bench.exe window|engine INDEX FIELD PATTERN
//   INDEX    the cabinet.dat of the cabinet to search (every folder and both baskets)
//   FIELD    a field code (1 message text, 2 subject, 3 author name, ...)
// Prints "ROWS MILLISECONDS". quarrix.ini in the Windows directory names INDEX as the Main
// cabinet while the program runs and is put back as it was afterwards.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/JMDIClient.h"
#include "app/TApp.h"
#include "app/TWndw.h"
#include "cabinet/cabinet.h"
#include "platform/dosfs/dosfs.h"
#include "platform/owl/mdi_child.h"
#include "search/search_engine.h"
#include "searchwin/QuarrixFileSearch.h"
#include "winbase/resource.h"

namespace {

double Milliseconds() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

search::QueryList Query(int field, const char* pattern) {
  search::QueryList query;
  query.Terms[0].Field = static_cast<search::FieldCode>(field);
  search::SetPattern(query.Terms[0], pattern);
  query.Count = 1;
  return query;
}

class CountingObserver : public search::SearchObserver {
 public:
  bool EnterDirectory(const std::string& directory) override { return dosfs::IsDirectory(directory); }
  bool FileFailed(const std::string&, const std::string&, const dosfs::ReadFailure&) override { return true; }
  bool AddRow(const std::string&, const search::FoundMessage&) override { return ++rows > 0; }
  int rows = 0;
};

int Engine(const std::string& index, const search::QueryList& query) {
  search::SearchRequest request;
  request.query = query;
  request.cabinetDirectory = cabinet::CabinetDirectory(index);
  if (cabinet::ReadFolderRows(index, request.folderRows) != cabinet::IndexError::None) return 1;
  CountingObserver observer;
  std::int16_t stop = 0;
  const double start = Milliseconds();
  search::SearchEngine().Run(request, stop, observer);
  std::printf("%d %.0f\n", observer.rows, Milliseconds() - start);
  return 0;
}

void Pump(TApp& app, double forMilliseconds) {
  for (const double end = Milliseconds() + forMilliseconds; Milliseconds() < end;) {
    app.PumpWaitingMessages();
    Sleep(5);
  }
}

int Window(const std::string& index, const search::QueryList& query) {
  TApp app;
  if (!app.InitInstance()) return 1;
  Pump(app, 1500);  // the splash window's second
  HWND frame = app.GetMainWindow()->GetHandle();
  SendMessageA(frame, WM_COMMAND, IDM_CABINET_SEARCH, 0);
  auto& client = static_cast<JMDIClient&>(*static_cast<TWndw*>(app.GetMainWindow())->GetClientWindow());
  QuarrixFileSearch* dialog = nullptr;
  for (owl::TMDIChild* child : client.GetMDIChildren())
    if (auto* search = dynamic_cast<QuarrixFileSearch*>(child->GetClientWindow())) dialog = search;
  if (!dialog) return 1;
  dialog->Query = query;
  dialog->FolderList->SetSelItemRange(true, 0, dialog->FolderList->GetCount() - 1);
  Pump(app, 300);
  const double start = Milliseconds();
  SendMessageA(dialog->GetHandle(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog->GetHandle(), IDOK)));
  const double took = Milliseconds() - start;
  std::printf("%d %.0f\n", dialog->ResultList->GetCount(), took);
  DestroyWindow(frame);
  return 0;
}

// quarrix.ini as it was, put back when the bench ends.
class SettingsKept {
 public:
  explicit SettingsKept(const std::string& index) {
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    path_ = std::string(windows) + "\\quarrix.ini";
    std::ifstream in(path_, std::ios::binary);
    existed_ = static_cast<bool>(in);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    bytes_ = bytes.str();
    std::ofstream(path_, std::ios::binary) << "[Directorys]\r\nCab=" << index << "\r\n";
  }
  ~SettingsKept() {
    if (existed_)
      std::ofstream(path_, std::ios::binary) << bytes_;
    else
      DeleteFileA(path_.c_str());
  }

 private:
  std::string path_;
  std::string bytes_;
  bool existed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: window_search_bench window|engine INDEX FIELD PATTERN\n", stderr);
    return 2;
  }
  const std::string mode = argv[1];
  const std::string index = argv[2];
  const search::QueryList query = Query(std::atoi(argv[3]), argv[4]);
  if (mode == "engine") return Engine(index, query);
  // An index that cannot be read would stop the window at its error box.
  std::vector<cabinet::FolderRow> rows;
  if (cabinet::ReadFolderRows(index, rows) != cabinet::IndexError::None) {
    std::fprintf(stderr, "window_search_bench: cannot read %s\n", index.c_str());
    return 1;
  }
  SettingsKept settings(index);
  return Window(index, query);
}
