// The header block of an exported message (RFC 5322 with MIME), for mbox, eml and Maildir: From,
// To, Subject, Date, Message-ID and the thread's In-Reply-To and References, the folder, the
// message's source and shown date, the originals of addresses that had to be made safe, the
// MIME lines. The pieces each line is made of are in mail_format.h.
#pragma once

#include <string>
#include <string_view>

#include "cli/output_buffer.h"
#include "search/hit_row.h"
#include "search/search_engine.h"

namespace cli {

enum class BodyEncoding { EightBit, QuotedPrintable };

class MailHeaderWriter {
 public:
  // `domain`: the domain of the addresses made from the service's screen names, and of the
  // Message-IDs; `order`: the order of X-Quarrix-Date, the date as the result list shows it.
  MailHeaderWriter(std::string_view domain, search::DateOrder order);

  // Writes the header block of `message`, each line ended by `lineEnd` (LF or CR LF), the blank
  // line after it included; with `separator`, the mbox separator line ("From address date")
  // before it.
  void Write(const search::FoundMessage& message, std::string_view lineEnd, bool separator, BodyEncoding encoding,
             OutputBuffer& out) const;

  // The Message-ID that Write gives `message`, for the csv and jsonl records: made from the
  // place of the message (folder reference, file name, position) and the bytes of its file, so
  // the same message gets the same one in every export, and two messages never share one, also
  // across cabinets of the same layout.
  std::string MessageId(const search::FoundMessage& message) const;

 private:
  const std::string idEnd_;  // ".quarrix@DOMAIN>", how every Message-ID ends
  const std::string domain_;
  const search::DateOrder order_;
};

}  // namespace cli
