// A bitmap of the program's resources, deleted with the object. `IsValid` is false when the
// resource could not be loaded (the caller decides what that means; nothing is thrown).
#pragma once

#include <windows.h>

namespace owl {

class TBitmap {
 public:
  TBitmap(HINSTANCE module, int resourceId);
  ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  bool IsValid() const { return handle_ != nullptr; }
  HBITMAP GetHandle() const { return handle_; }
  int Width() const;
  int Height() const;

 private:
  HBITMAP handle_;
};

}  // namespace owl
