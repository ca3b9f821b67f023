#include "search/matcher.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "search/ansi_letters.h"
#include "search/matcher_testing.h"
#include "text/text.h"

namespace search {
namespace {

constexpr unsigned char UpperAscii(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }
constexpr bool IsAsciiLetter(unsigned char c) { return UpperAscii(c) >= 'A' && UpperAscii(c) <= 'Z'; }

// How often a byte stands in the texts of a cabinet, roughly: English words, blanks and line
// ends, little else. The searcher filters on the two rarest bytes of its pattern; a folded
// letter counts as both of its cases.
int Commonness(unsigned char c, bool fold) {
  static constexpr char kLettersByFrequency[] = "zqxjkvbpygfwmucldrhsnioate";  // rarest first
  if (IsAsciiLetter(c)) {
    const char lower = static_cast<char>(UpperAscii(c) + ('a' - 'A'));
    const int rank = 200 + static_cast<int>(std::strchr(kLettersByFrequency, lower) - kLettersByFrequency) * 3;
    return fold || c >= 'a' ? rank : rank - 100;
  }
  if (c == ' ') return 400;
  if (c == '\r' || c == '\n') return 300;
  if (c == '.' || c == ',') return 180;
  if (c >= '0' && c <= '9') return 90;
  if (c > ' ' && c < 0x7F) return 60;
  return 10;
}

// A byte this rare or rarer (z, q, x, j, k, v, digits, punctuation, other bytes) seldom stands in
// a text, so that one filter byte finds few enough candidates.
constexpr int kRareByte = 216;

#if defined(__SSE2__)
// Places where both filter bytes of the pattern stand at their offsets are candidates, found a
// block of places at a time and then checked whole by `verify`. For a folded ASCII letter the
// text byte is compared with its 0x20 bit set, which takes both cases of exactly that letter.
// Each block search starts at `at`, takes whole blocks while the block's last place is at most
// `lastStart`, and leaves `at` at the first place it did not search.
struct ByteFilter {
  char orMask;
  char value;
};

ByteFilter FilterFor(unsigned char byte, bool fold) {
  const bool letter = fold && IsAsciiLetter(byte);
  return {static_cast<char>(letter ? 0x20 : 0), static_cast<char>(letter ? byte | 0x20 : byte)};
}

struct Filters {
  const char* one;  // the text shifted by the first filter byte's place in the pattern
  const char* two;
  ByteFilter first;
  ByteFilter second;
};

// The places short of a whole block at the end are covered by one more block that ends at
// `lastStart`, its places before `at` (searched already, or before the search's start) left out,
// when the text holds that block; `at` is then past `lastStart`.
template <typename Verify>
std::size_t Sse2Blocks(const Filters& f, std::size_t& at, std::size_t lastStart, const Verify& verify) {
  const __m128i orOne = _mm_set1_epi8(f.first.orMask), valueOne = _mm_set1_epi8(f.first.value);
  const __m128i orTwo = _mm_set1_epi8(f.second.orMask), valueTwo = _mm_set1_epi8(f.second.value);
  const auto candidates = [&](std::size_t place) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f.one + place));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f.two + place));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(
        _mm_cmpeq_epi8(_mm_or_si128(a, orOne), valueOne), _mm_cmpeq_epi8(_mm_or_si128(b, orTwo), valueTwo))));
  };
  const auto block = [&](std::size_t place, std::uint32_t bits) {
    for (; bits != 0; bits &= bits - 1) {
      const std::size_t candidate = place + static_cast<std::size_t>(__builtin_ctz(bits));
      if (verify(candidate)) return candidate;
    }
    return std::string_view::npos;
  };
  for (; at <= lastStart && lastStart - at >= 31; at += 32) {
    const std::size_t found = block(at, candidates(at) | (candidates(at + 16) << 16));
    if (found != std::string_view::npos) return found;
  }
  if (at <= lastStart && lastStart >= 31) {
    const std::size_t place = lastStart - 31;
    const std::uint32_t bits = (candidates(place) | (candidates(place + 16) << 16)) & (~0u << (at - place));
    at = lastStart + 1;
    return block(place, bits);
  }
  return std::string_view::npos;
}

#if defined(__x86_64__) || defined(__i386__)
#define QUARRIX_AVX2_SEARCH 1
// The same 64 places at a time, on processors that have AVX2 (asked once, at run time). With
// `kSecond` false only the first filter byte is compared: fewer instructions per block, for a first
// byte rare enough that its false candidates cost less.
template <bool kSecond>
__attribute__((target("avx2"), always_inline)) inline std::uint64_t Avx2Candidates(const Filters& f,
                                                                                   std::size_t place) {
  const __m256i orOne = _mm256_set1_epi8(f.first.orMask), valueOne = _mm256_set1_epi8(f.first.value);
  const __m256i orTwo = _mm256_set1_epi8(f.second.orMask), valueTwo = _mm256_set1_epi8(f.second.value);
  std::uint64_t bits = 0;
  for (std::size_t half = 0; half < 64; half += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f.one + place + half));
    __m256i both = _mm256_cmpeq_epi8(_mm256_or_si256(a, orOne), valueOne);
    if (kSecond) {
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f.two + place + half));
      both = _mm256_and_si256(both, _mm256_cmpeq_epi8(_mm256_or_si256(b, orTwo), valueTwo));
    }
    bits |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(both))) << half;
  }
  return bits;
}

