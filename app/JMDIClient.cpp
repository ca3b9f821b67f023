#include "app/JMDIClient.h"

#include "app/resource.h"

JMDIClient::JMDIClient() = default;

JMDIClient::~JMDIClient() = default;

bool JMDIClient::Find(owl::TEvent& event) {
  static const owl::TResponseTable table{
      owl::Command(IDM_CABINET_SEARCH, &JMDIClient::CmCabinetSearch),
  };
  return table.Dispatch(*this, event) || owl::TMDIClient::Find(event);
}

// Opens a new search window (a JMDIChild around a QuarrixFileSearch on dialog 3). The search
// window is built in searchwin/; until it lands this command opens nothing.
void JMDIClient::CmCabinetSearch() {}
