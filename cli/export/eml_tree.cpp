#include "cli/export/eml_tree.h"

#include <system_error>

#include "cli/export/export_file.h"
#include "cli/export/mail_format.h"
#include "cli/message_record.h"
#include "platform/console/console.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// The text with a line end after its last line, as a message body has, every LF made
// `lineEnd`.
std::string Body(const std::string& text, std::string_view lineEnd) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  for (char c : text) {
    if (c == '\n')
      out.append(lineEnd);
    else
      out += c;
  }
  if (!text.empty() && text.back() != '\n') out.append(lineEnd);
  return out;
}

// A Maildir message's flags: seen. Windows takes no ':' in a name; Maildir programs there use
// ';'.
#ifdef _WIN32
constexpr const char* kMaildirSeen = ";2,S";
#else
constexpr const char* kMaildirSeen = ":2,S";
#endif

}  // namespace

std::string SafeName(std::string_view utf8) {
  std::string name = console::ValidUtf8(utf8);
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
  // Windows takes the name before the first dot, blanks at its end dropped, for a device: COM
  // and LPT with a digit, the superscript digits ¹ ² ³ included.
  std::string device = name.substr(0, name.find('.'));
  while (!device.empty() && device.back() == ' ') device.pop_back();
  for (char& c : device) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  static const char* const kNumbered[] = {"COM", "LPT"};
  bool isDevice = false;
  for (const char* known : kDevices) isDevice = isDevice || device == known;
  for (const char* numbered : kNumbered) {
    if (device.rfind(numbered, 0) != 0) continue;
    const std::string digit = device.substr(3);
    isDevice = isDevice || (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xC2\xB9" ||
               digit == "\xC2\xB2" || digit == "\xC2\xB3";
  }
  if (isDevice) return "_" + name;
  return name.empty() ? std::string("_") : name;
}

std::string CollisionKey(std::string_view utf8) {
  // The base letters of U+00C0 to U+00FF ('*': no letter, kept as it is).
  static constexpr std::string_view kLatin1[] = {
      "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",   // U+00C0
      "d", "n", "o", "o", "o", "o", "o",  "*", "o", "u", "u", "u", "u", "y", "th", "ss",  // U+00D0
      "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",   // U+00E0
      "d", "n", "o", "o", "o", "o", "o",  "*", "o", "u", "u", "u", "u", "y", "th", "y"};  // U+00F0
  std::string key;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (at + length > utf8.size()) length = utf8.size() - at;
    char32_t character = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) character = (character << 6) | (utf8[at + k] & 0x3F);
    if (character >= 'A' && character <= 'Z') {
      key += static_cast<char>(character + 32);
    } else if (character >= 0xC0 && character <= 0xFF && kLatin1[character - 0xC0] != "*") {
      key += kLatin1[character - 0xC0];
    } else if (character == 0x152 || character == 0x153) {
      key += "oe";
    } else if (character == 0x160 || character == 0x161) {
      key += 's';
    } else if (character == 0x17D || character == 0x17E) {
      key += 'z';
    } else if (character == 0x178) {
      key += 'y';
    } else if (character < 0x300 || character > 0x36F) {
      key.append(utf8.substr(at, length));
    }
    at += length;
  }
  return key;
}

std::string UniqueName(const std::string& stem, const std::string& extension, std::unordered_set<std::string>& keys) {
  std::string name = stem + extension;
  for (int n = 2; !keys.insert(CollisionKey(name)).second; ++n)
    name = stem + " (" + std::to_string(n) + ")" + extension;
  return name;
}

namespace {

// Maildir: the three directories of a mailbox in `directory`; its cur/ in `current`.
bool MakeMaildir(const ExportDirectory& directory, std::unique_ptr<ExportDirectory>& current, std::string& error) {
  current = std::make_unique<ExportDirectory>();
  ExportDirectory fresh, temporary;
  return current->OpenChild(directory, "cur", error) && fresh.OpenChild(directory, "new", error) &&
         temporary.OpenChild(directory, "tmp", error);
}

}  // namespace

bool EmlTree::Begin(const fs::path& root, std::string& error) {
  std::error_code code;
  fs::create_directories(root, code);
  std::unique_ptr<ExportDirectory> inbox;
  return root_.Open(root, error) && (!maildir_ || MakeMaildir(root_, inbox, error));
}

bool EmlTree::FolderStarted(const std::string& displayName, std::string& error) {
  fileKeys_.clear();
  folder_ = std::make_unique<ExportDirectory>();
  std::string base = SafeName(Utf8UpToZero(displayName));
  if (maildir_) {
    // Maildir++ names a subfolder ".NAME", its dots the separators of a hierarchy.
    for (char& c : base) c = c == '.' ? '_' : c;
    base = "." + base;
  }
  const std::string name = UniqueName(base, "", folderKeys_);
  if (!folder_->OpenChild(root_, name, error)) return false;
  if (!maildir_) return true;
  ExportFile marker;  // "maildirfolder": the directory is a subfolder
  return MakeMaildir(*folder_, messages_, error) && marker.Open(*folder_, "maildirfolder", true, error) &&
         marker.Commit(error);
}

bool EmlTree::Write(const search::FoundMessage& message, const MailHeaderWriter& headers, std::string& error) {
  const ExportDirectory& directory = maildir_ ? *messages_ : *folder_;
  std::string name;
  if (maildir_) {
    // "<KEY.POSITION.quarrix@DOMAIN>" gives "KEY.POSITION.quarrix", unique in the export.
    const std::string id = headers.MessageId(message);
    name = UniqueName(id.substr(1, id.find('@') - 1), kMaildirSeen, fileKeys_);
  } else {
    std::string stem = SafeName(FileNameOf(message.hit.path));
    if (message.hit.position > 0) stem += "-" + std::to_string(message.hit.position);
    name = UniqueName(stem, ".eml", fileKeys_);
  }
  // eml files end their lines with CR LF, Maildir files with LF.
  const std::string_view lineEnd = maildir_ ? "\n" : "\r\n";
  ExportFile file;
  const bool opened = file.Open(directory, name, force_, error);
  if (opened) {
    std::string prepared;
    const std::string_view text = ShownText(message, prepared);
    if (NeedsQuotedPrintable(text)) {
      headers.Write(message, lineEnd, false, BodyEncoding::QuotedPrintable, file);
      AppendQuotedPrintable(ExportText(text), lineEnd, file);
    } else {
      headers.Write(message, lineEnd, false, BodyEncoding::EightBit, file);
      file.Append(Body(ExportText(text), lineEnd));
    }
  }
  if (opened && file.Commit(error)) return true;
  if (error.empty()) error = "cannot write '" + (directory.Path() / name).string() + "'";
  return false;
}

}  // namespace cli
