// The Query Helper: its defaults and stored criterion, one and two criteria through And, Or and
// Not, Cancel and the other closes in either helper, the nesting limit, the input check and the
// display text it leads to.
#include <windows.h>

#include <gtest/gtest.h>

#include "search_fixture.h"
#include "searchwin/QuarrixFileSearch.h"
#include "winbase/resource.h"

namespace {

// One criterion as the helper's controls hold it. The stored term counts fields from 1, so list
// position 1 (Subject) becomes code 2. The pattern is only pointed to, so its text must live as
// long as the criterion is used.
struct Criterion {
  int field;  // list position
  bool contains;
  const char* pattern;
  bool caseSensitive;
  bool wholeWords;
};

void Enter(HWND helper, const Criterion& c) {
  SendDlgItemMessageA(helper, IDC_QUERY_FIELD, CB_SETCURSEL, c.field, 0);
  SendDlgItemMessageA(helper, c.contains ? IDC_QUERY_CONTAINS : IDC_QUERY_NOT_CONTAINS, BM_CLICK, 0, 0);
  SetDlgItemTextA(helper, IDC_QUERY_PATTERN, c.pattern);
  CheckDlgButton(helper, IDC_QUERY_CASE_SENSITIVE, c.caseSensitive ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(helper, IDC_QUERY_WHOLE_WORDS, c.wholeWords ? BST_CHECKED : BST_UNCHECKED);
}

Criterion Shown(HWND helper) {
  // Static, because the returned criterion points into this string after the function has ended.
  // The next call overwrites it, so a result is good until then and two results cannot be compared
  // with each other.
  static std::string pattern;
  pattern = ControlText(helper, IDC_QUERY_PATTERN);
  return {static_cast<int>(SendDlgItemMessageA(helper, IDC_QUERY_FIELD, CB_GETCURSEL, 0, 0)),
          IsDlgButtonChecked(helper, IDC_QUERY_CONTAINS) == BST_CHECKED, pattern.c_str(),
          IsDlgButtonChecked(helper, IDC_QUERY_CASE_SENSITIVE) == BST_CHECKED,
          IsDlgButtonChecked(helper, IDC_QUERY_WHOLE_WORDS) == BST_CHECKED};
}

void ExpectShown(HWND helper, const Criterion& expected) {
  const Criterion shown = Shown(helper);
  EXPECT_EQ(shown.field, expected.field);
  EXPECT_EQ(shown.contains, expected.contains);
  // Shown reads the Contains button alone, so its partner is checked here. Without this line, both
  // buttons on would pass for true and both off for false.
  EXPECT_EQ(IsDlgButtonChecked(helper, IDC_QUERY_NOT_CONTAINS) == BST_CHECKED, !expected.contains);
  EXPECT_STREQ(shown.pattern, expected.pattern);
  EXPECT_EQ(shown.caseSensitive, expected.caseSensitive);
  EXPECT_EQ(shown.wholeWords, expected.wholeWords);
}

// Compares a term as stored in the window's query. The field is the stored code, one above the
// list position, and the flags are whole numbers, 0 or 1, so a different non-zero value would
// fail.
void ExpectTerm(const search::QueryTerm& term, int field, int contains, const char* pattern, int caseSensitive,
                int wholeWords, search::Connector join) {
  EXPECT_EQ(static_cast<int>(term.Field), field);
  EXPECT_EQ(term.Contains, contains);
  EXPECT_STREQ(term.Pattern, pattern);
  EXPECT_EQ(term.CaseSensitive, caseSensitive);
  EXPECT_EQ(term.WholeWords, wholeWords);
  EXPECT_EQ(term.Join, join);
}

class QueryHelper : public SearchWindowTest {
 protected:
  void SetUp() override {
    SearchWindowTest::SetUp();
    WriteCabinet({{"NEWS", "News"}});
  }
  std::string Display(QuarrixFileSearch& dialog) { return ControlText(dialog.GetHandle(), IDC_SEARCH_QUERY_DISPLAY); }
};

TEST_F(QueryHelper, ANewWindowsHelperShowsTheDefaultsCentredOverTheWindow) {
  QuarrixFileSearch& dialog = OpenSearchWindow();
  // The driver must be set before the button is clicked, because the click opens the helper and
  // the driver works on it while it is open.
  seam_.OnModal(IDD_QUERY_HELPER, [&](HWND helper) {
    EXPECT_EQ(WindowText(helper), "Query Helper");
    const char* names[] = {"Message Text",   "Subject",        "Author Name",
                           "Author Address", "Recipient Name", "Recipient Address"};
    ASSERT_EQ(SendDlgItemMessageA(helper, IDC_QUERY_FIELD, CB_GETCOUNT, 0, 0), 6);
    for (int i = 0; i < 6; ++i) {
      // CB_GETLBTEXT takes no buffer size, so the array must hold the longest entry: "Recipient
      // Address" needs 17 characters and the zero.
      char text[64] = "";
      SendDlgItemMessageA(helper, IDC_QUERY_FIELD, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      EXPECT_STREQ(text, names[i]);
    }
    ExpectShown(helper, {0, true, "", false, false});
    RECT own, parent = dialog.GetWindowRect();
    GetWindowRect(helper, &own);
    // Each half is rounded on its own, as whole numbers. With the parent from 100 to 500 and a
    // helper 201 wide this gives 100 + 200 - 100 = 200, while halving the difference of the widths
    // would give 199.
    EXPECT_EQ(own.left, parent.left + (parent.right - parent.left) / 2 - (own.right - own.left) / 2);
    EXPECT_EQ(own.top, parent.top + (parent.bottom - parent.top) / 2 - (own.bottom - own.top) / 2);
    // The count already includes the term being edited, and Cancel has to give it back: 1 here, 0
    // once the click on Set Query returns.
    EXPECT_EQ(dialog.Query.Count, 1) << "the slot is claimed";
    Click(helper, IDCANCEL);
  });
  Click(dialog.GetHandle(), IDC_SEARCH_SET_QUERY);
  EXPECT_EQ(seam_.modals, std::vector<int>{IDD_QUERY_HELPER});
  EXPECT_EQ(dialog.Query.Count, 0);
  EXPECT_EQ(Display(dialog), "");
}

TEST_F(QueryHelper, OkStoresOneCriterionAndTheDisplayShowsIt) {
  QuarrixFileSearch& dialog = OpenSearchWindow();
  seam_.OnModal(IDD_QUERY_HELPER, [&](HWND helper) {
    Enter(helper, {1, false, "it's", true, false});
    Click(helper, IDOK);
  });
  Click(dialog.GetHandle(), IDC_SEARCH_SET_QUERY);
  EXPECT_EQ(dialog.Query.Count, 1);
  ExpectTerm(dialog.Query.Terms[0], 2, 0, "it's", 1, 0, search::Connector::End);
  EXPECT_EQ(Display(dialog), "Subject Does NOT Contain 'it's' (CS) \r\n** END **\r\n");
  EXPECT_EQ(SendDlgItemMessageA(dialog.GetHandle(), IDC_SEARCH_QUERY_DISPLAY, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_TRUE(seam_.boxes.empty());
}

TEST_F(QueryHelper, AndOrNotChainASecondCriterionOverTheFirst) {
  const struct {
    int button;
    search::Connector join;
    const char* word;
  } cases[] = {{IDC_QUERY_AND, search::Connector::And, "AND "},
               {IDC_QUERY_OR, search::Connector::Or, "OR "},
               {IDC_QUERY_NOT, search::Connector::Not, "NOT "}};
  for (const auto& c : cases) {
    QuarrixFileSearch& dialog = OpenSearchWindow();
    // Steps gives the first helper to the first function and the helper opened from it to the
    // second. The second runs inside the first one's Click, which returns only when the nested
    // helper has closed.
    seam_.OnModal(IDD_QUERY_HELPER, Steps({
                                        [&](HWND first) {
                                          Enter(first, {0, true, "cabin", false, true});
                                          Click(first, c.button);
                                        },
                                        [&](HWND second) {
                                          EXPECT_EQ(dialog.Query.Count, 2);
                                          ExpectShown(second, {0, true, "", false, false});
                                          RECT inner, outer;
                                          GetWindowRect(second, &inner);
                                          GetWindowRect(GetWindow(second, GW_OWNER), &outer);
                                          EXPECT_TRUE(EqualRect(&inner, &outer)) << "exactly over the first";
                                          EXPECT_FALSE(IsWindowEnabled(GetWindow(second, GW_OWNER)));
                                          Enter(second, {2, false, "Ruth", false, false});
                                          // This OK ends both helpers: the first step does nothing
                                          // more after its Click, yet the click on Set Query
                                          // returns.
                                          Click(second, IDOK);
                                        },
                                    }));
    Click(dialog.GetHandle(), IDC_SEARCH_SET_QUERY);
    EXPECT_EQ(dialog.Query.Count, 2) << c.word;
    // The connector is kept in the term before it, and the last term carries End. That is why the
    // display has "AND " at the end of the first line and not at the start of the second.
    ExpectTerm(dialog.Query.Terms[0], 1, 1, "cabin", 0, 1, c.join);
    ExpectTerm(dialog.Query.Terms[1], 3, 0, "Ruth", 0, 0, search::Connector::End);
    EXPECT_EQ(Display(dialog), std::string("Message Text Contains 'cabin' (MWW) ") + c.word +
                                   "\r\nAuthor Name Does NOT Contain 'Ruth' \r\n** END **\r\n");
  }
  EXPECT_TRUE(seam_.boxes.empty());
}

TEST_F(QueryHelper, ClosingTheSecondHelperReturnsToTheFirstUnchanged) {
  const struct {
    const char* how;
    std::function<void(HWND)> close;
  } closes[] = {
      {"Cancel", [](HWND h) { Click(h, IDCANCEL); }},
      {"system menu Close", [](HWND h) { SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0); }},
      // Seen by the modal loop once the driver returns.
      {"Escape", [](HWND h) { PostMessageA(GetDlgItem(h, IDC_QUERY_PATTERN), WM_KEYDOWN, VK_ESCAPE, 0); }},
  };
  for (const auto& close : closes) {
    QuarrixFileSearch& dialog = OpenSearchWindow();
    seam_.OnModal(IDD_QUERY_HELPER, Steps({
                                        [&](HWND first) {
                                          Enter(first, {3, true, "Dora", true, true});
                                          Click(first, IDC_QUERY_OR);
                                          // The nested helper has closed by now and its claimed
                                          // slot is free again, so the count has dropped from 2 to
                                          // 1.
                                          EXPECT_EQ(dialog.Query.Count, 1) << close.how;
                                          ExpectShown(first, {3, true, "Dora", true, true});
                                          Click(first, IDOK);
                                        },
                                        [&](HWND second) { close.close(second); },
                                    }));
    Click(dialog.GetHandle(), IDC_SEARCH_SET_QUERY);
    EXPECT_EQ(dialog.Query.Count, 1) << close.how;
    // Or was pressed before the second helper was given up, so the join has to be End again once
    // OK stores this term alone.
    ExpectTerm(dialog.Query.Terms[0], 4, 1, "Dora", 1, 1, search::Connector::End);
    EXPECT_EQ(Display(dialog), "Author Address Contains 'Dora' (CS) (MWW) \r\n** END **\r\n");
  }
}

TEST_F(QueryHelper, CancellingTheFirstHelperKeepsTheWindowsQuery) {
  QuarrixFileSearch& dialog = OpenSearchWindow();
  // The three steps serve two clicks on Set Query: the first click uses up the first two, and the
  // second click reaches the third.
  seam_.OnModal(IDD_QUERY_HELPER, Steps({
                                      [&](HWND first) {
                                        Enter(first, {0, true, "alpha", false, false});
                                        Click(first, IDC_QUERY_AND);
                                      },
                                      [&](HWND second) {
                                        Enter(second, {1, true, "beta", false, false});
                                        Click(second, IDOK);
                                      },
                                      // Set Query again: slot 0 as stored, then Cancel.
                                      [&](HWND again) {
                                        ExpectShown(again, {0, true, "alpha", false, false});
                                        // Every control gets a new value, so a helper that wrote
                                        // to the query before OK would change Terms[0] and show up
                                        // below.
                                        Enter(again, {5, false, "changed", true, true});
                                        SendMessageA(again, WM_SYSCOMMAND, SC_CLOSE, 0);
                                      },
                                  }));
  Click(dialog.GetHandle(), IDC_SEARCH_SET_QUERY);
  const std::string display = Display(dialog);
  Click(dialog.GetHandle(), IDC_SEARCH_SET_QUERY);
  // Here Cancel must not lower the count as it does for an empty query, where it goes from 1 back
  // to 0: both stored terms stay, joined by And.
  EXPECT_EQ(dialog.Query.Count, 2);
  ExpectTerm(dialog.Query.Terms[0], 1, 1, "alpha", 0, 0, search::Connector::And);
  ExpectTerm(dialog.Query.Terms[1], 2, 1, "beta", 0, 0, search::Connector::End);
  EXPECT_EQ(Display(dialog), display);
}

TEST_F(QueryHelper, OnlyTwoHelpersNest) {
  QuarrixFileSearch& dialog = OpenSearchWindow();
  seam_.OnModal(IDD_QUERY_HELPER, Steps({
                                      [&](HWND first) {
                                        Enter(first, {0, true, "alpha", false, false});
                                        Click(first, IDC_QUERY_NOT);
                                      },
                                      [&](HWND second) {
                                        Enter(second, {1, true, "beta", false, false});
                                        // Each press brings one error box and leaves this helper
                                        // open with its input, so the three presses give the three
                                        // boxes checked below and the OK still works.
                                        for (int button : {IDC_QUERY_AND, IDC_QUERY_OR, IDC_QUERY_NOT})
                                          Click(second, button);
                                        EXPECT_EQ(seam_.modals.size(), 2u) << "no third helper";
                                        Click(second, IDOK);
                                      },
                                  }));
  Click(dialog.GetHandle(), IDC_SEARCH_SET_QUERY);
  ASSERT_EQ(seam_.boxes.size(), 3u);
  for (const auto& box : seam_.boxes) {
    EXPECT_EQ(box.text, "You may only nest 2 Query Helpers in sequence.");
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
  }
  EXPECT_EQ(dialog.Query.Count, 2);
  EXPECT_EQ(dialog.Query.Terms[0].Join, search::Connector::Not);
  EXPECT_EQ(dialog.Query.Terms[1].Join, search::Connector::End);
}

TEST_F(QueryHelper, TheInputCheckNamesTheMistakeAndFocusesItsControl) {
  // Where noField is false the driver enters nothing: the default field is selected and the
  // pattern is empty, so the missing string is the only mistake.
  const struct {
    int button;
    bool noField;
    const char* text;
    int focus;
  } cases[] = {
      {IDOK, false, "You must type in a string to search for.", IDC_QUERY_PATTERN},
      {IDC_QUERY_AND, false, "You must type in a string to search for.", IDC_QUERY_PATTERN},
      {IDC_QUERY_OR, false, "You must type in a string to search for.", IDC_QUERY_PATTERN},
      {IDC_QUERY_NOT, false, "You must type in a string to search for.", IDC_QUERY_PATTERN},
      {IDOK, true, "You must select a field to search.", IDC_QUERY_FIELD},
      {IDC_QUERY_AND, true, "You must select a field to search.", IDC_QUERY_FIELD},
  };
  for (const auto& c : cases) {
    QuarrixFileSearch& dialog = OpenSearchWindow();
    // Both lists keep growing from case to case, and the checks below count exactly one entry for
    // each.
    seam_.boxes.clear();
    seam_.modals.clear();
    seam_.OnModal(IDD_QUERY_HELPER, [&](HWND helper) {
      // The focus starts on a control that no case expects, so it must have been moved by the
      // input check.
      SetFocus(GetDlgItem(helper, IDC_QUERY_CASE_SENSITIVE));
      if (c.noField) {
        // A position of -1 removes the selection, and the typed text leaves the missing field as
        // the only mistake.
        SendDlgItemMessageA(helper, IDC_QUERY_FIELD, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetDlgItemTextA(helper, IDC_QUERY_PATTERN, "typed");
      }
      Click(helper, c.button);
      HWND focus = GetFocus();
      EXPECT_TRUE(focus == GetDlgItem(helper, c.focus) || GetParent(focus) == GetDlgItem(helper, c.focus)) << c.text;
      Click(helper, IDCANCEL);
    });
    Click(dialog.GetHandle(), IDC_SEARCH_SET_QUERY);
    EXPECT_EQ(seam_.modals.size(), 1u) << "nothing nested opened";
    ASSERT_EQ(seam_.boxes.size(), 1u);
    EXPECT_EQ(seam_.boxes[0].text, c.text);
    EXPECT_EQ(seam_.boxes[0].caption, "Error");
    EXPECT_EQ(seam_.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_EQ(dialog.Query.Count, 0);
    EXPECT_EQ(dialog.Query.Terms[0].Field, search::FieldCode::None);
  }
}

TEST_F(QueryHelper, APatternIsStoredCutTo148Characters) {
  QuarrixFileSearch& dialog = OpenSearchWindow();
  const std::string typed(200, 'x');
  seam_.OnModal(IDD_QUERY_HELPER, [&](HWND helper) {
    SetDlgItemTextA(helper, IDC_QUERY_PATTERN, typed.c_str());
    // If the edit itself stopped at 148 characters, the result would be right without any cut on
    // storing, so this makes sure that more was there.
    ASSERT_GT(ControlText(helper, IDC_QUERY_PATTERN).size(), 148u) << "the edit holds more";
    Click(helper, IDOK);
  });
  Click(dialog.GetHandle(), IDC_SEARCH_SET_QUERY);
  // The string is built up to the zero, so this also checks that the terminator comes right after
  // the 148 characters kept.
  EXPECT_EQ(std::string(dialog.Query.Terms[0].Pattern), typed.substr(0, 148));
}

}  // namespace
