// The header block of an exported message (RFC 5322 with MIME), for mbox and eml: From, To,
// Subject, Date, Message-ID and the thread's In-Reply-To and References, the folder and the
// message's source, the MIME lines. The pieces each line is made of are in mail_format.h.
#pragma once

#include <string>
#include <string_view>

#include "cli/output_buffer.h"
#include "search/search_engine.h"

namespace cli {

class MailHeaderWriter {
 public:
  // `domain`: the domain of the addresses made from the service's screen names, and of the
  // Message-IDs.
  explicit MailHeaderWriter(std::string_view domain);

  // Writes the header block of `message`, each line ended by `lineEnd` (LF or CR LF), the blank
  // line after it included; with `separator`, the mbox separator line ("From address date")
  // before it.
  void Write(const search::FoundMessage& message, std::string_view lineEnd, bool separator, OutputBuffer& out) const;

  // The Message-ID that Write gives `message`, for the csv and jsonl records.
  std::string MessageId(const search::FoundMessage& message) const;

 private:
  const std::string domain_;
  const std::string idSuffix_;      // ".quarrix@DOMAIN>"
  const std::string mimeLines_[2];  // the MIME lines and the blank line, with LF and with CR LF
};

}  // namespace cli
