// Fuzzes message-file reading: any bytes as a message file, through recognition, every field of
// the whole file, the thread walk, the matcher on every field in both modes, and the row built
// from what was found.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cabinet/message_file.h"
#include "search/hit_row.h"
#include "search/matcher.h"
#include "search/matcher_testing.h"

namespace {

// Builds a two-term query: the first term carries the pattern and the flags, the second an empty
// pattern on its own field, joined by Or. Count has to be 2 for the second term to belong to the
// query.
search::QueryList QueryOn(search::FieldCode field, const char* pattern, int wholeWords, int caseSensitive,
                          search::FieldCode second) {
  search::QueryList query;
  query.Terms[0].Field = field;
  search::SetPattern(query.Terms[0], pattern);
  query.Terms[0].WholeWords = static_cast<std::int16_t>(wholeWords);
  query.Terms[0].CaseSensitive = static_cast<std::int16_t>(caseSensitive);
  query.Terms[0].Join = search::Connector::Or;
  query.Terms[1].Field = second;
  search::SetPattern(query.Terms[1], "");
  query.Terms[1].WholeWords = 1;
  query.Count = 2;
  return query;
}

}  // namespace

// All stages share one stream. The whole-file matches take it wherever the calls before them left
// it, while the thread walk seeks to its record before each match.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  cabinet::MessageStream stream(bytes, size);
  const std::optional<int> type = cabinet::RecognizeMessageFile(stream);
  // Field texts are views; reading through each byte makes the sanitizers check its bounds.
  unsigned checksum = 0;
  auto touch = [&checksum](std::string_view text) {
    for (char c : text) checksum += static_cast<unsigned char>(c);
  };

  const cabinet::MessageFields fields = cabinet::LocateMessageFields(stream);
  for (std::string_view text : {fields.subject, fields.secondHeader, fields.authorName.text, fields.authorAddress.text,
                                fields.recipientName.text, fields.recipientAddress.text, fields.text.text}) {
    touch(text);
  }
  search::HitFields hit;
  hit.subject = fields.subject;
  hit.secondHeader = fields.secondHeader;
  hit.sent = fields.sent;
  hit.received = fields.received;
  touch(search::MakeHitRow(hit, search::DateOrder::American));

  // The walk below indexes this table modulo 6, so a field added here needs that number changed
  // too.
  static const search::FieldCode kFields[] = {search::FieldCode::MessageText,   search::FieldCode::Subject,
                                              search::FieldCode::AuthorName,    search::FieldCode::AuthorAddress,
                                              search::FieldCode::RecipientName, search::FieldCode::RecipientAddress};
  for (search::FieldCode field : kFields) {
    const search::QueryList query = QueryOn(field, "e", 1, 0, field);
    search::MatchRecord(query, stream, search::MatchMode::WholeFile);
  }

  std::size_t at = cabinet::FirstThreadRecord(stream);
  for (int number = 1; at < size; ++number) {
    const cabinet::ThreadRecordFields record = cabinet::LocateThreadRecord(stream, at);
    // A record has to end past its start and within the input. A `next` equal to `at` would keep
    // the loop from ending, so it traps instead.
    if (record.next <= at || record.next > size) __builtin_trap();
    for (std::string_view text :
         {record.authorName, record.authorAddress, record.recipientName, record.recipientAddress, record.text.text}) {
      touch(text);
    }
    // The record number rotates the fields: record 1 searches Subject with AuthorName second,
    // record 5 RecipientAddress with MessageText second.
    const search::FieldCode field = kFields[number % 6];
    stream.Seek(at);
    // The low two bits of the number vary the flags: record 1 is whole words only, record 2
    // case-sensitive only, record 3 both, record 4 neither.
    search::MatchRecord(QueryOn(field, "A", number & 1, number & 2, kFields[(number + 1) % 6]), stream,
                        search::MatchMode::ThreadMessage);
    // The matcher has to leave the stream exactly where LocateThreadRecord put the next record, so
    // the two readings of a record check each other.
    if (stream.Position() != record.next) __builtin_trap();
    at = record.next;
  }
  // The result depends on the checksum, so the compiler has to keep the reads made by `touch`.
  return checksum == 0xFFFFFFFFu && type ? 1 : 0;
}
