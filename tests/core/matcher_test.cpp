/*
 * Checks the search for one pattern in a text, then the evaluation of whole queries against
 * message records. PatternSearcher is tried on tables of single rules, on an occurrence moved
 * through each place, and against ReferenceFoundIn, a slow version of the same rules. The
 * MatchRecord tests build message bytes with the fixtures, wrap them in a MessageStream and
 * compare the answer; in thread mode the position the stream is left at matters as much as the
 * answer, since the next record is read from there. The last test covers IsSubjectOnly, which
 * looks at the query alone.
 */
#include "search/matcher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "search/ansi_letters.h"
#include "search/matcher_testing.h"
#include "tests/core/test_support.h"
#include "tools/cabinet_writer.h"

namespace {

using search::Connector;
using search::FieldCode;
using search::MatchMode;
using search::PatternSearcher;
using search::QueryList;
using search::QueryTerm;
using testsupport::FiguresMessage;
using testsupport::kCaseSensitive;
using testsupport::kDoesNotContain;
using testsupport::kWholeWords;
using testsupport::Query;
using testsupport::Term;

// One search and its expected answer. Both strings are std::string so that they can hold zero
// bytes.
struct FindCase {
  std::string pattern;
  std::string text;
  bool caseSensitive;
  bool wholeWords;
  bool found;
};

class PatternFoundTest : public testing::TestWithParam<FindCase> {};

TEST_P(PatternFoundTest, AsTheMatcherTestsIt) {
  const FindCase& c = GetParam();
  EXPECT_EQ(PatternSearcher(c.pattern, c.caseSensitive).FoundIn(c.text, c.wholeWords), c.found);
}

// An occurrence is a whole word when neither neighbour is a letter; digits and underscores are not
// letters, so "cat5" and "cat_x" match. The neighbours count even if the pattern itself starts
// with a sign, which is why "-x" fails in "a-x". In "aaa aa" the occurrence at 0 is followed by a
// letter, and the search goes on to the one at 4. The literals are split after the hex escapes
// because the c and a of "cat" would be read as further hex digits.
INSTANTIATE_TEST_SUITE_P(
    WholeWords, PatternFoundTest,
    testing::Values(FindCase{"cat", "cat", true, true, true}, FindCase{"cat", "a cat.", true, true, true},
                    FindCase{"cat", "cat5", true, true, true}, FindCase{"cat", "cats cat", true, true, true},
                    FindCase{"cat", "cats", true, true, false}, FindCase{"cat", "concat", true, true, false},
                    FindCase{"cat", "wildcats", true, true, false}, FindCase{"cat", "cat_x", true, true, true},
                    FindCase{"cat",
                             "\xE9"
                             "cat",
                             true, true, false},                   // e acute is a letter
                    FindCase{"cat", "cat\xD7", true, true, true},  // the multiplication sign is not
                    FindCase{"cat",
                             "\x8A"
                             "cat",
                             true, true, false},  // S caron is a letter
                    FindCase{"cat",
                             "\x8B"
                             "cat",
                             true, true, true},  // a quotation mark is not
                    FindCase{"-x", "a-x", true, true, false}, FindCase{"-x", "a -x!", true, true, true},
                    FindCase{"-x", "-xy", true, true, false}, FindCase{"aa", "aaa aa", true, true, true},
                    FindCase{"aa", "aaa", true, true, false},
                    // Resuming after the whole occurrence: the one starting inside it is not seen.
                    FindCase{"aba", "ababa", true, true, false}, FindCase{"cat", "cats", true, false, true}));

// The pairs @ and `, and [ and {, differ only in bit 0x20, just as a letter's two cases do.
// Folding by that bit without first checking for a to z would make them equal.
INSTANTIATE_TEST_SUITE_P(CaseFolding, PatternFoundTest,
                         testing::Values(FindCase{"abc", "xxABCxx", false, false, true},
                                         FindCase{"ABC", "abc", false, false, true},
                                         FindCase{"abc", "ABC", true, false, false},
                                         FindCase{"abc", "abc", true, false, true},
                                         FindCase{"\xE9", "\xC9", false, false, false},  // accented letters do not fold
                                         FindCase{"\xC9", "\xC9", false, false, true},
                                         FindCase{"a@", "A`", false, false, false},  // only letters fold, not 0x40/0x60
                                         FindCase{"[", "{", false, false, false},
                                         FindCase{"Mixed Case", "a MIXED case text", false, true, true}));

// The text ends at its first zero byte, and that end is a word boundary: "cat" is a whole word
// before the zero, but nothing after it is seen. A pattern is cut the same way, so "at", a zero
// and "zz" finds "at" in "cat". The lengths are given because a std::string made from a bare
// literal would stop at the zero. An empty pattern with whole words needs a place with no letter
// on either side: "a b" has none, "a " has its end.
INSTANTIATE_TEST_SUITE_P(ZeroByte, PatternFoundTest,
                         testing::Values(FindCase{"after", std::string("before\0after", 12), true, false, false},
                                         FindCase{"before", std::string("before\0after", 12), true, false, true},
                                         FindCase{"x", std::string("\0x", 2), false, false, false},
                                         FindCase{"cat", std::string("a cat\0s", 7), false, true, true},
                                         FindCase{"cat", std::string("cats\0 cat", 9), false, true, false},
                                         FindCase{"cat", std::string("a\0cat", 5), false, true, false},
                                         FindCase{std::string("at\0zz", 5), "cat", false, false, true},
                                         FindCase{"ab", "", false, false, false}, FindCase{"", "", false, false, true},
                                         FindCase{"", "word", false, true, false},
                                         FindCase{"", "a b", false, true, false},
                                         FindCase{"", "a ", false, true, true}));

TEST(PatternSearcher, FindsTheOnlyOccurrenceAtEveryPlace) {
  // The occurrence falls on every place of the blocks searched at once and in the tail; the text around
  // it repeats the pattern's first bytes, so candidates that fail come before it.
  for (bool caseSensitive : {true, false}) {
    for (std::size_t length : {1u, 2u, 3u, 17u}) {
      // The last byte is the only one that differs from the filler, so a candidate is refused only
      // there.
      const std::string pattern = std::string(length - 1, 'q') + "Z";
      // Without case sensitivity each letter is placed in the opposite case to the pattern's, so
      // the occurrence is found only if both sides are folded.
      const std::string placed = caseSensitive ? pattern : std::string(length - 1, 'Q') + "z";
      PatternSearcher searcher(pattern, caseSensitive);
      for (std::size_t at = 0; at < 100; ++at) {
        std::string text(110, 'q');
        // Near the end the occurrence reaches past the 110 bytes and the text grows: 17 bytes
        // placed at 99 make it 116 long. The occurrence is then the very end of the text.
        text.replace(at, length, placed);
        EXPECT_EQ(searcher.Find(text, 0), at) << length << " " << at;
        // Starting one byte later must skip the occurrence, and nothing else may match.
        EXPECT_EQ(searcher.Find(text, at + 1), std::string_view::npos);
        // The text is cut one byte short of the occurrence's end, so a search that read past its
        // text would still report it.
        EXPECT_EQ(searcher.Find(text.substr(0, at + length - 1), 0), std::string_view::npos);
      }
    }
  }
}

TEST(PatternSearcher, FindsPastSixtyFiveThousandBytes) {
  std::string text(200000, 'x');
  // The blanks are part of the 8 replaced bytes, so the word itself starts at 150001. They also
  // separate it from the surrounding x letters, without which the whole-word search would fail.
  text.replace(150000, 8, " needle ");
  EXPECT_TRUE(PatternSearcher("NEEDLE", false).FoundIn(text, true));
  EXPECT_EQ(PatternSearcher("needle", true).Find(text, 0), 150001u);
}

// The searcher against the plainest reading of the rules: every place tried in turn, only a-z
// folded, the text ending at its first zero byte, whole words resumed after each occurrence.
bool ReferenceFoundIn(const std::string& pattern, std::string text, bool caseSensitive, bool wholeWords) {
  const auto upper = [caseSensitive](unsigned char c) { return !caseSensitive && c >= 'a' && c <= 'z' ? c - 32 : c; };
  const auto letter = [](unsigned char c) { return search::IsAnsiLetter(c); };
  // Without a zero byte find gives npos, and substr then keeps the whole text.
  text = text.substr(0, text.find('\0'));
  // The sum is compared with the text's size because the difference of the two unsigned sizes
  // would wrap round when the pattern is the longer one.
  for (std::size_t at = 0; at + pattern.size() <= text.size();) {
    bool equal = true;
    for (std::size_t i = 0; i < pattern.size() && equal; ++i)
      equal = upper(static_cast<unsigned char>(text[at + i])) == upper(static_cast<unsigned char>(pattern[i]));
    if (!equal) {
      ++at;
      continue;
    }
    if (!wholeWords) return true;
    // The start and the end of the text count as non-letters.
    const bool left = at == 0 || !letter(static_cast<unsigned char>(text[at - 1]));
    const std::size_t end = at + pattern.size();
    if (left && (end >= text.size() || !letter(static_cast<unsigned char>(text[end])))) return true;
    // An occurrence that is not a whole word is skipped in full. An empty pattern has end equal to
    // at, so without the extra 1 the loop would stay in place for ever.
    at = end + (pattern.empty() ? 1 : 0);
  }
  return false;
}

TEST(PatternSearcher, AgreesWithThePlainReadingForEveryByteValue) {
  // For every byte value: patterns that hold it among letters, blanks and its case partner, and
  // texts of the same bytes long enough to cross every block boundary of the wide search.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  // A xorshift generator from a fixed seed: each run draws the same cases, so a failure can be
  // repeated. The state must not be zero, which the shifts and XORs would keep at zero, and bound
  // must not be zero because of the remainder.
  const auto next = [&state](std::size_t bound) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<std::size_t>(state % bound);
  };
  int found = 0;
  int checked = 0;
  for (int value = 0; value < 256; ++value) {
    const char byte = static_cast<char>(value);
    // XOR with 0x20 gives the other case when the byte is a letter, and for other bytes a near
    // neighbour that must not be folded. The zero byte stands last so that drawing from size() - 1
    // entries leaves that entry out.
    const std::string alphabet = {byte, static_cast<char>(value ^ 0x20), 'a', 'A', ' ', 'q', '\xE9', '\0'};
    for (int round = 0; round < 12; ++round) {
      std::string pattern(1 + next(5), byte);
      for (char& c : pattern) c = next(3) == 0 ? byte : alphabet[next(alphabet.size() - 1)];
      std::string text(next(200), 'a');
      // Rounds 0 to 5 draw from the alphabet without its final zero; rounds 6 to 11 include it, so
      // that texts are also cut short.
      for (char& c : text) c = alphabet[next(round < 6 ? alphabet.size() - 1 : alphabet.size())];
      // Random texts would seldom hold a pattern of several bytes, so about half of those long
      // enough get it planted. The strict size comparison also keeps the bound of next above zero.
      if (next(2) == 0 && text.size() > pattern.size())
        text.replace(next(text.size() - pattern.size()), pattern.size(), pattern);
      for (bool caseSensitive : {true, false}) {
        const PatternSearcher searcher(pattern, caseSensitive);
        for (bool wholeWords : {false, true}) {
          // ReferenceFoundIn cuts only the text at a zero byte, so the pattern is cut here. The
          // searcher gets the uncut pattern and has to do this itself.
          const bool expected =
              ReferenceFoundIn(pattern.substr(0, pattern.find('\0')), text, caseSensitive, wholeWords);
          ASSERT_EQ(searcher.FoundIn(text, wholeWords), expected)
              << "byte " << value << " pattern " << testing::PrintToString(pattern) << " text "
              << testing::PrintToString(text) << " case " << caseSensitive << " whole " << wholeWords;
          found += expected;
          ++checked;
        }
      }
    }
  }
  // Both answers come up often, so neither side of the comparison went untested.
  EXPECT_GT(found, checked / 5);
  // There are 256 * 12 * 2 * 2 = 12288 comparisons, so the number found must lie above 2457 and
  // below 9830.
  EXPECT_LT(found, checked * 4 / 5);
}

