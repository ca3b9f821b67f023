// Fuzzes the cabinet index reader: any bytes as a cabinet.dat, each row resolved to its folder
// directory under a Windows-style and a POSIX-style cabinet directory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cabinet/cabinet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const cabinet::FolderRow& row : cabinet::FolderRowsFromIndexBytes(bytes)) {
    cabinet::FolderRowFromText(row.Text());
    cabinet::ResolveFolderDirectory("C:\\CLIENT\\CAB\\", row);
    cabinet::ResolveFolderDirectory("/client/cab/", row);
    cabinet::ResolveFolderDirectory("", row);
  }
  return 0;
}
