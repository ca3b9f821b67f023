// One found message as named fields for scripts (--json, the csv and jsonl exports), its
// dates in today's forms, and the stable identity an export gives it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cabinet/message_file.h"
#include "cli/json.h"
#include "search/search_engine.h"

namespace cli {

// "1996-03-05"; empty when not a calendar date.
std::string IsoDate(const cabinet::MessageDate& date);
// The most bytes PutMailDate and PutMboxDate write.
inline constexpr std::size_t kDateRoom = 32;
// RFC 5322: "Tue, 05 Mar 1996 12:00:00 -0000". The time of day is not stored: noon, in a zone
// that is not known (-0000). Nothing when not a calendar date. Written at `out`; the end of it.
char* PutMailDate(const cabinet::MessageDate& date, char* out);
// The mbox separator's date, as asctime writes it: "Tue Mar  5 12:00:00 1996"; the start of
// 1970 when not a calendar date.
char* PutMboxDate(const cabinet::MessageDate& date, char* out);

// The date of a mail's Date header: the receipt date when it is a calendar date from 1900 on
// (RFC 5322 has no earlier years), else the sent date when it is one; else none.
const cabinet::MessageDate* MailDateOf(const search::HitFields& hit);

// A header string or text of the cabinet's (Windows-1252) as the program shows it, up to its
// first zero byte, in UTF-8.
std::string Utf8UpToZero(std::string_view cabinetText);

// The file name of a row's path (after its last separator).
std::string_view FileNameOf(std::string_view path);

// The fields of a result row, by name: folder, folder_reference, second_header, subject, date
// (as the row shows it), date_iso, date_kind ("received" or "sent"), path, position.
std::vector<RecordField> RowRecord(const search::FoundMessage& message, search::DateOrder order);
// RowRecord and every other field of the message: record_type, author_name, author_address,
// recipient_name, recipient_address, sent_iso, received_iso, message_id, text.
std::vector<RecordField> MessageRecord(const search::FoundMessage& message, search::DateOrder order,
                                       const std::string& messageId);

// The message text as the program shows it (up to its first zero byte, the "@" codes removed,
// 0xAC 0xAC made a line end; viewer::PrepareMessageText), still in the cabinet's bytes: the
// text itself when there is nothing to prepare, else `prepared`. Empty when not located.
std::string_view ShownText(const search::FoundMessage& message, std::string& prepared);

// The shown text as an export writes it: Windows-1252 made UTF-8, every CR LF and every lone CR
// made LF.
std::string ExportText(std::string_view shownText);
std::string ExportText(const search::FoundMessage& message);

}  // namespace cli
