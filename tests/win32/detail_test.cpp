// The Message Detail dialog on real message files: what it shows, its steps through a thread
// file, its refusals, the date order, its place over the parent and unreadable messages.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "detail_test_support.h"
#include "settings_file_support.h"
#include "winbase/TBitmapCtrl.h"

namespace detail_test {
namespace {

// The baseline message that several tests start from and then vary; they compare against these
// exact strings, so changing a value here changes expectations elsewhere. Sent and received dates
// differ, and no day equals its month, so a wrong date or a swapped day and month shows up.
fixtures::Message SingleMessage() {
  fixtures::Message message;
  message.recordType = 1;
  message.subject = "Quarterly figures";
  message.authorName = "Ann Author";
  message.authorAddress = "ann@example.org";
  message.recipientName = "Bob Reader";
  message.recipientAddress = "bob@example.org";
  message.sent = {4, 3, 1994};
  message.received = {5, 3, 1994};
  // Mixes a bare line feed with a CR LF and holds three uses of "@": a code followed by a run of
  // b's, a lone "@" before a space, and a doubled "@@" followed by a b that belongs to the text.
  message.text = "Hello @bbbWorld\nsecond@ line\r\nmail@@bbox";
  return message;
}

// The number n goes into author, reader, day and text alike, so a view mixing fields of two
// messages cannot match. It also serves as the day of June, so it must stay a valid day. Addresses
// are left unset, which keeps author and reader to one line.
fixtures::ThreadMessage ThreadMessageNumber(int n) {
  fixtures::ThreadMessage message;
  message.authorName = "Author " + std::to_string(n);
  message.recipientName = "Reader " + std::to_string(n);
  message.received = {n, 6, 1995};
  message.text = "Text of message " + std::to_string(n);
  return message;
}

// The thread's own author string names all three authors, so it cannot be mistaken for the "Author
// n" of a single message.
std::string ThreadFile() {
  fixtures::Message thread;
  thread.subject = "Thread subject";
  thread.authorName = "Author 1, Author 2, Author 3";
  return fixtures::ThreadFileBytes(thread, {ThreadMessageNumber(1), ThreadMessageNumber(2), ThreadMessageNumber(3)});
}

// What the dialog shows of the message in front, in one comparable line.
std::string Shown(HWND dialog) {
  // Joins six controls with " | "; when they are all empty the result is " |  |  |  |  | ". The
  // caption and the date label are not part of it, so tests that care about those check them
  // separately.
  return ControlText(dialog, IDC_DETAIL_MESSAGE_ID) + " | " + ControlText(dialog, IDC_DETAIL_AUTHOR) + " | " +
         ControlText(dialog, IDC_DETAIL_RECIPIENT) + " | " + ControlText(dialog, IDC_DETAIL_DATE) + " | " +
         ControlText(dialog, IDC_DETAIL_TEXT) + " | " + ControlText(dialog, IDC_DETAIL_STATUS);
}

TEST_F(DetailTest, ASingleMessageShowsItsFieldsAndPreparedTextAndRefusesThreadSteps) {
  const std::string path = WriteFile("SINGLE.MSG", fixtures::MessageFileBytes(SingleMessage()));
  ParentWindow parent;
  std::string before, after;
  RunView(parent, 0, path, [&](HWND dialog) {
    EXPECT_EQ(WindowText(dialog), "Message Detail - Quarterly figures");
    EXPECT_EQ(ControlText(dialog, IDC_DETAIL_RECIPIENT), "Bob Reader\r\nbob@example.org");
    EXPECT_EQ(ControlText(dialog, IDC_DETAIL_AUTHOR), "Ann Author\r\nann@example.org");
    EXPECT_EQ(ControlText(dialog, IDC_DETAIL_MESSAGE_ID), "SINGLE.MSG");
    EXPECT_EQ(ControlText(dialog, IDC_DETAIL_DATE_LABEL), "Receipt Date:");
    EXPECT_EQ(ControlText(dialog, IDC_DETAIL_DATE), "05/03/1994");
    EXPECT_EQ(ControlText(dialog, IDC_DETAIL_FROM_LABEL), "FROM:");
    EXPECT_EQ(ControlText(dialog, IDC_DETAIL_STATUS), "Single message");
    // "@bbb" vanishes with its whole run of b's, the lone "@" is dropped but its space stays, and
    // "@@" becomes one "@" with the b after it kept. The bare line feed becomes CR LF, while the
    // existing CR LF is not doubled.
    EXPECT_EQ(ControlText(dialog, IDC_DETAIL_TEXT), "Hello World\r\nsecond line\r\nmail@bbox");
    before = Shown(dialog);
    // A single message has no thread to step through, so each click must beep once and leave the
    // view as it was.
    Click(dialog, IDC_DETAIL_NEXT_IN_THREAD);
    Click(dialog, IDC_DETAIL_PREV_IN_THREAD);
    after = Shown(dialog);
  });
  // RunView ends the loop by sending IDCANCEL, so this is the result of a dialog that was still
  // open after the callback.
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(after, before);
  EXPECT_EQ(seam.beeps, (std::vector<UINT>{MB_ICONEXCLAMATION, MB_ICONEXCLAMATION}));
  EXPECT_TRUE(seam.boxes.empty());
}

TEST_F(DetailTest, NxtAndPrevWalkAThreadOfThreeAndBeepAtItsEnds) {
  const std::string path = WriteFile("THREAD.MSG", ThreadFile());
  // Builds the line Shown must give for message n. The literal "0" before the day works for
  // one-digit numbers only, and day before month is the order used when there is no settings file.
  const auto message = [](int n) {
    return "THREAD.MSG #" + std::to_string(n) + " | Author " + std::to_string(n) + " | Reader " + std::to_string(n) +
           " | 0" + std::to_string(n) + "/06/1995 | Text of message " + std::to_string(n) + " | Message " +
           std::to_string(n) + " of 3";
  };
  ParentWindow parent;
  struct Step {
    int button;  // 0: as opened
    std::string shown;
    // A running total since the dialog opened, not the beeps of this step.
    std::size_t beeps;
  };
  // Each step starts from where the one before it ended, so the order matters. Prev on message 1
  // and Nxt on message 3 keep the view and raise the total by one; the other clicks move and leave
  // it unchanged.
  const std::vector<Step> steps = {
      {0, message(1), 0},
      {IDC_DETAIL_PREV_IN_THREAD, message(1), 1},
      {IDC_DETAIL_NEXT_IN_THREAD, message(2), 1},
      {IDC_DETAIL_NEXT_IN_THREAD, message(3), 1},
      {IDC_DETAIL_NEXT_IN_THREAD, message(3), 2},
      {IDC_DETAIL_PREV_IN_THREAD, message(2), 2},
      {IDC_DETAIL_PREV_IN_THREAD, message(1), 2},
  };
  RunView(parent, 1, path, [&](HWND dialog) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (steps[i].button) Click(dialog, steps[i].button);
      EXPECT_EQ(Shown(dialog), steps[i].shown) << "step " << i;
      EXPECT_EQ(seam.beeps.size(), steps[i].beeps) << "step " << i;
      // The caption keeps the thread's subject whichever message is in front.
      EXPECT_EQ(WindowText(dialog), "Message Detail - Thread subject") << "step " << i;
    }
    auto* picture = dynamic_cast<TBitmapCtrl*>(owl::TWindow::FromHandle(GetDlgItem(dialog, IDC_DETAIL_PICTURE)));
    // Guards the dereference below. A failed ASSERT returns from this callback alone, so RunView
    // still closes the dialog.
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetFrame(), 1);
  });
  EXPECT_TRUE(seam.boxes.empty());
}

