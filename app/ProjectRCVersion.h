// Reads the version information block of a module's file: the strings of its first
// translation (language and code page).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

class ProjectRCVersion {
 public:
  // Loads the block; without version information (or when reading it fails) the reader stays
  // empty and every query returns false.
  explicit ProjectRCVersion(HINSTANCE module);
  virtual ~ProjectRCVersion();
  ProjectRCVersion(const ProjectRCVersion&) = delete;
  ProjectRCVersion& operator=(const ProjectRCVersion&) = delete;

  // True with `value` pointing at the zero-terminated string inside the block when the key is
  // there; false otherwise.
  bool GetProductName(const char*& value) const;
  bool GetProductVersion(const char*& value) const;
  bool GetCopyright(const char*& value) const;
  bool GetSpecialBuild(const char*& value) const;

 private:
  bool GetString(const char* key, const char*& value) const;

  // The first entry of the translation table, its two 16-bit words swapped in place so that,
  // read as one 32-bit number, the language is the upper half and the code page the lower.
  uint32_t* translation_ = nullptr;
  std::unique_ptr<char[]> block_;
};
