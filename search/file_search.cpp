/*
 * Turns one loaded file into result rows: each message is tested for its date, then against the
 * query, and one that passes goes to the sink with its row, its texts and the file's key. The
 * constructor fixes the request's choices in const members, so a search changes nothing in the
 * object, but the matcher is held by reference and has to outlive it. The sorts by name stand
 * apart from this and give a run its file order.
 */
#include "search/file_search.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/dosfs/dosfs.h"

namespace search {
namespace {

// The first eight bytes of `name` as a number that orders as they do (zeros after a shorter name,
// which holds no zero byte).
std::uint64_t NamePrefix(const std::string& name) {
  // The first byte ends up highest, so comparing the numbers compares the names from the left:
  // "AB" gives 0x4142000000000000, below "ABC" with 0x4142430000000000. The cast to unsigned keeps
  // a byte from 0x80 up from being sign-extended over the bytes before it.
  std::uint64_t prefix = 0;
  for (std::size_t i = 0; i < 8; ++i)
    prefix = prefix << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
  return prefix;
}

// Sorts `items` by the name `nameOf` gives each.
template <typename Item, typename NameOf>
void SortItemsByName(std::vector<Item>& items, const NameOf& nameOf) {
  // Small keys are sorted in place of the items, which are then moved just once each. The 32-bit
  // index limits a list to 2^32 items.
  struct Key {
    std::uint64_t prefix;
    std::uint32_t index;
  };
  std::vector<Key> keys(items.size());
  for (std::size_t i = 0; i < items.size(); ++i)
    keys[i] = {NamePrefix(nameOf(items[i])), static_cast<std::uint32_t>(i)};
  std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    // Equal prefixes do not mean equal names: "MESSAGE1.A" and "MESSAGE1.B" differ only after the
    // eighth byte. The items must stay in place until the sort ends, because their names are read
    // here.
    return nameOf(items[a.index]) < nameOf(items[b.index]);
  });
  std::vector<Item> sorted;
  sorted.reserve(items.size());
  for (const Key& key : keys) sorted.push_back(std::move(items[key.index]));
  items.swap(sorted);
}

}  // namespace

void SortByName(std::vector<std::string>& names) {
  // The return type is written out so that the lambda gives a reference; a deduced one would copy
  // the string at each call.
  SortItemsByName(names, [](const std::string& name) -> const std::string& { return name; });
}

void SortByName(std::vector<dosfs::ListedFile>& files) {
  SortItemsByName(files, [](const dosfs::ListedFile& file) -> const std::string& { return file.name; });
}

FileSearch::FileSearch(const QueryMatcher& matcher, const SearchRequest& request)
    : matcher_(matcher),
      everyMessage_(request.everyMessage),
      wholeThreads_(IsSubjectOnly(request.query) && !request.eachThreadMessage),
      fileKeys_(request.fileKeys),
      rows_(request.rows),
      order_(request.dateOrder),
      earliestDate_(request.earliestDate),
      latestDate_(request.latestDate) {}