TEST_F(DetailTest, TheDateFollowsTheDateFormatAndASentMessageShowsItsSentDate) {
  // Without a settings file the day comes first, as with "European". The lower-case "european"
  // gives month first, so the value is matched by exact case. A received date of {0, 0, 1970}
  // counts as none: the sent date, 4 March 1994, is shown instead and the label changes with it.
  struct Case {
    const char* ini;  // nullptr: no quarrix.ini
    fixtures::Date received;
    const char* label;
    const char* date;
  } cases[] = {
      {nullptr, {5, 3, 1994}, "Receipt Date:", "05/03/1994"},
      {"[Processing]\r\nDate Format=European\r\n", {5, 3, 1994}, "Receipt Date:", "05/03/1994"},
      {"[Processing]\r\nDate Format=American\r\n", {5, 3, 1994}, "Receipt Date:", "03/05/1994"},
      {"[Processing]\r\nDate Format=european\r\n", {5, 3, 1994}, "Receipt Date:", "03/05/1994"},
      {"[Processing]\r\nDate Format=American\r\n", {0, 0, 1970}, "Sent Date:", "03/04/1994"},
      {nullptr, {0, 0, 1970}, "Sent Date:", "04/03/1994"},
  };
  ParentWindow parent;
  for (const Case& c : cases) {
    const std::string label =
        std::string(c.ini ? c.ini : "(no file)") + " received day " + std::to_string(c.received.day);
    // Clears the settings of the previous case, since a case with no ini text would otherwise run
    // under them. The new file is written before the dialog is created.
    RemoveSettingsFile();
    if (c.ini) WriteSettingsFile(c.ini);
    fixtures::Message message = SingleMessage();
    message.received = c.received;
    const std::string path = WriteFile("DATED.MSG", fixtures::MessageFileBytes(message));
    RunView(parent, 0, path, [&](HWND dialog) {
      EXPECT_EQ(ControlText(dialog, IDC_DETAIL_DATE_LABEL), c.label) << label;
      EXPECT_EQ(ControlText(dialog, IDC_DETAIL_DATE), c.date) << label;
    });
  }
}

