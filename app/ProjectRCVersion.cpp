/*
 * Loads a module file's version resource once, in the constructor, and answers each string query
 * from that one block. The constructor ends with either a block and a usable translation or no
 * block at all, so GetString needs to test only block_. The strings handed out lie in that block
 * and must not be used after the object is destroyed.
 */
#include "app/ProjectRCVersion.h"

#include <cstdio>
#include <utility>

namespace {

constexpr DWORD kModuleNameCapacity = 256;  // 255 characters and the terminator

}  // namespace

ProjectRCVersion::ProjectRCVersion(HINSTANCE module) {
  char fileName[kModuleNameCapacity] = "";
  const DWORD length = GetModuleFileNameA(module, fileName, kModuleNameCapacity);
  // A path too long for the buffer is cut and reported with the full capacity, so a length of 256
  // means an incomplete name.
  if (length == 0 || length >= kModuleNameCapacity) return;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(fileName, &ignored);
  if (size == 0) return;
  block_.reset(new char[size]);
  if (!GetFileVersionInfoA(fileName, 0, size, block_.get())) {
    block_.reset();
    return;
  }
  void* entry = nullptr;
  UINT entryLength = 0;
  // A table too short for one entry is no translation at all.
  if (!VerQueryValueA(block_.get(), "\\VarFileInfo\\Translation", &entry, &entryLength) || entryLength < 4) {
    block_.reset();
    return;
  }
  auto* words = static_cast<uint16_t*>(entry);
  // The table stores the language first: 0x0409, 0x04B0 would read as 0x04B00409 on a
  // little-endian machine. After the swap it reads 0x040904B0, and GetString's path holds
  // "040904b0".
  std::swap(words[0], words[1]);
  translation_ = static_cast<uint32_t*>(entry);
}

ProjectRCVersion::~ProjectRCVersion() = default;

bool ProjectRCVersion::GetString(const char* key, const char*& value) const {
  if (!block_) return false;
  char path[128];
  std::snprintf(path, sizeof(path), "\\StringFileInfo\\%08lx\\%s", static_cast<unsigned long>(*translation_), key);
  void* found = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block_.get(), path, &found, &length) || !found) return false;
  value = static_cast<const char*>(found);
  return true;
}

bool ProjectRCVersion::GetProductName(const char*& value) const { return GetString("ProductName", value); }

bool ProjectRCVersion::GetProductVersion(const char*& value) const { return GetString("ProductVersion", value); }

bool ProjectRCVersion::GetCopyright(const char*& value) const { return GetString("LegalCopyright", value); }

bool ProjectRCVersion::GetSpecialBuild(const char*& value) const { return GetString("SpecialBuild", value); }
