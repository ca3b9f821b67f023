/*
 * Pins down how a two-slot query behaves as plain data and how it is written out as text. The
 * first tests set QueryList and QueryTerm fields directly and check what IsEmpty, Clear and
 * SetPattern look at, change or leave alone. The table-driven suite then hands whole queries to
 * ShowQuery and compares the exact text, trailing spaces and CR LF included.
 */
#include "search/query.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/core/test_support.h"

namespace {

using search::Connector;
using search::FieldCode;
using search::QueryList;
using search::QueryTerm;
using testsupport::kCaseSensitive;
using testsupport::kDoesNotContain;
using testsupport::kWholeWords;
using testsupport::Query;
using testsupport::Term;

TEST(QueryList, NewQueryIsEmptyAndShowsNothing) {
  QueryList query;
  EXPECT_TRUE(search::IsEmpty(query));
  EXPECT_EQ(query.Terms[0].Field, FieldCode::None);
  EXPECT_EQ(query.Terms[1].Field, FieldCode::None);
  EXPECT_EQ(query.Count, 0);
  EXPECT_EQ(search::ShowQuery(query), "");
}

TEST(QueryList, EmptinessIsDecidedBySlotZeroAlone) {
  QueryList query;
  // Count and slot 0 are set against each other on purpose: a count of 2 over an unused slot 0 is
  // still empty, and a count of 0 over a filled one is not.
  query.Count = 2;
  query.Terms[1] = Term(FieldCode::Subject, "x");
  EXPECT_TRUE(search::IsEmpty(query));
  query.Terms[0] = Term(FieldCode::Subject, "x");
  query.Count = 0;
  EXPECT_FALSE(search::IsEmpty(query));
}

TEST(QueryList, ClearEmptiesBothSlotsAndKeepsTheRest) {
  QueryList query;
  query.Terms[0] = Term(FieldCode::MessageText, "alpha", kDoesNotContain | kCaseSensitive | kWholeWords, Connector::Or);
  query.Terms[1] = Term(FieldCode::AuthorName, "beta");
  query.Count = 2;
  search::Clear(query);
  EXPECT_TRUE(search::IsEmpty(query));
  EXPECT_EQ(query.Terms[1].Field, FieldCode::None);
  // Only the Field values are emptied. Count, pattern and connector survive, so a cleared slot
  // still holds old text and has to be judged by its Field.
  EXPECT_EQ(query.Count, 2);
  EXPECT_STREQ(query.Terms[0].Pattern, "alpha");
  EXPECT_EQ(query.Terms[0].Join, Connector::Or);
  EXPECT_EQ(query.Terms[0].Contains, 0);
}

TEST(QueryList, SetPatternKeepsWhatTheSlotHolds) {
  QueryTerm term;
  search::SetPattern(term, std::string(400, 'p'));
  // The 400 characters are cut to 149, and strlen can only agree if a zero byte follows the cut
  // text.
  EXPECT_EQ(std::strlen(term.Pattern), 149u);
  EXPECT_EQ(search::PatternLength(term), 149u);
}

// The name becomes part of the test's name, so GoogleTest needs it unique and made of letters,
// digits and underscores.
struct ShowCase {
  const char* name;
  QueryList query;
  const char* text;
};

class ShowQueryTest : public testing::TestWithParam<ShowCase> {};

TEST_P(ShowQueryTest, Lines) { EXPECT_EQ(search::ShowQuery(GetParam().query), GetParam().text); }

// The connector closes its term's line. In or_and_not_words the last term carries NOT and no END
// line follows it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShowQueryTest,
    testing::Values(
        ShowCase{"one_term", Query({Term(FieldCode::Subject, "cat")}, 1), "Subject Contains 'cat' \r\n** END **\r\n"},
        ShowCase{"both_marks_in_order", Query({Term(FieldCode::MessageText, "x", kCaseSensitive | kWholeWords)}, 1),
                 "Message Text Contains 'x' (CS) (MWW) \r\n** END **\r\n"},
        ShowCase{"does_not_contain_whole_words",
                 Query({Term(FieldCode::RecipientAddress, "a@b", kDoesNotContain | kWholeWords)}, 1),
                 "Recipient Address Does NOT Contain 'a@b' (MWW) \r\n** END **\r\n"},
        ShowCase{"two_terms_and",
                 Query({Term(FieldCode::AuthorName, "Ann", kCaseSensitive, Connector::And),
                        Term(FieldCode::AuthorAddress, "ann@x", kDoesNotContain)},
                       2),
                 "Author Name Contains 'Ann' (CS) AND \r\n"
                 "Author Address Does NOT Contain 'ann@x' \r\n** END **\r\n"},
        ShowCase{"or_and_not_words",
                 Query({Term(FieldCode::RecipientName, "r", 0, Connector::Or),
                        Term(FieldCode::Subject, "s", 0, Connector::Not)},
                       2),
                 "Recipient Name Contains 'r' OR \r\nSubject Contains 's' NOT \r\n"},
        ShowCase{"apostrophe_unescaped", Query({Term(FieldCode::Subject, "it's")}, 1),
                 "Subject Contains 'it's' \r\n** END **\r\n"},
        ShowCase{"old_second_slot_outside_the_count",
                 Query({Term(FieldCode::Subject, "new"), Term(FieldCode::AuthorName, "old")}, 1),
                 "Subject Contains 'new' \r\n** END **\r\n"}),
    [](const testing::TestParamInfo<ShowCase>& info) { return info.param.name; });

}  // namespace
