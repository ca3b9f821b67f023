/*
 * Locates a message file's fields, and for a thread file those of each record up to the stream's
 * end.
 */
#include "search/loaded_file.h"

namespace search {
void LoadFile(cabinet::MessageStream stream, LoadedFile& file) {
  file.records.clear();
  file.recordType = cabinet::RecognizeMessageFile(stream);
  // After this return `fields` still holds what an earlier call left.
  if (!file.recordType || *file.recordType == kPassedOverRecordType) return;
  file.fields = cabinet::LocateMessageFields(stream);
  if (*file.recordType != cabinet::kThreadRecordType) return;
  for (std::size_t at = cabinet::FirstThreadRecord(stream); at < stream.Size();) {
    file.records.push_back(cabinet::LocateThreadRecord(stream, at));
    at = file.records.back().next;
  }
}

}  // namespace search
