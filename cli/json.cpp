#include "cli/json.h"

#include <cstdio>

#include "platform/console/console.h"
#include "text/text.h"

namespace cli {

std::string JsonString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A run that needs no escape is copied whole.
    std::size_t run = i;
    while (run < text.size() && static_cast<unsigned char>(text[run]) >= 0x20 && text[run] != '"' &&
           text[run] != '\\' && text[run] != 0x7F && static_cast<unsigned char>(text[run]) != 0xC2)
      ++run;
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
  return out + "\"";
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
    out += JsonString(field.name);
    out += ':';
    switch (field.kind) {
      case RecordField::Kind::Text:
        if (console::IsUtf8(field.value)) {
          out += JsonString(field.value);
        } else {
          // As ripgrep's JSON: the text as well as it reads, and its bytes beside it.
          out += JsonString(console::ValidUtf8(field.value));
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
  return out + "}";
}

}  // namespace cli
