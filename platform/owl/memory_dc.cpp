/*
 * Wraps a GDI memory context for copying bitmaps to another context.
 */
#include "platform/owl/memory_dc.h"

namespace owl {

TMemoryDC::TMemoryDC(HDC compatibleWith) : dc_(CreateCompatibleDC(compatibleWith)) {}

TMemoryDC::~TMemoryDC() {
  // A bitmap cannot be deleted while selected, so it is released before the context goes.
  if (originalBitmap_) ::SelectObject(dc_, originalBitmap_);
  DeleteDC(dc_);
}

void TMemoryDC::SelectObject(const TBitmap& bitmap) {
  if (!bitmap.IsValid()) return;
  HGDIOBJ previous = ::SelectObject(dc_, bitmap.GetHandle());
  // Only the first selection returns the context's own bitmap.
  if (!originalBitmap_) originalBitmap_ = previous;
}

bool TMemoryDC::BitBltTo(HDC destination, int x, int y, int width, int height, int sourceX, int sourceY,
                         DWORD rop) const {
  return BitBlt(destination, x, y, width, height, dc_, sourceX, sourceY, rop) != FALSE;
}

}  // namespace owl
