/*
 * Counts and reports what a run could not read. An observer passes each failure in as it happens;
 * its kind decides which counter rises and whether a line goes to standard error. Summary later
 * turns the same counters into one phrase, so a new kind needs a place in both.
 */
#include "cli/command_observer.h"

#include <cstdio>

#include "cabinet/message_file.h"
#include "cli/commands.h"

namespace cli {
namespace {

std::string Counted(long count, const char* thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

}  // namespace

void ReadProblems::ListFailed(const std::string& directory, const dosfs::ReadFailure& failure) {
  ++unlisted_;
  Say("quarrix %s: cannot list the folder directory '%s': %s; only the files listed before it failed are "
      "read\n",
      command_, directory.c_str(), failure.Reason().c_str());
}

void ReadProblems::FileFailed(const std::string& directory, const std::string& fileName,
                              const dosfs::ReadFailure& failure) {
  using Kind = dosfs::ReadFailure::Kind;
  const std::string path = directory + dosfs::kSeparator + fileName;
  switch (failure.kind) {
    case Kind::None: return;
    case Kind::Gone: ++gone_; return;
    case Kind::TooLarge:
      // Counted apart from the files passed over, because the part up to the limit is still used.
      ++cut_;
      Say("quarrix %s: '%s' is %s\n", command_, path.c_str(), failure.Reason(cabinet::kMessageFileRule.limit).c_str());
      return;
    case Kind::NotRegularFile: ++notRegular_; break;
    case Kind::CannotOpen:
    case Kind::CannotRead: ++unreadable_; break;
  }
  Say("quarrix %s: cannot read '%s': %s; passed over\n", command_, path.c_str(), failure.Reason().c_str());
}

std::string ReadProblems::Summary() const {
  std::string reasons;
  // Reasons with a count of zero are left out. With unreadable_ 2, gone_ 1 and the rest zero, the
  // result is "3 files passed over (2 unreadable, 1 gone since listed)".
  const auto add = [&reasons](long count, const std::string& reason) {
    if (count == 0) return;
    reasons += (reasons.empty() ? "" : ", ") + std::to_string(count) + " " + reason;
  };
  add(unreadable_, "unreadable");
  add(notRegular_, notRegular_ == 1 ? "not a regular file" : "not regular files");
  add(gone_, "gone since listed");
  std::string summary = Counted(unreadable_ + notRegular_ + gone_, "file") + " passed over";
  if (!reasons.empty()) summary += " (" + reasons + ")";
  if (cut_ > 0) summary += ", " + Counted(cut_, "file") + " read only up to the largest message file";
  if (unlisted_ > 0) summary += ", " + Counted(unlisted_, "folder") + " not listed whole";
  return summary;
}

}  // namespace cli