// Each call reads through a new stream, so no answer depends on where an earlier query left off.
bool MatchFile(const QueryList& query, const std::string& bytes) {
  cabinet::MessageStream stream(bytes.data(), bytes.size());
  return search::MatchRecord(query, stream, MatchMode::WholeFile);
}

TEST(MatchRecord, EachFieldOfATypeOneFile) {
  const std::string bytes = fixtures::MessageFileBytes(FiguresMessage(1));
  const struct {
    FieldCode field;
    const char* present;
  } fields[] = {{FieldCode::MessageText, "line one"}, {FieldCode::Subject, "quarterly"},
                {FieldCode::AuthorName, "bo r"},      {FieldCode::AuthorAddress, "@host"},
                {FieldCode::RecipientName, "lee"},    {FieldCode::RecipientAddress, "ann@"}};
  // Each field is asked four ways: a text it holds and one it lacks, plain and negated. The
  // negated answers must be the exact opposites.
  for (const auto& f : fields) {
    SCOPED_TRACE(f.present);
    EXPECT_TRUE(MatchFile(Query({Term(f.field, f.present)}), bytes));
    EXPECT_FALSE(MatchFile(Query({Term(f.field, f.present, kDoesNotContain)}), bytes));
    EXPECT_FALSE(MatchFile(Query({Term(f.field, "absent")}), bytes));
    EXPECT_TRUE(MatchFile(Query({Term(f.field, "absent", kDoesNotContain)}), bytes));
  }
}

