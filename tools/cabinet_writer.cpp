/*
 * Serialises folder records, messages and threads into byte strings in memory; one last function
 * puts such a string on disk. Small helpers append pieces to the end of the caller's string, so
 * the order of the calls is the file layout. Message and thread files share one header, and what
 * follows it depends on the record type. Lengths are taken from finished pieces, so a block is
 * built whole before its length word goes out.
 */
#include "tools/cabinet_writer.h"

#include <cstdio>
#include <filesystem>

#include "platform/dosfs/owned.h"

namespace fixtures {
namespace {

// Low byte first, and only the low 16 bits are kept: 410 (0x19A) becomes 9A 01.
void PutWord(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void PutLong(std::string& out, uint32_t value) {
  PutWord(out, value & 0xFFFF);
  PutWord(out, value >> 16);
}

void PutDate(std::string& out, const Date& date) {
  out += static_cast<char>(date.day);
  out += static_cast<char>(date.month);
  out += static_cast<char>(date.year - 1970);
}

// The single count byte can describe at most 255 bytes of text.
void PutCounted(std::string& out, const std::string& text) {
  out += static_cast<char>(text.size() & 0xFF);
  out += text;
}

void PutBlock(std::string& out, const std::string& body) {
  PutWord(out, static_cast<uint32_t>(body.size()));
  out += body;
}

// A text that fills the width gets no closing zero; "NEWS" at width 11 is followed by seven zeros.
void PutField(std::string& out, const std::string& text, size_t width) {
  std::string field = text.substr(0, width);
  field.resize(width, '\0');
  out += field;
}

// Signature, H1, record type, dates and the counted strings of block 1.
std::string Header(const Message& message, const std::vector<std::string>& strings) {
  // The fixed part is 17 bytes (1 + 3 + 3 + 3 + 3 + 4). With the strings "Next book", "Priya
  // Raman" and "PRaman", H1 is 17 + 10 + 12 + 7 = 46.
  std::string block1;
  block1 += static_cast<char>(message.recordType);
  block1 += std::string(3, '\0');
  PutDate(block1, message.sent);
  block1 += std::string(3, '\0');
  PutDate(block1, message.received);
  block1 += std::string(4, '\0');
  for (const std::string& text : strings) PutCounted(block1, text);
  std::string out = "VIS000";
  out += '\0';
  PutWord(out, static_cast<uint32_t>(block1.size()));
  return out + block1;
}

}  // namespace

std::string CabinetIndexBytes(const std::vector<FolderRecord>& folders) {
  std::string out = "CABINET INDEX v2.0\r\n";
  out.resize(20, '\0');
  for (const FolderRecord& folder : folders) {
    PutField(out, folder.reference, 11);
    PutField(out, folder.displayName, 19);
  }
  return out;
}

std::string MessageFileBytes(const Message& message) {
  const int type = message.recordType;
  const bool hasAuthor = type == 1 || type == 2 || type == 5 || type == 6;
  std::vector<std::string> strings{message.subject};
  if (hasAuthor) {
    strings.push_back(message.authorName);
    strings.push_back(message.authorAddress);
  }
  std::string out = Header(message, strings);
  if (type == 1 || type == 2) {
    std::string block2(12, '\0');
    PutCounted(block2, "");
    PutCounted(block2, "");
    PutCounted(block2, "");
    block2 += '\0';
    PutCounted(block2, message.recipientName);
    PutCounted(block2, message.recipientAddress);
    PutBlock(out, block2);
    PutBlock(out, std::string(6, '\0'));
    // No length precedes the text here: it runs to the end of the file.
    out += message.text;
  } else if (type == 5) {
    out += message.text;
  } else if (type == 6) {
    PutBlock(out, std::string(8, '\0'));
    PutLong(out, static_cast<uint32_t>(message.text.size()));
    out += message.text;
  }
  return out;
}

std::string ThreadFileBytes(const Message& thread, const std::vector<ThreadMessage>& messages) {
  // Works on a copy, so the caller's record type is left alone and does not matter.
  Message header = thread;
  header.recordType = 3;
  std::string out = Header(header, {thread.subject, thread.authorName, thread.authorAddress});
  PutBlock(out, std::string(10, '\0'));
  for (const ThreadMessage& message : messages) {
    std::string record(20, '\0');
    PutDate(record, message.sent);
    record += std::string(3, '\0');
    PutDate(record, message.received);
    PutCounted(record, message.authorName);
    PutCounted(record, message.authorAddress);
    PutCounted(record, message.recipientName);
    PutCounted(record, message.recipientAddress);
    // W counts everything after itself up to and including the 16-bit text length.
    PutWord(out, static_cast<uint32_t>(record.size() + 2));
    out += record;
    PutWord(out, static_cast<uint32_t>(message.text.size()));
    out += message.text;
  }
  return out;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::error_code ignored;
  std::filesystem::path target(path);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ignored);
  dosfs::OwnedStream file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.Get()) == bytes.size();
  // Close runs even after a short write, and its result counts because buffered bytes may fail to
  // reach the disk only then.
  return file.Close() && written;
}

}  // namespace fixtures
