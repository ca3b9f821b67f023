// The preparation every message text passes before the viewer shows it: line ends made uniform
// (CR LF) and the text's "@" codes removed. The byte 0xAC serves as a temporary marker, so a text
// that itself holds 0xAC 0xAC comes out with CR LF there and one holding 0xAC 'b' with "@b".
//
// The text is a std::string, which makes its own room for the byte that each bare LF adds; so
// no caller-counted `extra` room is passed in. The work buffer is still sized as a fixed buffer
// for the text would be: its length plus its LF count plus 1.
//
// Each step that needs a work buffer reports a failed allocation as its result and leaves the
// text as the step's contract says; the window shows the message box for it.
#pragma once

#include <cstddef>
#include <string>

#include "viewer/work_buffer.h"

namespace viewer {

// The number of LF bytes (10) in `text`, those of CR LF pairs included. A full-width count: a
// 16-bit one would wrap on a long text and undersize the buffer it is meant to size.
std::size_t CountLineFeeds(const std::string& text);

// Turns every LF not preceded by CR into CR LF; CR LF pairs, lone CRs and CR CR LF stay as they
// are, and a 0xAC 0xAC pair becomes CR LF. False when the work buffer cannot be had; the text is
// then unchanged.
bool TransposeLineEnds(std::string& text, const WorkBufferAllocator& allocate = AllocateWorkBuffer);

struct CleanResult {
  bool transposeFailed = false;  // "Out of Memory Transposing buffers."; cleaning went on
  bool cleanFailed = false;      // "Out of Memory cleaning buffers."; no "@" was removed
};

// TransposeLineEnds, then the codes: "@@b" stands for a literal "@b"; an "@" followed by one or
// more "b" is removed with all of them; every other "@" is removed. When the second work buffer
// cannot be had, the text keeps the line ends and the "b" runs already turned into "@" (and any
// protected "@@b" keeps its marker byte).
CleanResult CleanText(std::string& text, const WorkBufferAllocator& allocate = AllocateWorkBuffer);

struct PreparedText {
  std::string text;
  CleanResult result;
};

// The text as the viewer shows it: the raw message bytes up to the first zero byte (where the
// edit control ends a text), cleaned.
PreparedText PrepareMessageText(const std::string& raw, const WorkBufferAllocator& allocate = AllocateWorkBuffer);

}  // namespace viewer