// A field that is missing or empty is searched as if it held a fixed text with "Error" in it. An
// ordinary term is therefore not found there and its negation is satisfied, but a search for
// "error" does match. The text is subject to the usual rules: its case counts when asked for, and
// the \xAC before the E is no letter, so "Error" is a whole word.
TEST(MatchRecord, SentinelStandsForFieldsTheRecordLacks) {
  const std::string type4 = fixtures::MessageFileBytes(FiguresMessage(4));
  EXPECT_FALSE(MatchFile(Query({Term(FieldCode::MessageText, "x")}), type4));
  EXPECT_TRUE(MatchFile(Query({Term(FieldCode::MessageText, "x", kDoesNotContain)}), type4));
  EXPECT_TRUE(MatchFile(Query({Term(FieldCode::MessageText, "error")}), type4));
  EXPECT_FALSE(MatchFile(Query({Term(FieldCode::MessageText, "error", kCaseSensitive)}), type4));
  EXPECT_TRUE(MatchFile(Query({Term(FieldCode::MessageText, "Error", kCaseSensitive)}), type4));
  EXPECT_TRUE(MatchFile(Query({Term(FieldCode::AuthorName,
                                    "\xAC\xAC"
                                    "E")}),
                        type4));
  EXPECT_TRUE(MatchFile(Query({Term(FieldCode::AuthorName, "error", kWholeWords)}), type4));
  EXPECT_TRUE(MatchFile(Query({Term(FieldCode::Subject, "figures")}), type4));
  // Code 7 is made by a cast and is answered from the same replacement text, even in a message
  // that has its fields.
  EXPECT_TRUE(
      MatchFile(Query({Term(static_cast<FieldCode>(7), "rror")}), fixtures::MessageFileBytes(FiguresMessage(1))));
  EXPECT_TRUE(
      MatchFile(Query({Term(FieldCode::RecipientName, "error")}), fixtures::MessageFileBytes(FiguresMessage(5))));

  fixtures::Message empty = FiguresMessage(1);
  // The record type has a text here, but it is empty, and that is treated like a missing one.
  empty.text.clear();
  EXPECT_TRUE(MatchFile(Query({Term(FieldCode::MessageText, "ERROR")}), fixtures::MessageFileBytes(empty)));
}

