// A memory device context compatible with another one; what was selected into it is put back
// and the context deleted with the object.
#pragma once

#include <windows.h>

#include "platform/owl/bitmap.h"

namespace owl {

class TMemoryDC {
 public:
  explicit TMemoryDC(HDC compatibleWith);
  ~TMemoryDC();
  TMemoryDC(const TMemoryDC&) = delete;
  TMemoryDC& operator=(const TMemoryDC&) = delete;

  HDC GetHandle() const { return dc_; }
  void SelectObject(const TBitmap& bitmap);
  // Block copy from this context to `destination`.
  bool BitBltTo(HDC destination, int x, int y, int width, int height, int sourceX, int sourceY,
                DWORD rop = SRCCOPY) const;

 private:
  HDC dc_;
  HGDIOBJ originalBitmap_ = nullptr;
};

}  // namespace owl
