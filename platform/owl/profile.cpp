/*
 * Reads and writes string values of one profile section through the Windows profile functions.
 */
#include "platform/owl/profile.h"

#include <windows.h>

#include <vector>

namespace owl {

TProfile::TProfile(std::string section, std::string file) : section_(std::move(section)), file_(std::move(file)) {}

std::string TProfile::GetString(const std::string& key, const std::string& defaultValue, int capacity) const {
  // A capacity of zero or less becomes 1, giving an empty string. With capacity 5, the value
  // "abcdef" comes back as "abcd".
  std::vector<char> buffer(capacity > 0 ? capacity : 1, '\0');
  GetPrivateProfileStringA(section_.c_str(), key.c_str(), defaultValue.c_str(), buffer.data(),
                           static_cast<DWORD>(buffer.size()), file_.c_str());
  return std::string(buffer.data());
}

bool TProfile::WriteString(const std::string& key, const std::string& value) const {
  return WritePrivateProfileStringA(section_.c_str(), key.c_str(), value.c_str(), file_.c_str()) != 0;
}

}  // namespace owl
