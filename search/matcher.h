// The record matcher: whether one message satisfies a query.
//
// A message is a whole message file or one message record of a thread file. Its fields come
// from cabinet/message_file.h; a field that cannot be located is replaced by the sentinel text,
// and the test runs on that. Each term is tested (no short-circuit), then the connectors
// combine the outcomes: a connector replaces the result, it does not fold into it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cabinet/message_file.h"
#include "search/query.h"

namespace search {

// Stands for a field that the record does not carry: 0xAC twice, then "Error".
inline constexpr std::string_view kSentinelText{
    "\xAC\xAC"
    "Error",
    7};

// Finds a pattern in field texts. Without case sensitivity only a-z and A-Z are folded; every
// other byte, accented letters included, must be equal. Case folding compares in place: no
// upper-cased copy of the text is made.
class PatternSearcher {
 public:
  PatternSearcher() = default;
  // The pattern counts up to its first zero byte, as a stored pattern does.
  PatternSearcher(std::string_view pattern, bool caseSensitive);

  // The first occurrence at or after `from`, or std::string_view::npos. An empty pattern
  // occurs at `from`.
  std::size_t Find(std::string_view text, std::size_t from) const;
  // As the matcher tests it: `text` counts up to its first zero byte; with `wholeWords` an
  // occurrence counts only when no ANSI letter stands right before or right after it.
  bool FoundIn(std::string_view text, bool wholeWords) const;

 private:
  bool EqualAt(const char* text) const;

  std::string pattern_;  // upper-cased when folding
  bool fold_ = false;
  // The places of the pattern's two rarest bytes, by which candidates are found.
  std::size_t filterOne_ = 0;
  std::size_t filterTwo_ = 0;
  bool rareFirst_ = false;  // the first filter byte is rare enough to filter on alone
};

// The fields a query can test, for one message.
struct MessageTexts {
  std::string_view subject;
  cabinet::FieldText authorName;
  cabinet::FieldText authorAddress;
  cabinet::FieldText recipientName;
  cabinet::FieldText recipientAddress;
  cabinet::FieldText text;
};
// A whole file. A thread file taken whole has only its subject.
MessageTexts TextsOfMessage(const cabinet::MessageFields& fields);
// One message of a thread file: the thread's subject and the record's own fields.
MessageTexts TextsOfThreadMessage(std::string_view threadSubject, const cabinet::ThreadRecordFields& record);

// A query prepared once for many messages (upper-cased patterns, searchers). It keeps a copy
// of terms 0 to Count - 1.
class QueryMatcher {
 public:
  explicit QueryMatcher(const QueryList& query);
  bool Matches(const MessageTexts& texts) const;

 private:
  struct PreparedTerm {
    QueryTerm term;
    PatternSearcher searcher;
  };
  bool Satisfied(int term, const MessageTexts& texts) const;

  PreparedTerm terms_[kQuerySlots];
  int count_ = 0;
  // The last term whose connector joins it to the next: the answer is that pair's. -1 when no
  // connector joins two terms; the last term's answer is then the query's.
  int decidingTerm_ = -1;
};

// Every term of the query tests the Subject: a thread file is then matched once as a whole.
bool IsSubjectOnly(const QueryList& query);

}  // namespace search
