// Dump to File and Copy to Clipboard on the real Message Detail dialog: the entry appended to
// the dump file with the header off and on, the selection rule, word-wrapped lines, the dump
// file that cannot be opened and the default file in the current directory.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detail_test_support.h"
#include "settings_file_support.h"

namespace detail_test {
namespace {

// Starts with two line breaks to set an entry apart from what is already in the file. Entries get
// no line break of their own at the end, so two dumps in a row are exactly the same bytes twice.
const char kBanner[] = "\r\n\r\n******* Extracted from Message Thread *******\r\n";

// Gives an empty string when the clipboard cannot be opened or holds no text. The bytes are copied
// while the block is locked; the handle belongs to the clipboard and is therefore not freed here.
std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
      text = bytes;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void PutOnClipboard(const std::string& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // The clipboard requires movable memory, and CF_TEXT ends at a zero byte, hence the extra byte
  // in both the size and the copy.
  HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  memcpy(GlobalLock(data), text.c_str(), text.size() + 1);
  GlobalUnlock(data);
  SetClipboardData(CF_TEXT, data);
  CloseClipboard();
}

// Asks for the positions through pointers because the message's return value has only 16 bits for
// each. The start is included and the end is not, so {6, 10} covers four characters.
std::pair<DWORD, DWORD> Selection(HWND dialog) {
  DWORD start = 0, end = 0;
  SendDlgItemMessageA(dialog, IDC_DETAIL_TEXT, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                      reinterpret_cast<LPARAM>(&end));
  return {start, end};
}

// Adds a message with fixed header fields and a dump file inside the scratch folder, so the base
// class's cleanup removes what was dumped.
class DumpTest : public DetailTest {
 protected:
  // A single message whose text is `text`, and the dump file set to the scratch folder.
  std::string MessageWithText(const std::string& text, const char* header = nullptr) {
    fixtures::Message message;
    message.subject = "Dumped subject";
    message.authorName = "Ann Author";
    message.authorAddress = "ann@example.org";
    // The reader has no address while the author has one, so a dumped header shows both the
    // one-line and the two-line form.
    message.recipientName = "Bob Reader";
    message.received = {5, 3, 1994};
    message.text = text;
    // Settings and message are written together, so this has to be called before RunView. A null
    // header leaves the key out altogether, which is a different case from giving it another
    // value.
    std::string ini = "[Dump File]\r\nDumpfile=" + PathOf("DUMP.TXT") + "\r\n";
    if (header) ini += std::string("Header=") + header + "\r\n";
    WriteSettingsFile(ini);
    return WriteFile("MAIL.MSG", fixtures::MessageFileBytes(message));
  }
  // Read in binary mode, so carriage returns and line feeds are compared exactly as they were
  // written.
  std::string Dumped() const { return ReadWholeFile(PathOf("DUMP.TXT")); }
};

TEST_F(DumpTest, WithTheHeaderOffEachDumpAppendsTheBannerAndTheWholeTextAndSelectsIt) {
  // None of these turns the header on: a missing key, another word, and "Yup" in the wrong case.
  const char* headers[] = {nullptr, "Nope", "yup", "YUP"};
  for (const char* header : headers) {
    const std::string label = header ? header : "(no key)";
    // Dumps append, so the entries of the previous case would otherwise still be in front of this
    // one's.
    DeleteFileA(PathOf("DUMP.TXT").c_str());
    const std::string path = MessageWithText("first line\nsecond line", header);
    ParentWindow parent;
    RunView(parent, 0, path, [&](HWND dialog) {
      Click(dialog, IDC_DETAIL_DUMP_TO_FILE);
      // With nothing selected the dump takes the whole text and leaves it selected: 10 characters,
      // 2 for the line break and 11 more make 23. The second dump therefore runs on a full
      // selection and must give the same entry.
      EXPECT_EQ(Selection(dialog), (std::pair<DWORD, DWORD>{0, 23})) << label;
      Click(dialog, IDC_DETAIL_DUMP_TO_FILE);
    });
    const std::string entry = std::string(kBanner) + "first line\r\nsecond line";
    EXPECT_EQ(Dumped(), entry + entry) << label;
  }
  EXPECT_TRUE(seam.boxes.empty());
}

TEST_F(DumpTest, WithTheHeaderOnTheEntryCarriesTheShownFieldsAndOnlyCrLfLineEnds) {
  // Covers a bare line feed, an existing CR LF and an empty line, with the header switched on by
  // the exact spelling "Yup".
  const std::string path = MessageWithText("bare\nfeed\r\nalready\n\nend", "Yup");
  ParentWindow parent;
  RunView(parent, 0, path, [&](HWND dialog) { Click(dialog, IDC_DETAIL_DUMP_TO_FILE); });
  const std::string dumped = Dumped();
  EXPECT_EQ(dumped, std::string(kBanner) +
                        "Subject: Dumped subject\r\n"
                        "To: Bob Reader\r\n"
                        "From: Ann Author\r\nann@example.org\r\n"
                        "Message Id: MAIL.MSG\r\n"
                        "Receipt Date 05/03/1994\r\n"
                        "TEXT FOLLOWS :\r\n"
                        "bare\r\nfeed\r\nalready\r\n\r\nend");
  // A doubled carriage return would appear if a line end that was already CR LF were expanded
  // again on its way to the file.
  EXPECT_EQ(dumped.find("\r\r"), std::string::npos);
  for (std::size_t at = dumped.find('\n'); at != std::string::npos; at = dumped.find('\n', at + 1))
    EXPECT_EQ(dumped[at - 1], '\r') << at;
}

// Header strings end at their first zero byte: in the caption, the two-line fields and the dump.
TEST_F(DumpTest, ZeroBytesEndTheHeaderStringsInTheDialogAndTheDump) {
  // The length is passed explicitly, since a string built from the literal alone would stop at its
  // leading zero byte and be empty.
  const std::string zero("\0tail", 5);
  fixtures::Message message;
  message.subject = "a" + zero;
  message.authorName = "Ann" + zero;
  message.authorAddress = "ann@example.org";
  message.recipientName = "Bob Reader";
  message.recipientAddress = "bob" + zero;
  message.received = {5, 3, 1994};
  message.text = "text";
  WriteSettingsFile("[Dump File]\r\nDumpfile=" + PathOf("DUMP.TXT") + "\r\nHeader=Yup\r\n");
  const std::string path = WriteFile("MAIL.MSG", fixtures::MessageFileBytes(message));
  ParentWindow parent;
  RunView(parent, 0, path, [&](HWND dialog) {
    EXPECT_EQ(WindowText(dialog), "Message Detail - a");
    EXPECT_EQ(ControlText(dialog, IDC_DETAIL_AUTHOR), "Ann\r\nann@example.org");
    EXPECT_EQ(ControlText(dialog, IDC_DETAIL_RECIPIENT), "Bob Reader\r\nbob");
    Click(dialog, IDC_DETAIL_DUMP_TO_FILE);
  });
  EXPECT_EQ(Dumped(), std::string(kBanner) +
                          "Subject: a\r\n"
                          "To: Bob Reader\r\nbob\r\n"
                          "From: Ann\r\nann@example.org\r\n"
                          "Message Id: MAIL.MSG\r\n"
                          "Receipt Date 05/03/1994\r\n"
                          "TEXT FOLLOWS :\r\n"
                          "text");
}

TEST_F(DumpTest, ASelectionWithinOneLineExportsOnlyItsCharacters) {
  const std::string path = MessageWithText("alpha beta gamma\nsecond line");
  // Known contents put there first, so a copy that did nothing could not pass on leftovers.
  PutOnClipboard("old contents");
  ParentWindow parent;
  RunView(parent, 0, path, [&](HWND dialog) {
    // "alpha " takes positions 0 to 5, so 6 up to but not including 10 is "beta".
    SendDlgItemMessageA(dialog, IDC_DETAIL_TEXT, EM_SETSEL, 6, 10);
    Click(dialog, IDC_DETAIL_DUMP_TO_FILE);
    Click(dialog, IDC_DETAIL_COPY_TO_CLIPBOARD);
    // An existing selection survives both exports; it is not widened to the whole text as happens
    // when nothing is selected.
    EXPECT_EQ(Selection(dialog), (std::pair<DWORD, DWORD>{6, 10}));
  });
  EXPECT_EQ(Dumped(), std::string(kBanner) + "beta");
  EXPECT_EQ(ClipboardText(), "beta");
}

TEST_F(DumpTest, ASelectionEndingAtTheStartOfALineEndsWithALineBreak) {
  const std::string path = MessageWithText("alpha beta gamma\nsecond line");
  ParentWindow parent;
  RunView(parent, 0, path, [&](HWND dialog) {
    SendDlgItemMessageA(dialog, IDC_DETAIL_TEXT, EM_SETSEL, 6, 18);  // 18: the 's' of "second"
    Click(dialog, IDC_DETAIL_DUMP_TO_FILE);
  });
  // The first line's 16 characters are followed by CR at 16 and LF at 17, so a selection ending at
  // 18 takes in the line break and nothing of the next line.
  EXPECT_EQ(Dumped(), std::string(kBanner) + "beta gamma\r\n");
}

TEST_F(DumpTest, AWrappedLineIsDumpedAsItsDisplayedLinesButCopiedAsOneLine) {
  std::string line;
  // Words separated by spaces, 273 characters in all with the ending, give the control places to
  // wrap a text that has no line break of its own.
  for (int word = 0; word < 40; ++word) line += "word" + std::to_string(word) + " ";
  line += "end";
  const std::string path = MessageWithText(line);
  PutOnClipboard("old contents");
  std::vector<std::string> displayed;
  ParentWindow parent;
  RunView(parent, 0, path, [&](HWND dialog) {
    HWND edit = GetDlgItem(dialog, IDC_DETAIL_TEXT);
    const int count = static_cast<int>(SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
      const int start = static_cast<int>(SendMessageA(edit, EM_LINEINDEX, index, 0));
      // This message takes a character position and not a line number, which is why the line's
      // start is passed.
      const int length = static_cast<int>(SendMessageA(edit, EM_LINELENGTH, start, 0));
      // Wrapping adds no characters to the control's text, so positions in the control are valid
      // in the original string as well.
      displayed.push_back(line.substr(start, length));
    }
    Click(dialog, IDC_DETAIL_DUMP_TO_FILE);
    Click(dialog, IDC_DETAIL_COPY_TO_CLIPBOARD);
  });
  // At least three displayed lines are needed for a middle one, with a wrap on both sides of it.
  ASSERT_GE(displayed.size(), 3u);
  std::string expected;
  // The break goes between lines and not after the last one. The dump is expected to have these
  // breaks, the clipboard the unwrapped text.
  for (std::size_t index = 0; index < displayed.size(); ++index) expected += (index ? "\r\n" : "") + displayed[index];
  EXPECT_EQ(Dumped(), std::string(kBanner) + expected);
  EXPECT_EQ(ClipboardText(), line);
}

TEST_F(DumpTest, WhatTheUserTypedIsExportedToo) {
  const std::string path = MessageWithText("shown text");
  ParentWindow parent;
  RunView(parent, 0, path, [&](HWND dialog) {
    SendDlgItemMessageA(dialog, IDC_DETAIL_TEXT, EM_SETSEL, 0, 0);
    SendDlgItemMessageA(dialog, IDC_DETAIL_TEXT, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("typed\r\n"));
    // Puts the caret back with nothing selected, so that the export covers the whole text: 5 typed
    // characters, 2 for the line break and 10 shown ones give the 17 below.
    SendDlgItemMessageA(dialog, IDC_DETAIL_TEXT, EM_SETSEL, 0, 0);
    Click(dialog, IDC_DETAIL_DUMP_TO_FILE);
    EXPECT_EQ(Selection(dialog), (std::pair<DWORD, DWORD>{0, 17}));
    Click(dialog, IDC_DETAIL_COPY_TO_CLIPBOARD);
  });
  EXPECT_EQ(Dumped(), std::string(kBanner) + "typed\r\nshown text");
  EXPECT_EQ(ClipboardText(), "typed\r\nshown text");
}

// Wine run as root ignores the read-only attribute, so the dump file that cannot be opened is a
// directory of that name, or a file in a directory that does not exist.
TEST_F(DumpTest, ADumpFileThatCannotBeOpenedIsReportedAndNothingIsWritten) {
  const std::string message = MessageWithText("some text");
  CreateDirectoryA(PathOf("FOLDER.TXT").c_str(), nullptr);
  const std::string targets[] = {PathOf("FOLDER.TXT"), PathOf("MISSING\\DUMP.TXT")};
  for (const std::string& target : targets) {
    seam.boxes.clear();
    // Written after MessageWithText, whose settings name a dump file that can be opened.
    WriteSettingsFile("[Dump File]\r\nDumpfile=" + target + "\r\nHeader=Yup\r\n");
    ParentWindow parent;
    HWND shownIn = nullptr;
    RunView(parent, 0, message, [&](HWND dialog) {
      shownIn = dialog;
      Click(dialog, IDC_DETAIL_DUMP_TO_FILE);
    });
    ASSERT_EQ(seam.boxes.size(), 1u) << target;
    EXPECT_EQ(seam.boxes[0].text, "Unable to open your Dump File");
    EXPECT_EQ(seam.boxes[0].caption, "Error");
    EXPECT_EQ(seam.boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(seam.boxes[0].owner, shownIn);
  }
  // The missing folder must not have been created on the way, and the directory named like a file
  // must still be a directory.
  EXPECT_EQ(GetFileAttributesA(PathOf("MISSING").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesA(PathOf("FOLDER.TXT").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST_F(DumpTest, WithoutADumpfileSettingTheEntryGoesToDefaultTxtInTheCurrentDirectory) {
  // No settings file is written here and SetUp has removed any earlier one, so the dump falls back
  // to its default name.
  fixtures::Message message;
  message.text = "to the default file";
  const std::string path = WriteFile("MAIL.MSG", fixtures::MessageFileBytes(message));
  char previous[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, previous);
  // The default name is relative, so the scratch folder is made current to catch the file there.
  ASSERT_TRUE(SetCurrentDirectoryA(PathOf("").c_str()));
  ParentWindow parent;
  RunView(parent, 0, path, [&](HWND dialog) { Click(dialog, IDC_DETAIL_DUMP_TO_FILE); });
  // Restored before the test ends, because Windows does not remove a directory that is a process's
  // current one and TearDown deletes this folder.
  SetCurrentDirectoryA(previous);
  EXPECT_EQ(ReadWholeFile(PathOf("default.txt")), std::string(kBanner) + "to the default file");
  EXPECT_TRUE(seam.boxes.empty());
}

}  // namespace
}  // namespace detail_test
