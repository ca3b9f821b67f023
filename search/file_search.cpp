#include "search/file_search.h"

#include <optional>

namespace search {

FileSearch::FileSearch(const QueryMatcher& matcher, const SearchRequest& request)
    : matcher_(matcher),
      everyMessage_(request.everyMessage),
      wholeThreads_(IsSubjectOnly(request.query) && !request.eachThreadMessage),
      order_(request.dateOrder),
      earliestDate_(request.earliestDate),
      latestDate_(request.latestDate) {}

bool FileSearch::Dated(const cabinet::MessageDate& sent, const cabinet::MessageDate& received) const {
  if (earliestDate_ == 0 && latestDate_ == 0) return true;
  const long date = DateNumber(received.Present() ? received : sent);
  return date != 0 && (earliestDate_ == 0 || date >= earliestDate_) && (latestDate_ == 0 || date <= latestDate_);
}

void FileSearch::Search(const cabinet::FolderRow& folder, std::string_view path, const LoadedFile& file,
                        RowSink& sink) const {
  const std::optional<int>& type = file.recordType;
  if (!type || *type == kPassedOverRecordType) return;
  const cabinet::MessageFields& fields = file.fields;
  HitFields hit;
  hit.folderName = folder.displayName;
  hit.secondHeader = fields.secondHeader;
  hit.subject = fields.subject;
  hit.path = path;
  if (*type == cabinet::kThreadRecordType && !wholeThreads_) {
    long number = 0;
    for (const cabinet::ThreadRecordFields& record : file.records) {
      if (sink.Stopped()) break;
      ++number;
      const MessageTexts texts = TextsOfThreadMessage(fields.subject, record);
      if (Dated(record.sent, record.received) && (everyMessage_ || matcher_.Matches(texts))) {
        hit.sent = record.sent;
        hit.received = record.received;
        hit.position = number;
        sink.Add(MakeHitRow(hit, order_), {hit, folder, *type, texts});
      }
    }
    return;
  }
  const MessageTexts texts = TextsOfMessage(fields);
  if (Dated(fields.sent, fields.received) && (everyMessage_ || matcher_.Matches(texts))) {
    hit.sent = fields.sent;
    hit.received = fields.received;
    hit.position = *type == cabinet::kThreadRecordType ? 1 : 0;
    sink.Add(MakeHitRow(hit, order_), {hit, folder, *type, texts});
  }
}

}  // namespace search
