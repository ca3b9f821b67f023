// quarrix.ini in the Windows directory, through the real private-profile functions. Nothing is
// cached: every read goes to the file.
#pragma once

#include <string>

#include "winbase/settings_schema.h"

class SettingsFile {
 public:
  // The stored value, or the key's default when the file, section or key is missing; cut to
  // capacity - 1 characters either way.
  static std::string GetString(const settings::Key& key, int capacity);
  // Creates the file, section or key when missing. Returns whether the write succeeded.
  static bool WriteString(const settings::Key& key, const std::string& value);
};
