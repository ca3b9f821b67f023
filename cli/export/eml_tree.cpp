#include "cli/export/eml_tree.h"

#include <system_error>

#include "cli/export/export_file.h"
#include "cli/message_record.h"
#include "platform/console/console.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// The text with a line end after its last line, as a message body has, every LF made CR LF.
std::string EmlBody(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  if (!text.empty() && text.back() != '\n') out += "\r\n";
  return out;
}

}  // namespace

std::string SafeName(std::string name) {
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F ||
        std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
      c = '_';
  }
  if (name.size() > 100) {
    std::size_t end = 100;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    name.resize(end);
  }
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  std::string upper;
  for (char c : name.substr(0, name.find('.'))) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  static const char* const kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                         "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                         "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
  for (const char* device : kDevices) {
    if (upper == device) return "_" + name;
  }
  return name.empty() ? std::string("_") : name;
}

bool EmlTree::Begin(std::string& error) const {
  std::error_code code;
  fs::create_directories(root_, code);
  if (fs::is_directory(root_, code)) return true;
  error = "cannot make the directory '" + root_ + "'";
  return false;
}

void EmlTree::FolderStarted() {
  folderDirectory_.clear();
  fileNames_.clear();
}

bool EmlTree::Write(const search::FoundMessage& message, const MailHeaderWriter& headers, std::string& error) {
  if (folderDirectory_.empty()) {
    const std::string base = SafeName(console::PathFromUtf8(Utf8UpToZero(message.hit.folderName)));
    std::string name = base;
    for (int n = 2; !folderNames_.insert(name).second; ++n) name = base + " (" + std::to_string(n) + ")";
    folderDirectory_ = fs::path(root_) / name;
    std::error_code code;
    fs::create_directories(folderDirectory_, code);
  }
  std::string stem = SafeName(std::string(FileNameOf(message.hit.path)));
  if (message.hit.position > 0) stem += "-" + std::to_string(message.hit.position);
  std::string name = stem + ".eml";
  for (int n = 2; !fileNames_.insert(name).second; ++n) name = stem + " (" + std::to_string(n) + ").eml";
  ExportFile file;
  const bool opened = file.Open(folderDirectory_ / name, force_, error);
  if (opened) {
    headers.Write(message, "\r\n", false, file);
    file.Append(EmlBody(ExportText(message)));
  }
  if (opened && file.Commit(error)) return true;
  if (error.empty()) error = "cannot write '" + (folderDirectory_ / name).string() + "'";
  return false;
}

}  // namespace cli
