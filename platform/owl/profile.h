// A private profile file read through one section: the class library's profile reader.
#pragma once

#include <string>

namespace owl {

class TProfile {
 public:
  // `file` without a directory names the file in the Windows directory.
  TProfile(std::string section, std::string file);

  // The value of `key`, else `defaultValue`; at most capacity - 1 characters (capacity >= 1).
  std::string GetString(const std::string& key, const std::string& defaultValue, int capacity) const;
  // Returns whether the write succeeded; callers of the bound reader may ignore it.
  bool WriteString(const std::string& key, const std::string& value) const;

 private:
  std::string section_;
  std::string file_;
};

}  // namespace owl
