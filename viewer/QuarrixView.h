// The Message Detail dialog (dialog 4): one message of a result row with its header fields and
// its prepared text; Nxt and Prev walk the messages of its thread file, Up and Dwn walk the
// search dialog's result list, and the two export buttons append the message to the dump file
// or copy it to the clipboard.
//
// Its state is the triple (filePath, position, neighbours): created from the result row with
// both neighbours 0, and ShowMessage sets the neighbours from the file after setup and after
// every move.
#pragma once

#include <cstdint>
#include <string>

#include "platform/owl/dialog.h"
#include "viewer/message_reader.h"
#include "viewer/work_buffer.h"

namespace owl {
class TEdit;
class TStatic;
}  // namespace owl
class TBitmapCtrl;

class QuarrixView : public owl::TDialog {
 public:
  // `parent` is the window whose result list Up and Dwn walk (a viewer::HitList: the search dialog);
  // `position` 0 names a file's single message, n >= 1 the n-th message of a thread file.
  QuarrixView(owl::TWindow* parent, int resourceId, int16_t position, const std::string& path);

  // Where the text preparation gets its work buffers (the heap unless told otherwise); a test
  // hands in one that fails, to see the out-of-memory reports.
  void SetWorkBufferAllocator(viewer::WorkBufferAllocator allocate) { allocateWorkBuffer_ = std::move(allocate); }

 protected:
  void SetupWindow() override;
  bool Find(owl::TEvent& event) override;

 private:
  // Reads the message at filePath and position and fills the header fields, the text, the
  // caption, the place line and the neighbours.
  void ShowMessage();
  void CmNext();
  void CmPrev();
  void CmUp();
  void CmDown();
  void CmDumpToFile();
  void CmCopyToClipboard();

  // Nxt and Prev: shows the thread message at `neighbour`; 0 (none) only beeps.
  void MoveInThread(int16_t neighbour);
  // Up and Dwn: `previous` picks PreviousHit, else NextHit.
  void MoveInResultList(bool previous);
  // The selection rule of both exports: nothing selected selects the whole text.
  void SelectAllWhenNothingSelected(int& start, int& end);

  viewer::WorkBufferAllocator allocateWorkBuffer_ = viewer::AllocateWorkBuffer;
  int16_t dateEuropean = 0;  // 1 when "Date Format" is "European"; read once at setup
  // The message the header fields show: the last one read, blank when that read failed. The
  // dump entry's header comes from it.
  viewer::MessageView shown_;
  std::string filePath;  // taken whole from the result row
  owl::TEdit* textEdit;
  TBitmapCtrl* picture;
  owl::TStatic* recipientField_;
  owl::TStatic* authorField_;
  owl::TStatic* messageIdField_;
  owl::TStatic* dateField_;
  owl::TStatic* dateLabel_;
  owl::TStatic* placeLine_;
  int16_t position;
  int16_t nextPosition = 0;
  int16_t prevPosition = 0;
};