// Centred over the parent where that fits; past a screen edge moved just back inside the work
// area (so that OK, Dump and Up/Dwn can be reached), on the far side too when it is larger.
TEST_F(DetailTest, TheDialogOpensCentredOverItsParentMovedJustInsideTheWorkArea) {
  const std::string path = WriteFile("SINGLE.MSG", fixtures::MessageFileBytes(SingleMessage()));
  // In turn: a parent well inside the screen, one past the top left, one reaching far to the
  // bottom right, and one wholly left of the origin. Two have an odd width of 601, which brings
  // the rounding of the halves into play.
  const RECT places[] = {{100, 80, 700, 560}, {-500, -400, 101, 151}, {700, 500, 1301, 1100}, {-900, 300, -300, 700}};
  for (const RECT& place : places) {
    ParentWindow parent(place);
    // Read back from the window, so the expected centre follows the place the parent really got.
    const RECT outer = parent.GetWindowRect();
    RunView(parent, 0, path, [&](HWND dialog) {
      RECT own;
      GetWindowRect(dialog, &own);
      const RECT work = WorkAreaOf(dialog);
      const int width = own.right - own.left;
      const int height = own.bottom - own.top;
      // Parent and dialog widths are halved separately, each rounding down. For the parent from
      // -500 to 101 the centre is -500 + 601 / 2 = -200, and half the dialog's width is then taken
      // off.
      const int centredLeft = outer.left + (outer.right - outer.left) / 2 - width / 2;
      const int centredTop = outer.top + (outer.bottom - outer.top) / 2 - height / 2;
      // The far edge is limited first and the near edge last, so the near edge wins when both
      // cannot hold. With a work area from 0 to 800, a dialog 300 wide centred at 850 moves to
      // 500; one 900 wide would get -100 and then 0.
      EXPECT_EQ(own.left,
                std::max(std::min(centredLeft, static_cast<int>(work.right) - width), static_cast<int>(work.left)))
          << place.left;
      EXPECT_EQ(own.top,
                std::max(std::min(centredTop, static_cast<int>(work.bottom) - height), static_cast<int>(work.top)))
          << place.left;
      // Checks the outcome without the formula above; it can hold only when the dialog is no
      // larger than the work area.
      EXPECT_TRUE(own.left >= work.left && own.top >= work.top && own.right <= work.right && own.bottom <= work.bottom)
          << place.left;
    });
  }
}

