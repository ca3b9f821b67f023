/*
 * Reads, writes and removes quarrix.ini as raw bytes, with each helper taking the path from
 * SettingsFilePath.
 */
#include "settings_file_support.h"

#include <windows.h>

#include <fstream>
#include <sstream>

std::string SettingsFilePath() {
  char directory[MAX_PATH];
  GetWindowsDirectoryA(directory, MAX_PATH);
  return std::string(directory) + "\\quarrix.ini";
}

std::string ReadSettingsFile() {
  std::ifstream in(SettingsFilePath(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteSettingsFile(const std::string& text) { std::ofstream(SettingsFilePath(), std::ios::binary) << text; }

void RemoveSettingsFile() {
  const std::string path = SettingsFilePath();
  // DeleteFileA refuses a read-only file, so the attribute goes first; of the two removals, the
  // one that does not fit simply fails.
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(path.c_str());
  RemoveDirectoryA(path.c_str());
}