namespace {

// The key of a file's place (its folder's reference and its name) and of its fields and texts,
// as it was read or as its pack holds them: every field of the file and of each of its
// messages, in one pass, each after its length and whether it was found, so that no two files'
// fields run together into the same bytes.
cabinet::ContentKey KeyOfFile(const cabinet::FolderRow& folder, std::string_view path, const LoadedFile& file) {
  cabinet::ContentHasher hasher;
  // The directory part of the path stays out of the key; a path without a separator counts as the
  // name.
  const std::size_t separator = path.find_last_of(dosfs::kSeparator);
  for (std::string_view place :
       {std::string_view(folder.reference), separator == std::string_view::npos ? path : path.substr(separator + 1)}) {
    hasher.AddNumber(place.size());
    hasher.Add(place);
  }
  const auto add = [&hasher](std::string_view bytes, bool located) {
    // The lowest bit holds the found flag and the length sits above it: 5 bytes give 11 when found
    // and 10 when not, and an empty field gives 1 or 0.
    hasher.AddNumber(bytes.size() << 1 | (located ? 1u : 0u));
    hasher.Add(bytes);
  };
  const auto addDate = [&add](const cabinet::MessageDate& date) {
    const char bytes[3] = {static_cast<char>(date.day), static_cast<char>(date.month), static_cast<char>(date.year)};
    add(std::string_view(bytes, 3), true);
  };
  const auto addField = [&add](const cabinet::FieldText& field) { add(field.text, field.located); };
  const cabinet::MessageFields& fields = file.fields;
  add(std::string_view(reinterpret_cast<const char*>(&fields.recordType), sizeof fields.recordType), true);
  addDate(fields.sent);
  addDate(fields.received);
  add(fields.subject, true);
  add(fields.secondHeader, true);
  for (const cabinet::FieldText* field :
       {&fields.authorName, &fields.authorAddress, &fields.recipientName, &fields.recipientAddress, &fields.text})
    addField(*field);
  for (const cabinet::ThreadRecordFields& record : file.records) {
    addDate(record.sent);
    addDate(record.received);
    for (std::string_view text :
         {record.authorName, record.authorAddress, record.recipientName, record.recipientAddress})
      add(text, true);
    addField(record.text);
  }
  return hasher.Key();
}

}  // namespace

bool FileSearch::Dated(const cabinet::MessageDate& sent, const cabinet::MessageDate& received) const {
  // Without limits undated messages pass too. Once either limit is set, a message without a valid
  // calendar date has the number 0 and is refused.
  if (earliestDate_ == 0 && latestDate_ == 0) return true;
  // 5 March 1997 becomes 19970305, so numbers compare in date order. A received date that is
  // present decides even when it is no valid day; the sent date is not tried then.
  const long date = DateNumber(received.Present() ? received : sent);
  return date != 0 && (earliestDate_ == 0 || date >= earliestDate_) && (latestDate_ == 0 || date <= latestDate_);
}

void FileSearch::Search(const cabinet::FolderRow& folder, std::string_view path, const LoadedFile& file,
                        RowSink& sink) const {
  const std::optional<int>& type = file.recordType;
  if (!type || *type == kPassedOverRecordType) return;
  const cabinet::MessageFields& fields = file.fields;
  // Worked out once for the file and only on request, since it hashes every text; otherwise each
  // message carries an empty key.
  const cabinet::ContentKey fileKey = fileKeys_ ? KeyOfFile(folder, path, file) : cabinet::ContentKey{};
  HitFields hit;
  hit.folderName = folder.displayName;
  hit.secondHeader = fields.secondHeader;
  hit.subject = fields.subject;
  hit.path = path;
  if (*type == cabinet::kThreadRecordType && !wholeThreads_) {
    long number = 0;
    for (const cabinet::ThreadRecordFields& record : file.records) {
      if (sink.Stopped()) break;
      // Counts messages that do not match as well, so the position is the message's place in the
      // file: if only the third matches, its row says 3.
      ++number;
      const MessageTexts texts = TextsOfThreadMessage(fields.subject, record);
      // A request for every message skips the matcher but still obeys the date limits.
      if (Dated(record.sent, record.received) && (everyMessage_ || matcher_.Matches(texts))) {
        hit.sent = record.sent;
        hit.received = record.received;
        hit.position = number;
        sink.Add(rows_ ? MakeHitRow(hit, order_) : std::string(), {hit, folder, *type, texts, fileKey});
      }
    }
    return;
  }
  // Reached by files of a single message and by threads taken whole, which are judged by the
  // file's own fields and dates and give at most one row.
  const MessageTexts texts = TextsOfMessage(fields);
  if (Dated(fields.sent, fields.received) && (everyMessage_ || matcher_.Matches(texts))) {
    hit.sent = fields.sent;
    hit.received = fields.received;
    hit.position = *type == cabinet::kThreadRecordType ? 1 : 0;
    sink.Add(rows_ ? MakeHitRow(hit, order_) : std::string(), {hit, folder, *type, texts, fileKey});
  }
}

}  // namespace search
