#include "viewer/text_preparation.h"

#include <algorithm>

#include "text/text.h"

namespace viewer {
namespace {

constexpr char kMarker = '\xAC';

// Replaces every `first second` pair, scanning from the left and stepping past each replacement.
// The rules this serves are stated as "replace the first pair, search again from the start"; a
// single pass gives the same text when a replacement cannot form a new pair at or before its own
// place, which holds for every pair replaced here (noted at each call).
void ReplacePairs(std::string& text, char first, char second, char newFirst, char newSecond) {
  for (std::size_t at = 0; at + 1 < text.size(); ++at) {
    if (text[at] == first && text[at + 1] == second) {
      text[at] = newFirst;
      text[at + 1] = newSecond;
      ++at;
    }
  }
}

}  // namespace

std::size_t CountLineFeeds(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

bool TransposeLineEnds(std::string& text, const WorkBufferAllocator& allocate) {
  std::unique_ptr<char[]> work = allocate(text.size() + CountLineFeeds(text) + 1);
  if (!work) return false;
  // CR LF -> marker pair: the markers hold neither CR nor LF, so no new CR LF can form.
  ReplacePairs(text, '\r', '\n', kMarker, kMarker);
  // Every LF left is a bare one.
  std::size_t length = 0;
  for (char c : text) {
    if (c == '\n') work[length++] = '\r';
    work[length++] = c;
  }
  text.assign(work.get(), length);
  // Marker pair -> CR LF: a CR LF holds no marker, so the next pair lies after this one.
  ReplacePairs(text, kMarker, kMarker, '\r', '\n');
  return true;
}

CleanResult CleanText(std::string& text, const WorkBufferAllocator& allocate) {
  CleanResult result;
  result.transposeFailed = !TransposeLineEnds(text, allocate);

  // Protect "@@b" by turning its second "@" into the marker. Two "@@b" never overlap and the
  // change removes an "@", so no new one forms: one pass marks every one.
  for (std::size_t at = 0; at + 2 < text.size(); ++at) {
    if (text[at] == '@' && text[at + 1] == '@' && text[at + 2] == 'b') text[at + 1] = kMarker;
  }
  // "@b" -> "@@" until none is left: a "b" becomes "@" exactly when a run of "b" joins it to an
  // "@" on its left, which one pass from the left finds, carrying the "@" along the run.
  for (std::size_t at = 1; at < text.size(); ++at) {
    if (text[at] == 'b' && text[at - 1] == '@') text[at] = '@';
  }
  if (text.find('@') != std::string::npos) {
    std::unique_ptr<char[]> work = allocate(text.size() + 1);
    if (!work) {
      result.cleanFailed = true;
      return result;
    }
    std::size_t length = 0;
    for (char c : text) {
      if (c != '@') work[length++] = c;
    }
    text.assign(work.get(), length);
  }
  // Marker 'b' -> "@b": the "@" is no marker, so no new pair forms.
  ReplacePairs(text, kMarker, 'b', '@', 'b');
  return result;
}

PreparedText PrepareMessageText(const std::string& raw, const WorkBufferAllocator& allocate) {
  PreparedText prepared;
  prepared.text = std::string(text::UpToZero(raw));
  prepared.result = CleanText(prepared.text, allocate);
  return prepared;
}

}  // namespace viewer
