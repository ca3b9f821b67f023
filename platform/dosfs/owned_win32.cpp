/*
 * Tests and closes Win32 handles for their owners, turning the system's nonzero success result
 * into true.
 */
#include "platform/dosfs/owned.h"

#include <windows.h>

namespace dosfs {

bool KernelHandleCloser::IsValid(Handle handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

bool KernelHandleCloser::Close(Handle handle) { return CloseHandle(handle) != 0; }

bool FindCloser::Close(Handle search) { return FindClose(search) != 0; }

}  // namespace dosfs
