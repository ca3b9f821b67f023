// What `quarrix export` was asked to write.
#pragma once

#include <string>

namespace cli {

enum class ExportFormat { None, Mbox, Eml, Maildir, Csv, Jsonl };

struct ExportOptions {
  ExportFormat format = ExportFormat::None;
  std::string out;  // as the file services take it
  std::string domain = "invalid";
  bool force = false;
  bool perFolder = false;  // mbox: a mailbox per folder under the directory `out`
};

}  // namespace cli