TEST(MatchRecord, ConnectorsReplaceTheResult) {
  const std::string bytes = fixtures::MessageFileBytes(FiguresMessage(1));
  const QueryTerm yes = Term(FieldCode::Subject, "quarterly");
  const QueryTerm no = Term(FieldCode::Subject, "monthly");
  // The same on a shorter field (the author's name), so that each order of long and short field
  // is met: the matcher may search the term over the shorter field first.
  const QueryTerm yesShort = Term(FieldCode::AuthorName, "ray");
  const QueryTerm noShort = Term(FieldCode::AuthorName, "kay");
  // The connector is stored on the left term and says how the term after it is joined.
  auto joined = [](QueryTerm term, Connector join) {
    term.Join = join;
    return term;
  };
  // Not means the first and not the second, so true with false gives true. After End the second
  // term's answer simply replaces the first: false, then true, gives true.
  const struct {
    Connector join;
    bool first, second, result;
  } cases[] = {
      {Connector::And, true, true, true},   {Connector::And, true, false, false}, {Connector::And, false, true, false},
      {Connector::Or, false, false, false}, {Connector::Or, false, true, true},   {Connector::Or, true, false, true},
      {Connector::Not, true, false, true},  {Connector::Not, true, true, false},  {Connector::Not, false, false, false},
      {Connector::End, false, true, true},
  };
  for (const auto& c : cases) {
    // Round 0 tests the subject with both terms, round 1 moves the first term to the author's
    // name, and round 2 the second. The result may not depend on which field is searched first.
    for (int fields = 0; fields < 3; ++fields) {
      const QueryTerm first = fields == 1 ? (c.first ? yesShort : noShort) : (c.first ? yes : no);
      const QueryTerm second = fields == 2 ? (c.second ? yesShort : noShort) : (c.second ? yes : no);
      EXPECT_EQ(MatchFile(Query({joined(first, c.join), second}), bytes), c.result)
          << static_cast<int>(c.join) << " " << c.first << " " << c.second << " fields " << fields;
    }
  }
  // A connector on the last term joins a missing term, which is not satisfied.
  EXPECT_FALSE(MatchFile(Query({joined(yes, Connector::And)}), bytes));
  // The missing term counts as not satisfied, so And fails above while Not succeeds here.
  EXPECT_TRUE(MatchFile(Query({joined(yes, Connector::Not)}), bytes));
  // Slot 1 outside the count is not evaluated.
  QueryList single = Query({yes, no});
  single.Count = 1;
  EXPECT_TRUE(MatchFile(single, bytes));
}

