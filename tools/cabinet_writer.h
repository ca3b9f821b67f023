// Builds the bytes of cabinet files: the `cabinet.dat` index and message files of every record
// type, thread files included. Used by the demo-cabinet generator, the benchmark generator and
// the tests' fixtures. Strings are raw 8-bit bytes and are written as given, so a test can
// place a line feed, a zero byte or a 0xAC inside a field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

struct Date {
  int day = 0;  // 0: no date
  int month = 0;
  int year = 1970;  // stored as year - 1970
};

struct FolderRecord {
  std::string reference;    // up to 11 bytes, zero-padded (longer is cut)
  std::string displayName;  // up to 19 bytes, zero-padded (longer is cut)
};

// 20 header bytes, then one 30-byte record per folder.
std::string CabinetIndexBytes(const std::vector<FolderRecord>& folders);

// Record types 1, 2, 4, 5, 6 and any other value. Fields the type does not carry are not written.
struct Message {
  int recordType = 1;
  Date sent;
  Date received;
  std::string subject;        // S1
  std::string authorName;     // S2 (a string of the whole thread in a thread file)
  std::string authorAddress;  // S3
  std::string recipientName;
  std::string recipientAddress;
  std::string text;
};
std::string MessageFileBytes(const Message& message);

struct ThreadMessage {
  Date sent;
  Date received;
  std::string authorName;
  std::string authorAddress;
  std::string recipientName;
  std::string recipientAddress;
  std::string text;
};

// RecordType 3: `thread.subject`, `thread.authorName` (S2) and the header dates of `thread`,
// then one message record per entry of `messages`.
std::string ThreadFileBytes(const Message& thread, const std::vector<ThreadMessage>& messages);

// Writes `bytes` to `path`, creating missing parent directories. False on failure.
bool WriteBytes(const std::string& path, const std::string& bytes);

}  // namespace fixtures
