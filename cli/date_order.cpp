/*
 * Holds messages back to pass them on by date. Format puts an eight-digit date before the inner
 * formatter's bytes, AddFormatted cuts it off again as the sort key, and Deliver sorts and hands
 * on the rest. Whoever runs the search must call Deliver after the last folder, since only a
 * folder's start triggers it here.
 */
#include "cli/date_order.h"

#include <algorithm>
#include <cstdio>

#include "search/hit_row.h"

namespace cli {
namespace {

// The key before a message's bytes: its date number in eight digits.
constexpr std::size_t kKeyLength = 8;

}  // namespace

DateOrderedObserver::DateOrderedObserver(search::SearchObserver& inner, bool eachFolder)
    : inner_(inner), formatter_(*inner.Formatter()), eachFolder_(eachFolder) {}

void DateOrderedObserver::FolderStarted(const std::string& displayName) {
  // This callback returns nothing, so a refusal is remembered and reported by the next
  // AddFormatted.
  if (eachFolder_ && !Deliver()) refused_ = true;
  inner_.FolderStarted(displayName);
}

void DateOrderedObserver::Format(const search::FoundMessage& message, std::string& out) const {
  char key[kKeyLength + 1];
  std::snprintf(key, sizeof key, "%08ld", search::DateNumber(search::DateOf(message.hit)));
  out.append(key, kKeyLength);
  formatter_.Format(message, out);
}

bool DateOrderedObserver::AddRow(const std::string& row, const search::FoundMessage& message) {
  std::string bytes;
  Format(message, bytes);
  return AddFormatted(row, bytes);
}

bool DateOrderedObserver::AddFormatted(const std::string& row, std::string_view bytes) {
  held_.push_back({std::stol(std::string(bytes.substr(0, kKeyLength))), row, std::string(bytes.substr(kKeyLength))});
  return !refused_;
}

bool DateOrderedObserver::Deliver() {
  std::stable_sort(held_.begin(), held_.end(), [](const Held& a, const Held& b) { return a.date < b.date; });
  // Emptying held_ before the loop means an early return leaves nothing behind.
  std::vector<Held> held;
  held.swap(held_);
  for (const Held& message : held) {
    if (!inner_.AddFormatted(message.row, message.bytes)) return false;
  }
  return true;
}

}  // namespace cli
