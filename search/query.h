// The query of one search window: two fixed slots of criteria and a count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace search {

// Which message field a criterion tests; -1 marks an empty slot. Other values may be stored
// and test nothing the record carries.
enum class FieldCode : std::int16_t {
  None = -1,
  MessageText = 1,
  Subject = 2,
  AuthorName = 3,
  AuthorAddress = 4,
  RecipientName = 5,
  RecipientAddress = 6,
};

// How a criterion joins the criterion after it.
enum class Connector : std::int16_t { End = 0, And = 1, Or = 2, Not = 3 };

inline constexpr int kPatternCapacity = 150;   // characters with the terminating zero
inline constexpr int kPatternMaxLength = 148;  // what the Query Helper stores at most
inline constexpr int kQuerySlots = 2;

struct QueryTerm {
  FieldCode Field = FieldCode::None;
  std::int16_t Contains = 1;  // 1: "Contains"; 0: "Does NOT contain"
  char Pattern[kPatternCapacity] = {};
  std::int16_t CaseSensitive = 0;
  std::int16_t WholeWords = 0;
  Connector Join = Connector::End;
};

struct QueryList {
  QueryTerm Terms[kQuerySlots];
  std::int16_t Count = 0;
};

// Copies `pattern` into the term, cut to what the slot holds (kPatternCapacity - 1 characters).
void SetPattern(QueryTerm& term, const std::string& pattern);

// The pattern's length up to its terminating zero, never beyond the slot.
std::size_t PatternLength(const QueryTerm& term);

// Empties both slots; nothing else in them changes.
void Clear(QueryList& query);

// Decided by slot 0 alone, never by Count.
bool IsEmpty(const QueryList& query);

// The text the query display shows: one line per slot 0 to Count - 1, each ended by CR LF, the
// last one's connector adding the line "** END **".
std::string ShowQuery(const QueryList& query);

}  // namespace search
