#include "search/matcher.h"

#include <cstring>

#include "search/ansi_letters.h"

namespace search {
namespace {

constexpr std::size_t kSubjectOffset = 26;

constexpr unsigned char UpperAscii(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }
constexpr bool IsAsciiLetter(unsigned char c) { return UpperAscii(c) >= 'A' && UpperAscii(c) <= 'Z'; }

#if defined(__GNUC__)
// Sixteen bytes at a time: lanes where both the pattern's first and its last byte could stand
// are candidates, checked whole afterwards. For an ASCII letter the lane is compared with its
// 0x20 bit set, which takes both cases of exactly that letter.
using Lanes = unsigned char __attribute__((vector_size(16)));
constexpr std::size_t kLaneCount = sizeof(Lanes);

Lanes Load(const char* bytes) {
  Lanes lanes;
  std::memcpy(&lanes, bytes, sizeof lanes);
  return lanes;
}

Lanes Splat(unsigned char byte) {
  Lanes lanes;
  for (std::size_t i = 0; i < kLaneCount; ++i) lanes[i] = byte;
  return lanes;
}

struct LaneFilter {
  Lanes orMask;
  Lanes value;
};

LaneFilter FilterFor(unsigned char byte, bool fold) {
  if (fold && IsAsciiLetter(byte)) return {Splat(0x20), Splat(byte | 0x20)};
  return {Splat(0), Splat(byte)};
}
#endif

}  // namespace

PatternSearcher::PatternSearcher(std::string_view pattern, bool caseSensitive)
    : pattern_(pattern), fold_(!caseSensitive) {
  if (fold_) {
    for (char& c : pattern_) c = static_cast<char>(UpperAscii(static_cast<unsigned char>(c)));
  }
}

bool PatternSearcher::EqualAt(const char* text) const {
  if (!fold_) return std::memcmp(text, pattern_.data(), pattern_.size()) == 0;
  for (std::size_t i = 0; i < pattern_.size(); ++i) {
    if (UpperAscii(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(pattern_[i])) return false;
  }
  return true;
}

std::size_t PatternSearcher::Find(std::string_view text, std::size_t from) const {
  const std::size_t length = pattern_.size();
  if (from > text.size() || text.size() - from < length) return std::string_view::npos;
  if (length == 0) return from;
  const std::size_t lastStart = text.size() - length;
  const char* data = text.data();
  std::size_t at = from;
#if defined(__GNUC__)
  const LaneFilter first = FilterFor(static_cast<unsigned char>(pattern_.front()), fold_);
  const LaneFilter last = FilterFor(static_cast<unsigned char>(pattern_.back()), fold_);
  for (; at <= lastStart && lastStart - at >= kLaneCount - 1; at += kLaneCount) {
    auto candidates = ((Load(data + at) | first.orMask) == first.value) &
                      ((Load(data + at + length - 1) | last.orMask) == last.value);
    std::uint64_t halves[2];
    std::memcpy(halves, &candidates, sizeof halves);
    if ((halves[0] | halves[1]) == 0) continue;
    for (std::size_t lane = 0; lane < kLaneCount; ++lane) {
      if (candidates[lane] && EqualAt(data + at + lane)) return at + lane;
    }
  }
#endif
  for (; at <= lastStart; ++at) {
    if (EqualAt(data + at)) return at;
  }
  return std::string_view::npos;
}

bool PatternSearcher::FoundIn(std::string_view text, bool wholeWords) const {
  const std::size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  if (!wholeWords) return Find(text, 0) != std::string_view::npos;
  const std::size_t length = pattern_.size();
  for (std::size_t from = 0;;) {
    std::size_t at = Find(text, from);
    if (at == std::string_view::npos) return false;
    bool leftSound = at == 0 || !IsAnsiLetter(static_cast<unsigned char>(text[at - 1]));
    bool rightSound = at + length >= text.size() || !IsAnsiLetter(static_cast<unsigned char>(text[at + length]));
    if (leftSound && rightSound) return true;
    // Resume after the whole occurrence; at least one byte on, so an empty pattern ends too.
    from = at + (length > 0 ? length : 1);
  }
}

MessageTexts TextsOfMessage(const cabinet::MessageFields& fields) {
  MessageTexts texts;
  texts.subject = fields.subject;
  texts.authorName = fields.authorName;
  texts.authorAddress = fields.authorAddress;
  texts.recipientName = fields.recipientName;
  texts.recipientAddress = fields.recipientAddress;
  texts.text = fields.text;
  return texts;
}

MessageTexts TextsOfThreadMessage(std::string_view threadSubject, const cabinet::ThreadRecordFields& record) {
  MessageTexts texts;
  texts.subject = threadSubject;
  texts.authorName = {true, record.authorName};
  texts.authorAddress = {true, record.authorAddress};
  texts.recipientName = {true, record.recipientName};
  texts.recipientAddress = {true, record.recipientAddress};
  texts.text = record.text;
  return texts;
}

namespace {

std::string_view FieldFor(FieldCode field, const MessageTexts& texts) {
  cabinet::FieldText located;
  switch (field) {
    case FieldCode::Subject: return texts.subject;
    case FieldCode::MessageText: located = texts.text; break;
    case FieldCode::AuthorName: located = texts.authorName; break;
    case FieldCode::AuthorAddress: located = texts.authorAddress; break;
    case FieldCode::RecipientName: located = texts.recipientName; break;
    case FieldCode::RecipientAddress: located = texts.recipientAddress; break;
    case FieldCode::None: break;
  }
  return located.located ? located.text : kSentinelText;
}

}  // namespace

QueryMatcher::QueryMatcher(const QueryList& query) {
  count_ = query.Count < 0 ? 0 : (query.Count > kQuerySlots ? kQuerySlots : query.Count);
  for (int i = 0; i < count_; ++i) {
    const QueryTerm& term = query.Terms[i];
    terms_[i].term = term;
    terms_[i].searcher = PatternSearcher(std::string_view(term.Pattern, PatternLength(term)), term.CaseSensitive != 0);
  }
}

bool QueryMatcher::Matches(const MessageTexts& texts) const {
  // One more outcome than slots: a connector on the last term joins a term that is not there,
  // which counts as not satisfied.
  bool satisfied[kQuerySlots + 1] = {};
  bool result = false;
  for (int i = 0; i < count_; ++i) {
    const QueryTerm& term = terms_[i].term;
    bool found = terms_[i].searcher.FoundIn(FieldFor(term.Field, texts), term.WholeWords != 0);
    satisfied[i] = (found && term.Contains == 1) || (!found && term.Contains == 0);
    result = satisfied[i];
  }
  for (int i = 0; i < count_; ++i) {
    switch (terms_[i].term.Join) {
      case Connector::And: result = satisfied[i] && satisfied[i + 1]; break;
      case Connector::Or: result = satisfied[i] || satisfied[i + 1]; break;
      case Connector::Not: result = satisfied[i] && !satisfied[i + 1]; break;
      case Connector::End: break;
    }
  }
  return result;
}

bool IsSubjectOnly(const QueryList& query) {
  for (int i = 0; i < query.Count && i < kQuerySlots; ++i) {
    switch (query.Terms[i].Field) {
      case FieldCode::MessageText:
      case FieldCode::AuthorName:
      case FieldCode::AuthorAddress:
      case FieldCode::RecipientName:
      case FieldCode::RecipientAddress: return false;
      default: break;
    }
  }
  return true;
}

bool MatchRecord(const QueryList& query, cabinet::MessageStream& stream, MatchMode mode) {
  QueryMatcher matcher(query);
  if (mode == MatchMode::WholeFile) return matcher.Matches(TextsOfMessage(cabinet::LocateMessageFields(stream)));
  const std::size_t start = stream.Position();
  stream.Seek(kSubjectOffset);
  std::string_view subject = cabinet::ReadCountedString(stream);
  cabinet::ThreadRecordFields record = cabinet::LocateThreadRecord(stream, start);
  return matcher.Matches(TextsOfThreadMessage(subject, record));
}

}  // namespace search
