#include "platform/owl/response_table.h"

namespace owl {

bool TResponseTable::Dispatch(TWindow& window, TEvent& event) const {
  if (event.kind == TEvent::kCommandEnable) {
    for (const Entry& entry : entries_) {
      if (entry.kind == TEvent::kCommandEnable && entry.key == event.key) {
        entry.handler(window, event);
        return true;
      }
    }
    for (const Entry& entry : entries_) {
      if (entry.kind == TEvent::kCommand && entry.key == event.key) {
        event.enabled = true;
        return true;
      }
    }
    return false;
  }
  for (const Entry& entry : entries_) {
    if (entry.kind == event.kind && entry.key == event.key &&
        (event.kind != TEvent::kNotify || entry.code == event.code)) {
      // The handler may destroy the window and this table's owner object; nothing is touched
      // after it returns.
      entry.handler(window, event);
      return true;
    }
  }
  return false;
}

}  // namespace owl
