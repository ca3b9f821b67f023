// Response tables: how a window class binds commands, control notifications and window messages
// to its member functions. Each class keeps one static table and overrides `Find`, consulting
// its own table first and then its base class:
//
//   bool TWndw::Find(owl::TEvent& event) {
//     static const owl::TResponseTable table{
//         owl::Command(IDM_ABOUT, &TWndw::CmAbout),
//         owl::Notify(IDC_LIST, LBN_DBLCLK, &TWndw::CmView),
//         owl::Message(WM_TIMER, &TWndw::EvTimer),
//         owl::CommandEnabler(IDM_WINDOW_CASCADE, &TWndw::HasChildren),
//     };
//     return table.Dispatch(*this, event) || TDecoratedMDIFrame::Find(event);
//   }
//
// A button click (BN_CLICKED) with no Notify entry anywhere is looked up again as a Command of
// the button's id, as are menu items, accelerators and control bar buttons.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <vector>

namespace owl {

class TWindow;

struct TEvent {
  enum Kind { kMessage, kCommand, kNotify, kCommandEnable };
  Kind kind;
  UINT key;       // message, command id or control id
  UINT code = 0;  // notification code (kNotify)
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;    // kMessage: the handler's result
  bool enabled = false;  // kCommandEnable: whether the command can run now
};

class TResponseTable {
 public:
  struct Entry {
    TEvent::Kind kind;
    UINT key;
    UINT code;
    std::function<void(TWindow&, TEvent&)> handler;
  };

  TResponseTable(std::initializer_list<Entry> entries) : entries_(entries) {}

  // Runs the matching entry for `window` (an object of the class owning this table) and
  // returns true; false when this table has no entry for the event. A command-enable query is
  // answered by a CommandEnabler entry, or as enabled by a Command entry of the same id.
  bool Dispatch(TWindow& window, TEvent& event) const;

 private:
  std::vector<Entry> entries_;
};

template <class C>
TResponseTable::Entry Command(UINT id, void (C::*handler)()) {
  return {TEvent::kCommand, id, 0, [handler](TWindow& w, TEvent&) { (static_cast<C&>(w).*handler)(); }};
}

template <class C>
TResponseTable::Entry Notify(UINT controlId, UINT code, void (C::*handler)()) {
  return {TEvent::kNotify, controlId, code, [handler](TWindow& w, TEvent&) { (static_cast<C&>(w).*handler)(); }};
}

template <class C>
TResponseTable::Entry Message(UINT message, LRESULT (C::*handler)(WPARAM, LPARAM)) {
  return {TEvent::kMessage, message, 0,
          [handler](TWindow& w, TEvent& e) { e.result = (static_cast<C&>(w).*handler)(e.wParam, e.lParam); }};
}

template <class C>
TResponseTable::Entry CommandEnabler(UINT id, bool (C::*isEnabled)()) {
  return {TEvent::kCommandEnable, id, 0,
          [isEnabled](TWindow& w, TEvent& e) { e.enabled = (static_cast<C&>(w).*isEnabled)(); }};
}

}  // namespace owl
