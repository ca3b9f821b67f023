// quarrix.ini in the Windows directory of the tests' Wine prefix, for tests that write their own
// settings and remove them again.
#pragma once

#include <string>

std::string SettingsFilePath();
// The file's bytes; empty when it does not exist.
std::string ReadSettingsFile();
void WriteSettingsFile(const std::string& text);
// Removes the file, read-only or not, or a directory standing where it should be.
void RemoveSettingsFile();
