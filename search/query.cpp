/*
 * Fills, clears and prints the fixed two-slot query. SetPattern writes a term's buffer with a zero
 * at its end, and PatternLength finds that zero again for ShowQuery, which joins label, condition,
 * pattern, flags and connector into the text of each slot. Emptiness rests on the Field codes, not
 * on Count or the patterns.
 */
#include "search/query.h"

#include <cstring>

#include "text/text.h"

namespace search {
namespace {

// A code outside the tables shows no label or word: the line still shows the rest.
const char* FieldLabel(FieldCode field) {
  switch (field) {
    case FieldCode::MessageText: return "Message Text ";
    case FieldCode::Subject: return "Subject ";
    case FieldCode::AuthorName: return "Author Name ";
    case FieldCode::AuthorAddress: return "Author Address ";
    case FieldCode::RecipientName: return "Recipient Name ";
    case FieldCode::RecipientAddress: return "Recipient Address ";
    case FieldCode::None: break;
  }
  return "";
}

const char* ConnectorWord(Connector join) {
  switch (join) {
    case Connector::End: return "\r\n** END **";
    case Connector::And: return "AND ";
    case Connector::Or: return "OR ";
    case Connector::Not: return "NOT ";
  }
  return "";
}

}  // namespace

std::size_t PatternLength(const QueryTerm& term) { return text::UpToZero({term.Pattern, kPatternCapacity}).size(); }

void SetPattern(QueryTerm& term, const std::string& pattern) {
  // One place is kept for the zero: a 200-character pattern is stored as 149 characters with the
  // zero at index 149.
  std::size_t length = pattern.size() < kPatternCapacity - 1 ? pattern.size() : kPatternCapacity - 1;
  std::memcpy(term.Pattern, pattern.data(), length);
  term.Pattern[length] = '\0';
}

void Clear(QueryList& query) {
  for (QueryTerm& term : query.Terms) term.Field = FieldCode::None;
}

bool IsEmpty(const QueryList& query) { return query.Terms[0].Field == FieldCode::None; }

std::string ShowQuery(const QueryList& query) {
  std::string text;
  // Capped so that a larger Count cannot read past Terms; zero or a negative one gives an empty
  // text.
  const int count = query.Count < kQuerySlots ? query.Count : kQuerySlots;
  for (int i = 0; i < count; ++i) {
    const QueryTerm& term = query.Terms[i];
    text += FieldLabel(term.Field);
    text += term.Contains ? "Contains " : "Does NOT Contain ";
    text += "'";
    text.append(term.Pattern, PatternLength(term));
    text += "' ";
    if (term.CaseSensitive) text += "(CS) ";
    if (term.WholeWords) text += "(MWW) ";
    text += ConnectorWord(term.Join);
    text += "\r\n";
  }
  return text;
}

}  // namespace search
