/*
 * Wraps the list box messages as methods and speeds up long runs of sorted inserts. The wrappers
 * keep no state; they ask the control each time. SortedListAdder holds one sort key per string in
 * list order, finds the place for a new one by binary search and inserts there by index. Between
 * two calls to Add, changes made by others are noticed by the count alone.
 */
#include "platform/owl/list_box.h"

#include <string_view>

#include "text/text.h"

namespace owl {

int TListBox::AddString(const std::string& text) {
  return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

std::string SortedListAdder::KeyOf(const std::string& text) const {
  // The list box keeps the text as far as its first zero, converted from the ANSI code page.
  const int length = static_cast<int>(text::UpToZero(text).size());
  std::wstring wide(length, L'\0');
  // The buffer has one wide character per byte and is then cut to the number really converted; a
  // failed conversion returns 0 and leaves it empty.
  if (length > 0) wide.resize(MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), length));
  const LCID locale = static_cast<LCID>(locale_);
  const DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE;
  // Most keys fit in a few bytes per character: one call makes them; a longer one is sized first.
  std::string key(wide.size() * 8 + 64, '\0');
  // With LCMAP_SORTKEY the output is bytes, not wide characters, hence the cast and a size counted
  // in bytes. A text of 20 characters starts with 20 * 8 + 64 = 224.
  int bytes = LCMapStringW(locale, flags, wide.data(), static_cast<int>(wide.size()),
                           reinterpret_cast<LPWSTR>(key.data()), static_cast<int>(key.size()));
  if (bytes == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    // Without an output buffer the call returns the number of bytes it needs.
    key.assign(LCMapStringW(locale, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0), '\0');
    bytes = LCMapStringW(locale, flags, wide.data(), static_cast<int>(wide.size()),
                         reinterpret_cast<LPWSTR>(key.data()), static_cast<int>(key.size()));
  }
  // An empty text or a failed call gives an empty key, which sorts before all others.
  key.resize(bytes > 0 ? bytes : 0);
  return key;
}

void SortedListAdder::Keep(std::size_t place, const std::string& key) {
  // The span has to be made before the bytes are appended, as the store's old size is where the
  // new key starts: with 300 bytes stored, a key of 12 becomes {300, 12}, whatever its place in
  // the list.
  keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(place),
               {static_cast<std::uint32_t>(keyBytes_.size()), static_cast<std::uint32_t>(key.size())});
  keyBytes_ += key;
}

int SortedListAdder::Add(const std::string& text) {
  const int count = list_.GetCount();
  // A negative count is an error from the control, so the string takes the ordinary way and the
  // caller gets that result.
  if (count < 0) return list_.AddString(text);
  // A count that differs from the number of keys means that something else changed the list, so
  // all keys are made again. Having no keys leads here too, which reads the locale before the
  // first key is made.
  if (static_cast<std::size_t>(count) != keys_.size() || keys_.empty()) {
    locale_ = static_cast<unsigned long>(list_.SendMessage(LB_GETLOCALE));
    keyBytes_.clear();
    keys_.clear();
    for (int i = 0; i < count; ++i) Keep(keys_.size(), KeyOf(list_.GetString(i)));
  }
  const std::string key = KeyOf(text);
  // The view is valid only until Keep appends to the store, which may move its bytes; the search
  // is over by then.
  const std::string_view store(keyBytes_);
  // The list box's own search: an equal string found is the place, else the first greater.
  int low = 0;
  int high = count - 1;
  int place = -1;
  // For D in a list of A, C, E, G: C at 1 is smaller, so low becomes 2; E at 2 is greater, so high
  // becomes 1. The search ends with low at 2, the place before E.
  while (low <= high && place < 0) {
    const int middle = (low + high) / 2;
    // The view compares characters as unsigned bytes, the order in which sort keys are meant to be
    // compared.
    const int order = store.substr(keys_[middle].at, keys_[middle].size).compare(key);
    if (order == 0)
      place = middle;
    else if (order > 0)
      high = middle - 1;
    else
      low = middle + 1;
  }
  if (place < 0) place = low;
  // LB_INSERTSTRING does not sort, even in a list box with LBS_SORT, so the place found is used as
  // it is.
  const int added = static_cast<int>(list_.SendMessage(LB_INSERTSTRING, place, reinterpret_cast<LPARAM>(text.c_str())));
  // Only a string that went in gets a key, which keeps the number of keys equal to the count.
  if (added >= 0) Keep(static_cast<std::size_t>(added), key);
  return added;
}

int TListBox::DeleteString(int index) { return static_cast<int>(SendMessage(LB_DELETESTRING, index)); }

void TListBox::ClearList() { SendMessage(LB_RESETCONTENT); }

int TListBox::GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }

int TListBox::GetStringLen(int index) const { return static_cast<int>(SendMessage(LB_GETTEXTLEN, index)); }

std::string TListBox::GetString(int index) const { return ItemText(LB_GETTEXTLEN, LB_GETTEXT, index); }

int TListBox::GetSelIndex() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }

int TListBox::SetSelIndex(int index) { return static_cast<int>(SendMessage(LB_SETCURSEL, index)); }

int TListBox::GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT)); }

std::vector<int> TListBox::GetSelIndexes() const {
  const int count = GetSelCount();
  // A single-selection list box answers LB_ERR here, which gives an empty result just as no
  // selection does.
  if (count <= 0) return {};
  std::vector<int> indexes(count);
  const int got = static_cast<int>(SendMessage(LB_GETSELITEMS, count, reinterpret_cast<LPARAM>(indexes.data())));
  indexes.resize(got < 0 ? 0 : got);
  return indexes;
}

int TListBox::SetSel(int index, bool select) { return static_cast<int>(SendMessage(LB_SETSEL, select, index)); }

int TListBox::SetSelItemRange(bool select, int first, int last) {
  // The order of the two ends carries the choice: items 2 to 5 are sent as 2, 5 to select and as
  // 5, 2 to deselect.
  return static_cast<int>(SendMessage(LB_SELITEMRANGEEX, select ? first : last, select ? last : first));
}

bool TListBox::SetTabStops(const std::vector<int>& dialogUnits) {
  return SendMessage(LB_SETTABSTOPS, dialogUnits.size(), reinterpret_cast<LPARAM>(dialogUnits.data())) != 0;
}

int TListBox::GetCaretIndex() const { return static_cast<int>(SendMessage(LB_GETCARETINDEX)); }

int TListBox::SetCaretIndex(int index) { return static_cast<int>(SendMessage(LB_SETCARETINDEX, index)); }

int TListBox::GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }

}  // namespace owl
