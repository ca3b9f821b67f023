// Owners of the system's handles: a file descriptor, a directory listing, a C stream, a Win32
// HANDLE. An owner closes its handle when it goes, so no path out of a function leaves one open
// and none is closed twice. The Win32 closers are defined in owned_win32.cpp, so that this
// header needs no windows.h.
#pragma once

#include <cstdio>

#ifndef _WIN32
#include <dirent.h>
#include <unistd.h>
#endif

namespace dosfs {

// The owner of one handle; move-only. `Closer` names the handle's type (`Handle`), the value
// that holds none (`Invalid()`), whether a value is a handle (`IsValid`) and how one is closed
// (`Close`, true when the system reports that it closed cleanly).
template <typename Closer>
class Owned {
 public:
  using Handle = typename Closer::Handle;

  Owned() = default;
  explicit Owned(Handle handle) : handle_(handle) {}
  ~Owned() { Close(); }
  Owned(Owned&& other) noexcept : handle_(other.Release()) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = other.Release();
    }
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  Handle Get() const { return handle_; }
  explicit operator bool() const { return Closer::IsValid(handle_); }

  // Hands the handle to the caller, who closes it; the owner then holds none.
  Handle Release() {
    const Handle handle = handle_;
    handle_ = Closer::Invalid();
    return handle;
  }

  // Closes the handle now (true when there is none). False when the close failed: for a stream
  // written through a buffer, its last bytes may not have reached the file.
  bool Close() { return !Closer::IsValid(handle_) || Closer::Close(Release()); }

 private:
  Handle handle_ = Closer::Invalid();
};

struct StreamCloser {
  using Handle = std::FILE*;
  static Handle Invalid() { return nullptr; }
  static bool IsValid(Handle stream) { return stream != nullptr; }
  static bool Close(Handle stream) { return std::fclose(stream) == 0; }
};
// A C stream (fopen), closed by fclose.
using OwnedStream = Owned<StreamCloser>;

#ifdef _WIN32
// A Win32 HANDLE as void*: null and INVALID_HANDLE_VALUE hold none, as the calls that make
// handles answer either on failure.
struct KernelHandleCloser {
  using Handle = void*;
  static Handle Invalid() { return nullptr; }
  static bool IsValid(Handle handle);
  static bool Close(Handle handle);  // CloseHandle
};
struct FindCloser {
  using Handle = void*;
  static Handle Invalid() { return nullptr; }
  static bool IsValid(Handle search) { return KernelHandleCloser::IsValid(search); }
  static bool Close(Handle search);  // FindClose
};
// A file, directory, process or thread handle, closed by CloseHandle.
using OwnedHandle = Owned<KernelHandleCloser>;
// A FindFirstFile search, closed by FindClose.
using OwnedSearch = Owned<FindCloser>;
#else
struct DescriptorCloser {
  using Handle = int;
  static Handle Invalid() { return -1; }
  static bool IsValid(Handle descriptor) { return descriptor >= 0; }
  static bool Close(Handle descriptor) { return ::close(descriptor) == 0; }
};
struct ListingCloser {
  using Handle = DIR*;
  static Handle Invalid() { return nullptr; }
  static bool IsValid(Handle listing) { return listing != nullptr; }
  static bool Close(Handle listing) { return ::closedir(listing) == 0; }
};
// A file descriptor (open, openat), closed by close.
using OwnedDescriptor = Owned<DescriptorCloser>;
// A directory listing (opendir), closed by closedir.
using OwnedListing = Owned<ListingCloser>;
#endif

}  // namespace dosfs
