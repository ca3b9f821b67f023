// The record of one message in the single output file of the mbox, csv and jsonl exports. The
// parallel run formats on its workers, so a formatter reads only what stays the same during the
// run.
#pragma once

#include <string>

#include "cli/export/export_options.h"
#include "cli/export/mail_headers.h"
#include "cli/output_buffer.h"
#include "search/search_engine.h"

namespace cli {

class RecordFormatter : public search::MessageFormatter {
 public:
  RecordFormatter(const ExportOptions& options, search::DateOrder order);

  void Format(const search::FoundMessage& message, std::string& out) const override;
  // The same, written to `out`.
  void Write(const search::FoundMessage& message, OutputBuffer& out) const;

  // The first line of a csv export: the names of the fields.
  std::string CsvHeaderLine() const;

  const MailHeaderWriter& Headers() const { return headers_; }

 private:
  void WriteMbox(const search::FoundMessage& message, OutputBuffer& out) const;

  const ExportFormat format_;
  const search::DateOrder order_;
  const MailHeaderWriter headers_;
};

}  // namespace cli
