#include "viewer/QuarrixView.h"

#include <vector>

#include "platform/owl/edit.h"
#include "platform/owl/seam.h"
#include "platform/owl/static.h"
#include "viewer/dump_entry.h"
#include "viewer/hit_list.h"
#include "viewer/text_preparation.h"
#include "winbase/TBitmapCtrl.h"
#include "winbase/resource.h"
#include "winbase/search_guard.h"
#include "winbase/settings_file.h"

namespace {

const char kErrorCaption[] = "Error";

// Why a message cannot be shown, naming the file so that the user can look for it.
std::string ReadErrorText(viewer::ReadMessageError error, const std::string& path, int16_t position) {
  switch (error) {
    case viewer::ReadMessageError::CannotOpen: return "Unable to open the message file " + path + ".";
    case viewer::ReadMessageError::NotMessageFile: return "The file " + path + " is not a message file.";
    case viewer::ReadMessageError::NoSuchMessage:
      return "The message file " + path + " has no message number " + std::to_string(position) + ".";
    case viewer::ReadMessageError::None: break;
  }
  return std::string();
}

const char* DumpErrorText(viewer::DumpResult result) {
  switch (result) {
    case viewer::DumpResult::CannotOpen: return "Unable to open your Dump File";
    case viewer::DumpResult::OutOfMemory: return "Not enough memory to create file";
    case viewer::DumpResult::CannotWrite: return "Unable to write to your Dump File";
    case viewer::DumpResult::Appended: break;
  }
  return nullptr;
}

// The lines of the text control as it displays them, word-wrapped lines counted separately.
std::vector<viewer::DisplayedLine> DisplayedLines(const owl::TEdit& edit) {
  std::vector<viewer::DisplayedLine> lines;
  const int count = edit.GetNumLines();
  for (int line = 0; line < count; ++line) {
    const int start = edit.GetLineIndex(line);
    lines.push_back({static_cast<std::size_t>(start), static_cast<std::size_t>(edit.GetLineLength(start))});
  }
  return lines;
}

}  // namespace

QuarrixView::QuarrixView(owl::TWindow* parent, int resourceId, int16_t position, const std::string& path)
    : owl::TDialog(parent, resourceId),
      filePath(path),
      textEdit(new owl::TEdit(this, IDC_DETAIL_TEXT)),
      picture(new TBitmapCtrl(this, IDC_DETAIL_PICTURE,
                              {IDB_ENVELOPE_STACK, IDB_PAGE_OF_TEXT, IDB_PAGE_WITH_PENCIL, IDB_NEWSPAPER})),
      recipientField_(new owl::TStatic(this, IDC_DETAIL_RECIPIENT)),
      authorField_(new owl::TStatic(this, IDC_DETAIL_AUTHOR)),
      messageIdField_(new owl::TStatic(this, IDC_DETAIL_MESSAGE_ID)),
      dateField_(new owl::TStatic(this, IDC_DETAIL_DATE)),
      dateLabel_(new owl::TStatic(this, IDC_DETAIL_DATE_LABEL)),
      placeLine_(new owl::TStatic(this, IDC_DETAIL_STATUS)),
      position(position) {}

bool QuarrixView::Find(owl::TEvent& event) {
  static const owl::TResponseTable table{
      owl::Command(IDC_DETAIL_NEXT_IN_THREAD, &QuarrixView::CmNext),
      owl::Command(IDC_DETAIL_PREV_IN_THREAD, &QuarrixView::CmPrev),
      owl::Command(IDC_DETAIL_PREV_HIT, &QuarrixView::CmUp),
      owl::Command(IDC_DETAIL_NEXT_HIT, &QuarrixView::CmDown),
      owl::Command(IDC_DETAIL_DUMP_TO_FILE, &QuarrixView::CmDumpToFile),
      owl::Command(IDC_DETAIL_COPY_TO_CLIPBOARD, &QuarrixView::CmCopyToClipboard),
  };
  return table.Dispatch(*this, event) || owl::TDialog::Find(event);
}

void QuarrixView::SetupWindow() {
  owl::TDialog::SetupWindow();
  CentreOverParent();
  dateEuropean =
      SettingsFile::GetString(settings::kDateFormat, settings::capacity::kDateFormat) == settings::kEuropean ? 1 : 0;
  // A multi-line edit control takes only about 32K characters from the keyboard by default;
  // lift that to the most it can hold, so that a long message stays editable like a short one.
  textEdit->SendMessage(EM_SETLIMITTEXT, 0);
  // Control 111 tells where the shown message stands; the template's placeholder goes.
  placeLine_->Clear();
  ShowMessage();
}