TEST_F(DetailTest, AMessageThatCannotBeReadIsReportedAndLeavesNoNeighbours) {
  WriteFile("THREAD.MSG", ThreadFile());
  WriteFile("NOTMAIL.TXT", "plain text, no message signature");
  WriteFile("SINGLE.MSG", fixtures::MessageFileBytes(SingleMessage()));
  // Four kinds of failure: no such file, a file without the signature, a position past the end of
  // a thread of three, and a position above 0 in a single-message file. MISSING.MSG is
  // deliberately not among the files written above.
  struct Case {
    const char* file;
    std::int16_t position;
    const char* why;
  } cases[] = {
      {"MISSING.MSG", 0, "Unable to open the message file "},
      {"NOTMAIL.TXT", 0, " is not a message file."},
      {"THREAD.MSG", 4, " has no message number 4."},
      {"SINGLE.MSG", 2, " has no message number 2."},
  };
  ParentWindow parent;
  for (const Case& c : cases) {
    // The recorder lives for the whole test, so it is emptied for each case to let the counts
    // below start from zero.
    seam.boxes.clear();
    seam.beeps.clear();
    const std::string path = PathOf(c.file);
    HWND shownIn = nullptr;
    RunView(parent, c.position, path, [&](HWND dialog) {
      // Kept for the check after the dialog has closed, that the error box was owned by the dialog
      // and not by its parent.
      shownIn = dialog;
      EXPECT_EQ(Shown(dialog), " |  |  |  |  | ") << c.file;
      // With no message loaded there are no neighbours, so both clicks must beep and neither may
      // open another box.
      Click(dialog, IDC_DETAIL_NEXT_IN_THREAD);
      Click(dialog, IDC_DETAIL_PREV_IN_THREAD);
    });
    ASSERT_EQ(seam.boxes.size(), 1u) << c.file;
    // Path and reason are searched for separately because the path follows the wording in one
    // message and precedes it in the others.
    EXPECT_NE(seam.boxes[0].text.find(path), std::string::npos) << seam.boxes[0].text;
    EXPECT_NE(seam.boxes[0].text.find(c.why), std::string::npos) << seam.boxes[0].text;
    EXPECT_EQ(seam.boxes[0].caption, "File Error");
    EXPECT_EQ(seam.boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(seam.boxes[0].owner, shownIn);
    EXPECT_EQ(seam.beeps.size(), 2u) << c.file;
  }
}

TEST_F(DetailTest, AStepToAMessageThatIsGoneBlanksTheWholeViewAndClearsBothNeighbours) {
  const std::string path = WriteFile("THREAD.MSG", ThreadFile());
  ParentWindow parent;
  RunView(parent, 1, path, [&](HWND dialog) {
    Click(dialog, IDC_DETAIL_NEXT_IN_THREAD);  // now on 2: both neighbours exist
    fixtures::Message thread;
    thread.subject = "Thread subject";
    // Replaces the file under the open dialog with one of two messages. The dialog still takes
    // message 3 for a neighbour, so the next click tries to read it and gets an error box instead
    // of the beep given at the end of a thread.
    fixtures::WriteBytes(path, fixtures::ThreadFileBytes(thread, {ThreadMessageNumber(1), ThreadMessageNumber(2)}));
    Click(dialog, IDC_DETAIL_NEXT_IN_THREAD);
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_NE(seam.boxes[0].text.find(" has no message number 3."), std::string::npos) << seam.boxes[0].text;
    // Nothing of message 2 stays beside the empty text.
    EXPECT_EQ(Shown(dialog), " |  |  |  |  | ");
    EXPECT_EQ(WindowText(dialog), "Message Detail");
    EXPECT_EQ(ControlText(dialog, IDC_DETAIL_DATE_LABEL), "Receipt Date:");
    // Messages 1 and 2 are still in the file, yet after the failed step both directions beep and
    // no second box appears.
    Click(dialog, IDC_DETAIL_PREV_IN_THREAD);
    Click(dialog, IDC_DETAIL_NEXT_IN_THREAD);
    EXPECT_EQ(seam.beeps.size(), 2u);
    EXPECT_EQ(seam.boxes.size(), 1u);
  });
}

// A search of subjects alone lists a thread file as a whole at position 1, also one that ends
// right after block 2: the dialog shows the thread, with no box.
TEST_F(DetailTest, AThreadWithoutMessagesShowsAsTheThreadItself) {
  fixtures::Message thread;
  thread.subject = "Quiet thread";
  // Set so that the test can tell that the thread's own author is not put into the author field,
  // which is expected to be empty.
  thread.authorName = "Whole thread";
  // Only the sent date is set, so the dialog falls back to it and to the "Sent Date:" label; 7
  // August reads 07/08 with the day first.
  thread.sent = {7, 8, 1996};
  const std::string path = WriteFile("EMPTY.MSG", fixtures::ThreadFileBytes(thread, {}));
  ParentWindow parent;
  RunView(parent, 1, path, [&](HWND dialog) {
    EXPECT_EQ(WindowText(dialog), "Message Detail - Quiet thread");
    EXPECT_EQ(Shown(dialog), "EMPTY.MSG |  |  | 07/08/1996 |  | No messages");
    EXPECT_EQ(ControlText(dialog, IDC_DETAIL_DATE_LABEL), "Sent Date:");
    Click(dialog, IDC_DETAIL_NEXT_IN_THREAD);
    Click(dialog, IDC_DETAIL_PREV_IN_THREAD);
  });
  EXPECT_TRUE(seam.boxes.empty());
  EXPECT_EQ(seam.beeps, (std::vector<UINT>{MB_ICONEXCLAMATION, MB_ICONEXCLAMATION}));
}

TEST_F(DetailTest, ATextLongerThanTheDefaultEditLimitIsShownWholeAndStaysEditable) {
  fixtures::Message message = SingleMessage();
  message.text.clear();
  std::string shownText;
  // Runs past 70000 characters, beyond both 32767 and 65535. The file gets bare line feeds, while
  // the expected copy is built alongside with CR LF.
  for (int line = 0; message.text.size() < 70000; ++line) {
    const std::string words = "line " + std::to_string(line) + " of a long message";
    message.text += words + "\n";
    shownText += words + "\r\n";
  }
  const std::string path = WriteFile("LONG.MSG", fixtures::MessageFileBytes(message));
  ParentWindow parent;
  RunView(parent, 0, path, [&](HWND dialog) {
    // Compared with == inside EXPECT_TRUE so that a failure does not print two texts of this
    // length.
    EXPECT_TRUE(ControlText(dialog, IDC_DETAIL_TEXT) == shownText);
    HWND edit = GetDlgItem(dialog, IDC_DETAIL_TEXT);
    // An empty selection at the very end puts the caret there, so the replacement that follows
    // inserts instead of overwriting. If the control were already at its limit, the added word
    // would be missing from the final comparison.
    SendMessageA(edit, EM_SETSEL, shownText.size(), shownText.size());
    SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("typed"));
    EXPECT_TRUE(ControlText(dialog, IDC_DETAIL_TEXT) == shownText + "typed");
  });
}

