// One file's fields as the search loads them, shared by the scan and the pack.
#pragma once

#include <optional>
#include <vector>

#include "cabinet/message_file.h"

namespace search {

// A type byte of 255 is passed over like a file without the signature.
inline constexpr int kPassedOverRecordType = -1;

// One file's fields as the search tests them, loaded once: what a scan finds in the file's bytes
// and what the pack (search/pack.h) keeps of it, so that both give the same rows. The views
// point into the file's bytes, or into the pack.
struct LoadedFile {
  std::optional<int> recordType;  // std::nullopt: not a message file
  cabinet::MessageFields fields;  // of a message file whose type byte is not 255
  // A thread file's messages in file order (their `start` and `next` are not kept).
  std::vector<cabinet::ThreadRecordFields> records;
};

// Loads the file in `stream` into `file`, whose storage is reused.
void LoadFile(cabinet::MessageStream stream, LoadedFile& file);

}  // namespace search
