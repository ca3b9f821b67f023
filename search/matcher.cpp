#include "search/matcher.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "search/ansi_letters.h"

namespace search {
namespace {

constexpr unsigned char UpperAscii(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }
constexpr bool IsAsciiLetter(unsigned char c) { return UpperAscii(c) >= 'A' && UpperAscii(c) <= 'Z'; }

#if defined(__SSE2__)
// 32 bytes at a time: places where both the pattern's first and its last byte could stand are
// candidates, checked whole afterwards. For an ASCII letter the text byte is compared with its
// 0x20 bit set, which takes both cases of exactly that letter.
constexpr std::size_t kBlock = 32;

struct ByteFilter {
  __m128i orMask;
  __m128i value;
};

ByteFilter FilterFor(unsigned char byte, bool fold) {
  const bool letter = fold && IsAsciiLetter(byte);
  return {_mm_set1_epi8(static_cast<char>(letter ? 0x20 : 0)), _mm_set1_epi8(static_cast<char>(letter ? byte | 0x20 : byte))};
}

__m128i Equal(const char* bytes, const ByteFilter& filter) {
  const __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  return _mm_cmpeq_epi8(_mm_or_si128(lanes, filter.orMask), filter.value);
}
#endif

}  // namespace

PatternSearcher::PatternSearcher(std::string_view pattern, bool caseSensitive)
    : pattern_(pattern.substr(0, pattern.find('\0'))), fold_(!caseSensitive) {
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
#if defined(__SSE2__)
  const ByteFilter first = FilterFor(static_cast<unsigned char>(pattern_.front()), fold_);
  const ByteFilter last = FilterFor(static_cast<unsigned char>(pattern_.back()), fold_);
  const char* lastByte = data + length - 1;
  for (; at <= lastStart && lastStart - at >= kBlock - 1; at += kBlock) {
    const __m128i low = _mm_and_si128(Equal(data + at, first), Equal(lastByte + at, last));
    const __m128i high = _mm_and_si128(Equal(data + at + 16, first), Equal(lastByte + at + 16, last));
    unsigned candidates = static_cast<unsigned>(_mm_movemask_epi8(low)) |
                          (static_cast<unsigned>(_mm_movemask_epi8(high)) << 16);
    for (; candidates != 0; candidates &= candidates - 1) {
      const std::size_t place = at + static_cast<std::size_t>(__builtin_ctz(candidates));
      if (EqualAt(data + place)) return place;
    }
  }
#endif
  for (; at <= lastStart; ++at) {
    if (EqualAt(data + at)) return at;
  }
  return std::string_view::npos;
}

bool PatternSearcher::FoundIn(std::string_view text, bool wholeWords) const {
  // The text ends at its first zero byte. The pattern holds none, so an occurrence counts when
  // no zero byte comes before it; and a zero byte right after it is not a letter, as the end of
  // the text is not. So the zero byte is looked for only before an occurrence, never across
  // a text that has none.
  const std::size_t length = pattern_.size();
  std::size_t clearUpTo = 0;  // no zero byte in text[0, clearUpTo)
  for (std::size_t from = 0;;) {
    std::size_t at = Find(text, from);
    if (at == std::string_view::npos) return false;
    if (text.substr(clearUpTo, at - clearUpTo).find('\0') != std::string_view::npos) return false;
    clearUpTo = at;
    if (!wholeWords) return true;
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
  const std::string_view subject = cabinet::LocateMessageFields(stream).subject;
  cabinet::ThreadRecordFields record = cabinet::LocateThreadRecord(stream, start);
  return matcher.Matches(TextsOfThreadMessage(subject, record));
}

}  // namespace search
