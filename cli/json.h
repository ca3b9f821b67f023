// JSON text for the command line's --json and the jsonl export: one object per line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cli {

// `text` (UTF-8) as a JSON string, quotes included. Control characters (C0, DEL and C1) are
// escaped as \uXXXX, so every line stays one line and shows what it holds.
std::string JsonString(std::string_view text);
// The same, appended to `out`.
void AppendJsonString(std::string_view text, std::string& out);

// A named value of a record: the same list makes a JSON object and a CSV row.
struct RecordField {
  enum class Kind { Text, Number, Null };
  std::string name;
  Kind kind = Kind::Text;
  std::string value;  // text (UTF-8 but for a path's bytes), or the digits of a number
};

RecordField TextField(std::string name, std::string value);
RecordField NumberField(std::string name, long long value);
// A text that may be absent: null in JSON, empty in CSV.
RecordField OptionalTextField(std::string name, std::string value);

// {"name":value,...} without a line end. A text value that is not UTF-8 (a path on POSIX) is
// written with U+FFFD for the bytes that are not, and a field "name_bytes" beside it holds
// its bytes in base64.
std::string JsonObject(const std::vector<RecordField>& fields);

}  // namespace cli
