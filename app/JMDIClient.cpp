#include "app/JMDIClient.h"

#include <cstdio>

#include "searchwin/JMDIChild.h"
#include "searchwin/QuarrixFileSearch.h"
#include "winbase/resource.h"

JMDIClient::JMDIClient() = default;

JMDIClient::~JMDIClient() = default;

bool JMDIClient::Find(owl::TEvent& event) {
  static const owl::TResponseTable table{
      owl::Command(IDM_CABINET_SEARCH, &JMDIClient::CmCabinetSearch),
  };
  return table.Dispatch(*this, event) || owl::TMDIClient::Find(event);
}

// Opens a new search window (a JMDIChild around a QuarrixFileSearch on dialog 3), also while a
// search runs. Numbers are never reused.
void JMDIClient::CmCabinetSearch() {
  char title[64];
  std::snprintf(title, sizeof(title), "Quarrix Cabinet Search, Number %d", SearchCount);
  auto* dialog = new QuarrixFileSearch(nullptr, IDD_SEARCH);
  auto* child = new JMDIChild(*this, title, dialog, true);
  ++SearchCount;
  child->Create();
}
