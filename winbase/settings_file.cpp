/*
 * Each call builds a temporary profile object from the key's section and the one file name, then
 * discards it.
 */
#include "winbase/settings_file.h"

#include "platform/owl/profile.h"

std::string SettingsFile::GetString(const settings::Key& key, int capacity) {
  return owl::TProfile(key.section, settings::kFileName).GetString(key.name, key.defaultValue, capacity);
}

bool SettingsFile::WriteString(const settings::Key& key, const std::string& value) {
  return owl::TProfile(key.section, settings::kFileName).WriteString(key.name, value);
}