// What the dialog shows beyond the message's own fields: the file name as the message
// identifier ("NAME #n" for a thread message), name and address on the two lines of the
// recipient and author fields, the sent date under "Sent Date:" for a message that was never
// received, "Message n of m" (or "Single message") on control 111, and the subject in the
// caption. A message that cannot be read is reported in one box and leaves nothing of the one
// shown before: the whole view goes blank (the template's date label, no place line, no
// neighbours), so that neither the dialog nor a dump pairs one message's header with another's
// text. The dialog stays on the row or position asked for, and Up or Dwn moves on from there.
void QuarrixView::ShowMessage() {
  viewer::MessageView message;
  const viewer::ReadMessageError error = viewer::ReadMessage(filePath, position, message);
  const bool read = error == viewer::ReadMessageError::None;
  shown_ = read ? std::move(message) : viewer::MessageView();
  SetCaption(viewer::DialogCaption(shown_));
  recipientField_->SetText(shown_.recipient);
  authorField_->SetText(shown_.author);
  messageIdField_->SetText(shown_.messageId);
  const viewer::ShownDate date = viewer::ShownDateOf(shown_, dateEuropean == 1);
  dateLabel_->SetText(read ? date.label : "Receipt Date:");
  dateField_->SetText(date.text);
  placeLine_->SetText(read ? viewer::PlaceText(shown_) : std::string());
  nextPosition = shown_.nextPosition;
  prevPosition = shown_.prevPosition;
  if (!read) {
    textEdit->Clear();
    owl::seam::MessageBox(GetHandle(), ReadErrorText(error, filePath, position), "File Error",
                          MB_OK | MB_ICONEXCLAMATION);
    return;
  }

  const viewer::PreparedText prepared = viewer::PrepareMessageText(shown_.text, allocateWorkBuffer_);
  if (prepared.result.transposeFailed)
    owl::seam::MessageBox(GetHandle(), "Out of Memory Transposing buffers.", kErrorCaption, MB_OK | MB_ICONEXCLAMATION);
  if (prepared.result.cleanFailed)
    owl::seam::MessageBox(GetHandle(), "Out of Memory cleaning buffers.", kErrorCaption, MB_OK | MB_ICONEXCLAMATION);
  textEdit->SetText(prepared.text);
}

void QuarrixView::CmNext() { MoveInThread(nextPosition); }

void QuarrixView::CmPrev() { MoveInThread(prevPosition); }

void QuarrixView::MoveInThread(int16_t neighbour) {
  if (neighbour == 0) {
    owl::seam::MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  textEdit->Clear();
  position = neighbour;
  ShowMessage();
}

void QuarrixView::CmUp() { MoveInResultList(true); }

void QuarrixView::CmDown() { MoveInResultList(false); }

void QuarrixView::MoveInResultList(bool previous) {
  auto* search = dynamic_cast<viewer::HitList*>(GetParentObject());
  if (!search) {
    ShowRefusal(*this, guarded::kPointerError);
    return;
  }
  std::string path;
  const int16_t hit = previous ? search->PreviousHit(path) : search->NextHit(path);
  if (hit == -1) {
    owl::seam::MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  textEdit->Clear();
  position = hit;
  filePath = path;
  ShowMessage();
}

void QuarrixView::SelectAllWhenNothingSelected(int& start, int& end) {
  textEdit->GetSelection(start, end);
  if (start != end) return;
  textEdit->SetSelection(0, textEdit->GetTextLength());
  textEdit->GetSelection(start, end);
}

void QuarrixView::CmDumpToFile() {
  // Read at every dump, so a change in the Preferences dialog counts at the next one. A
  // relative path names a file in the current directory.
  const std::string dumpPath = SettingsFile::GetString(settings::kDumpfile, settings::capacity::kPath);
  const bool headerOn = settings::IsOn(SettingsFile::GetString(settings::kHeader, settings::capacity::kHeaderForDump));
  int start = 0, end = 0;
  SelectAllWhenNothingSelected(start, end);

  // The header is the message's; the text is the control's, as the user may have edited it.
  const viewer::DumpEntry entry =
      viewer::DumpEntryOf(shown_, dateEuropean == 1, headerOn,
                          viewer::ExportedText(textEdit->GetText(), static_cast<std::size_t>(start),
                                               static_cast<std::size_t>(end), DisplayedLines(*textEdit)));
  if (const char* failure = DumpErrorText(viewer::AppendDumpEntry(dumpPath, entry)))
    owl::seam::MessageBox(GetHandle(), failure, kErrorCaption, MB_OK | MB_ICONEXCLAMATION);
}

void QuarrixView::CmCopyToClipboard() {
  int start = 0, end = 0;
  SelectAllWhenNothingSelected(start, end);
  textEdit->Copy();
}