template <bool kSecond, typename Verify>
__attribute__((target("avx2"))) std::size_t Avx2Blocks(const Filters& f, std::size_t& at, std::size_t lastStart,
                                                       const Verify& verify) {
  const auto block = [&](std::size_t place, std::uint64_t bits) {
    for (; bits != 0; bits &= bits - 1) {
      const std::size_t candidate = place + static_cast<std::size_t>(__builtin_ctzll(bits));
      if (verify(candidate)) return candidate;
    }
    return std::string_view::npos;
  };
  // Copies the loop can keep in registers: nothing that `verify` reaches can change them.
  const Filters filters = f;
  std::size_t place = at;
  for (; place <= lastStart && lastStart - place >= 63; place += 64) {
    const std::size_t found = block(place, Avx2Candidates<kSecond>(filters, place));
    if (found != std::string_view::npos) return found;
  }
  at = place;
  if (at <= lastStart && lastStart >= 63) {
    const std::size_t last = lastStart - 63;
    const std::uint64_t bits = Avx2Candidates<kSecond>(filters, last) & (~std::uint64_t{0} << (at - last));
    at = lastStart + 1;
    return block(last, bits);
  }
  return std::string_view::npos;
}

bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}
#endif
#endif

}  // namespace

PatternSearcher::PatternSearcher(std::string_view pattern, bool caseSensitive)
    : pattern_(text::UpToZero(pattern)), fold_(!caseSensitive) {
  if (fold_) {
    for (char& c : pattern_) c = static_cast<char>(UpperAscii(static_cast<unsigned char>(c)));
  }
  // The rarest place, then the rarest other one; a pattern of one byte filters on it twice.
  const auto commonness = [this](std::size_t i) { return Commonness(static_cast<unsigned char>(pattern_[i]), fold_); };
  for (std::size_t i = 1; i < pattern_.size(); ++i) {
    if (commonness(i) < commonness(filterOne_)) filterOne_ = i;
  }
  filterTwo_ = filterOne_ == 0 && pattern_.size() > 1 ? 1 : 0;
  for (std::size_t i = 0; i < pattern_.size(); ++i) {
    if (i != filterOne_ && commonness(i) < commonness(filterTwo_)) filterTwo_ = i;
  }
  rareFirst_ = !pattern_.empty() && commonness(filterOne_) < kRareByte;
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
  const Filters filters{data + filterOne_, data + filterTwo_,
                        FilterFor(static_cast<unsigned char>(pattern_[filterOne_]), fold_),
                        FilterFor(static_cast<unsigned char>(pattern_[filterTwo_]), fold_)};
  const auto verify = [this, data](std::size_t place) { return EqualAt(data + place); };
#if defined(QUARRIX_AVX2_SEARCH)
  if (HaveAvx2()) {
    const std::size_t found = rareFirst_ ? Avx2Blocks<false>(filters, at, lastStart, verify)
                                         : Avx2Blocks<true>(filters, at, lastStart, verify);
    if (found != std::string_view::npos) return found;
  }
#endif
  if (std::size_t found = Sse2Blocks(filters, at, lastStart, verify); found != std::string_view::npos) return found;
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
    const Connector join = term.Join;
    if (join == Connector::And || join == Connector::Or || join == Connector::Not) decidingTerm_ = i;
  }
}

bool QueryMatcher::Satisfied(int term, const MessageTexts& texts) const {
  const QueryTerm& query = terms_[term].term;
  const bool found = terms_[term].searcher.FoundIn(FieldFor(query.Field, texts), query.WholeWords != 0);
  return (found && query.Contains == 1) || (!found && query.Contains == 0);
}

bool QueryMatcher::Matches(const MessageTexts& texts) const {
  // Each connector in turn sets the answer from its own pair of terms, so the last one that
  // joins two terms gives it; a connector on the last term joins a term that is not there, which
  // counts as not satisfied. The pair's terms depend on nothing else: only what decides is
  // searched, the term over the shorter field first.
  if (count_ == 0) return false;
  if (decidingTerm_ < 0) return Satisfied(count_ - 1, texts);
  const int left = decidingTerm_;
  const int right = left + 1;
  const Connector join = terms_[left].term.Join;
  if (right == count_) return join != Connector::And && Satisfied(left, texts);
  const bool leftFirst =
      FieldFor(terms_[left].term.Field, texts).size() <= FieldFor(terms_[right].term.Field, texts).size();
  const int first = leftFirst ? left : right;
  const bool firstSatisfied = Satisfied(first, texts);
  switch (join) {
    case Connector::And: return firstSatisfied && Satisfied(leftFirst ? right : left, texts);
    case Connector::Or: return firstSatisfied || Satisfied(leftFirst ? right : left, texts);
    case Connector::Not:
      // left and not right
      if (leftFirst) return firstSatisfied && !Satisfied(right, texts);
      return !firstSatisfied && Satisfied(left, texts);
    case Connector::End: break;
  }
  return false;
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
