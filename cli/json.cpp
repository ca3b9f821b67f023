#include "cli/json.h"

#include <array>
#include <cstdio>

#include "platform/console/console.h"
#include "text/text.h"

namespace cli {

namespace {

// Bytes that end a run copied as it stands: the C0 controls, '"', '\\', DEL, and 0xC2, the first
// byte of a C1 control in UTF-8.
constexpr std::array<bool, 256> kRunStops = [] {
  std::array<bool, 256> stops{};
  for (int c = 0; c < 0x20; ++c) stops[c] = true;
  stops['"'] = stops['\\'] = stops[0x7F] = stops[0xC2] = true;
  return stops;
}();

}  // namespace

void AppendJsonString(std::string_view text, std::string& out) {
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A run that needs no escape is copied whole.
    std::size_t run = i;
    while (run < text.size() && !kRunStops[static_cast<unsigned char>(text[run])]) ++run;
    out.append(text.substr(i, run - i));
    if ((i = run) == text.size()) break;
    const auto c = static_cast<unsigned char>(text[i]);
    // C1 controls arrive as the two bytes 0xC2 0x80..0x9F.
    const bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (c == '"')
      out += "\\\"";
    else if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (c < 0x20 || c == 0x7F || c1) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c1 ? static_cast<unsigned char>(text[++i]) : c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

std::string JsonString(std::string_view text) {
  std::string out;
  AppendJsonString(text, out);
  return out;
}

RecordField TextField(std::string name, std::string value) {
  return {std::move(name), RecordField::Kind::Text, std::move(value)};
}

RecordField NumberField(std::string name, long long value) {
  return {std::move(name), RecordField::Kind::Number, std::to_string(value)};
}

RecordField OptionalTextField(std::string name, std::string value) {
  const RecordField::Kind kind = value.empty() ? RecordField::Kind::Null : RecordField::Kind::Text;
  return {std::move(name), kind, std::move(value)};
}

std::string JsonObject(const std::vector<RecordField>& fields) {
  std::string out = "{";
  for (const RecordField& field : fields) {
    if (out.size() > 1) out += ',';
    AppendJsonString(field.name, out);
    out += ':';
    switch (field.kind) {
      case RecordField::Kind::Text:
        if (console::IsUtf8(field.value)) {
          AppendJsonString(field.value, out);
        } else {
          // As ripgrep's JSON: the text as well as it reads, and its bytes beside it.
          AppendJsonString(console::ValidUtf8(field.value), out);
          // Base64 holds nothing a JSON string must escape.
          out += ',' + JsonString(field.name + "_bytes") + ":\"";
          text::AppendBase64(field.value, out);
          out += '"';
        }
        break;
      case RecordField::Kind::Number: out += field.value; break;
      case RecordField::Kind::Null: out += "null"; break;
    }
  }
  out += '}';
  return out;
}

}  // namespace cli