TEST(MatchRecord, ZeroByteCutsTheTextAndLongTextsAreReadWhole) {
  fixtures::Message message = FiguresMessage(5);
  // The length is 7 + 1 + 6 = 14; without it the string would end at the zero and "hidden" would
  // never be in the record.
  message.text = std::string("visible\0hidden", 14);
  EXPECT_TRUE(MatchFile(Query({Term(FieldCode::MessageText, "visible")}), fixtures::MessageFileBytes(message)));
  EXPECT_FALSE(MatchFile(Query({Term(FieldCode::MessageText, "hidden")}), fixtures::MessageFileBytes(message)));

  for (int type : {1, 5, 6}) {
    fixtures::Message longText = FiguresMessage(type);
    // The word stands at the very end of the text, past 100000 bytes, so a reader that stops early
    // misses it. The end of the text is also its right-hand word boundary.
    longText.text = std::string(100000, '.') + " tail word";
    EXPECT_TRUE(
        MatchFile(Query({Term(FieldCode::MessageText, "WORD", kWholeWords)}), fixtures::MessageFileBytes(longText)))
        << type;
  }
}

// Builds a thread whose subject and author differ from its three messages. Each message has values
// of its own, so a query can single one out: the second is bob, with address "rcpt1", as that
// number counts from 0, and text "message body 2", as that one counts from 1.
std::string ThreadBytes() {
  fixtures::Message thread;
  thread.subject = "Thread topic";
  thread.authorName = "Section";
  std::vector<fixtures::ThreadMessage> messages(3);
  const char* authors[] = {"alice", "bob", "carol"};
  for (int i = 0; i < 3; ++i) {
    messages[i].authorName = authors[i];
    messages[i].authorAddress = std::string(authors[i]) + "@host";
    messages[i].recipientName = "to " + std::string(authors[i]);
    messages[i].recipientAddress = "rcpt" + std::to_string(i);
    messages[i].text = "message body " + std::to_string(i + 1);
  }
  return fixtures::ThreadFileBytes(thread, messages);
}

