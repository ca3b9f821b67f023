// What the Message Detail dialog needs of the window that opened it: the result rows above and
// below the selected one (Up and Dwn). The search dialog is one; the dialog knows no more of it.
#pragma once

#include <cstdint>
#include <string>

namespace viewer {

class HitList {
 public:
  // The row above (below) the selected one becomes the only selected row; `path` gets its
  // message file and the result is its position. At the top (bottom) row, with no row selected,
  // or with a row that cannot be parsed: -1, `path` empty.
  virtual std::int16_t PreviousHit(std::string& path) = 0;
  virtual std::int16_t NextHit(std::string& path) = 0;

 protected:
  ~HitList() = default;
};

}  // namespace viewer
