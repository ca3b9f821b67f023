/*
 * Holds a bitmap resource for the object's lifetime and asks GDI for its size on each call;
 * without a bitmap both sizes are 0.
 */
#include "platform/owl/bitmap.h"

namespace owl {

TBitmap::TBitmap(HINSTANCE module, int resourceId) : handle_(LoadBitmapA(module, MAKEINTRESOURCEA(resourceId))) {}

TBitmap::~TBitmap() {
  if (handle_) DeleteObject(handle_);
}

int TBitmap::Width() const {
  BITMAP info{};
  return handle_ && GetObjectA(handle_, sizeof(info), &info) ? info.bmWidth : 0;
}

int TBitmap::Height() const {
  BITMAP info{};
  return handle_ && GetObjectA(handle_, sizeof(info), &info) ? info.bmHeight : 0;
}

}  // namespace owl