TEST(MatchRecord, ThreadMessageModeLeavesTheStreamAtTheNextRecord) {
  const std::string bytes = ThreadBytes();
  // Each query is true for the second message only, by way of different fields. The first also
  // shows that a message in the thread is matched against the thread's subject. The last can be
  // decided by its first term, and the stream must still be moved past the rest of the record.
  const QueryList queries[] = {
      Query({Term(FieldCode::Subject, "topic", 0, Connector::And), Term(FieldCode::AuthorName, "bob")}),
      Query({Term(FieldCode::MessageText, "body 2")}),
      Query({Term(FieldCode::RecipientAddress, "rcpt1")}),
      Query({Term(FieldCode::AuthorAddress, "bob@", 0, Connector::Or), Term(FieldCode::RecipientName, "to bob")}),
  };
  for (const QueryList& query : queries) {
    cabinet::MessageStream stream(bytes.data(), bytes.size());
    std::size_t at = cabinet::FirstThreadRecord(stream);
    std::vector<bool> answers;
    while (at < bytes.size()) {
      stream.Seek(at);
      answers.push_back(search::MatchRecord(query, stream, MatchMode::ThreadMessage));
      // The expected position is worked out on a second stream, because locating a record on the
      // tested one could move it and hide a wrong position.
      cabinet::MessageStream probe(bytes.data(), bytes.size());
      EXPECT_EQ(stream.Position(), cabinet::LocateThreadRecord(probe, at).next);
      // The next round starts from where the match left the stream, and the loop ends when that is
      // the end of the bytes.
      at = stream.Position();
    }
    // Comparing the whole vector also checks that exactly three records were visited.
    EXPECT_EQ(answers, (std::vector<bool>{false, true, false}));
  }
}

TEST(MatchRecord, ThreadFileTakenWholeTestsItsSubject) {
  const std::string bytes = ThreadBytes();
  EXPECT_TRUE(MatchFile(Query({Term(FieldCode::Subject, "TOPIC")}), bytes));
  // "Section" is the thread's author, so finding it would mean that the wrong field was read as
  // the subject.
  EXPECT_FALSE(MatchFile(Query({Term(FieldCode::Subject, "section")}), bytes));
}

TEST(IsSubjectOnly, EveryTermMustTestTheSubject) {
  EXPECT_TRUE(search::IsSubjectOnly(Query({Term(FieldCode::Subject, "a")})));
  EXPECT_TRUE(
      search::IsSubjectOnly(Query({Term(FieldCode::Subject, "a", 0, Connector::Or), Term(FieldCode::Subject, "b")})));
  EXPECT_FALSE(search::IsSubjectOnly(
      Query({Term(FieldCode::Subject, "a", 0, Connector::Or), Term(FieldCode::AuthorName, "b")})));
  for (FieldCode field : {FieldCode::MessageText, FieldCode::AuthorName, FieldCode::AuthorAddress,
                          FieldCode::RecipientName, FieldCode::RecipientAddress}) {
    EXPECT_FALSE(search::IsSubjectOnly(Query({Term(field, "a")})));
  }
  QueryList outside = Query({Term(FieldCode::Subject, "a"), Term(FieldCode::MessageText, "b")});
  // The second term stays in its slot but lies outside Count, so its field must not affect the
  // answer.
  outside.Count = 1;
  EXPECT_TRUE(search::IsSubjectOnly(outside));
}

}  // namespace
