// What `quarrix export` was asked to write.
#pragma once

#include <string>

namespace cli {

enum class ExportFormat { None, Mbox, Eml, Csv, Jsonl };

struct ExportOptions {
  ExportFormat format = ExportFormat::None;
  std::string out;  // as the file services take it
  std::string domain = "invalid";
  bool force = false;
};

}  // namespace cli