// The text preparation takes one work buffer for the line ends and one for the "@" codes; each
// that cannot be had is reported with its own box, and the text is shown with what was done.
TEST_F(DetailTest, WorkBuffersThatCannotBeHadAreReportedAndTheTextIsShownAsFarAsPrepared) {
  fixtures::Message message = SingleMessage();
  message.text = "Hello @bthere\nbare";
  const std::string path = WriteFile("MEMORY.MSG", fixtures::MessageFileBytes(message));
  // Without the first buffer the line feed stays bare but the code is still removed. Without the
  // second the line ends are converted, and the code's b has already been overwritten, so
  // "@bthere" appears as "@@there".
  struct Case {
    int failingAllocation;  // 1: the line ends' buffer, 2: the codes' buffer, 0: none
    const char* box;
    const char* shown;
  } cases[] = {
      {0, nullptr, "Hello there\r\nbare"},
      {1, "Out of Memory Transposing buffers.", "Hello there\nbare"},
      {2, "Out of Memory cleaning buffers.", "Hello @@there\r\nbare"},
  };
  for (const Case& c : cases) {
    seam.boxes.clear();
    int allocations = 0;
    std::string shown;
    ParentWindow parent;
    RunView(
        parent, 0, path, [&](HWND dialog) { shown = ControlText(dialog, IDC_DETAIL_TEXT); },
        [&](std::size_t size) -> std::unique_ptr<char[]> {
          // The count goes up before the comparison, so the first request is number 1 and a
          // failing number of 0 never matches. Other requests go to the real allocator.
          if (++allocations == c.failingAllocation) return nullptr;
          return viewer::AllocateWorkBuffer(size);
        });
    EXPECT_EQ(shown, c.shown) << c.failingAllocation;
    if (c.box) {
      ASSERT_EQ(seam.boxes.size(), 1u) << c.failingAllocation;
      EXPECT_EQ(seam.boxes[0].text, c.box);
      EXPECT_EQ(seam.boxes[0].caption, "Error");
      // Only the icon bits are compared; the button bits are masked out.
      EXPECT_EQ(seam.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    } else {
      EXPECT_TRUE(seam.boxes.empty());
    }
  }
}

// The parent here is a plain window, so both hit buttons must report the error, leave the shown
// message alone and not beep, unlike a refused thread step.
TEST_F(DetailTest, UpAndDwnOverAParentThatIsNoSearchDialogReportAnInternalError) {
  const std::string path = WriteFile("SINGLE.MSG", fixtures::MessageFileBytes(SingleMessage()));
  ParentWindow parent;
  RunView(parent, 0, path, [&](HWND dialog) {
    const std::string before = Shown(dialog);
    Click(dialog, IDC_DETAIL_PREV_HIT);
    Click(dialog, IDC_DETAIL_NEXT_HIT);
    EXPECT_EQ(Shown(dialog), before);
    // One box for each click, checked before the loop because a loop over an empty list would pass
    // unnoticed.
    ASSERT_EQ(seam.boxes.size(), 2u);
    for (const SeamRecorder::Box& box : seam.boxes) {
      EXPECT_EQ(box.text, "There has been an internal error creating a pointer to the application.");
      EXPECT_EQ(box.caption, "Error");
      EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONSTOP));
      EXPECT_EQ(box.owner, dialog);
    }
  });
  EXPECT_TRUE(seam.beeps.empty());
}

}  // namespace
}  // namespace detail_test
