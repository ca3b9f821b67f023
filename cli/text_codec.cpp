/*
 * Fixes the choice between raw and converted text once, at construction, and each later call
 * branches on it. Text to be matched goes through ToCabinet and cabinet text to be shown through
 * FromCabinet, while PathArgument bypasses Windows-1252 altogether.
 */
#include "cli/text_codec.h"

#include "cabinet/windows1252.h"
#include "platform/console/console.h"

namespace cli {

// A terminal that does not take UTF-8 forces raw mode even when `raw` is false.
TextCodec::TextCodec(bool raw) : raw_(raw || !console::TakesUtf8()) {}

bool TextCodec::ToCabinet(const std::string& argument, std::string& bytes, std::string& error) const {
  if (raw_) {
    bytes = argument;
    return true;
  }
  const cabinet::EncodeResult result = cabinet::Utf8ToWindows1252(argument, bytes);
  switch (result.error) {
    case cabinet::EncodeError::None: return true;
    case cabinet::EncodeError::NotUtf8:
      error = "'" + argument + "' is not UTF-8 text (--raw takes it as the cabinet's bytes)";
      return false;
    case cabinet::EncodeError::Unrepresentable:
      error = "the character " + cabinet::CharacterName(result.character) + " '" + cabinet::Utf8Of(result.character) +
              "' cannot occur in the cabinet (Windows-1252 has no such character)";
      return false;
  }
  // Reached only with an error value outside the cases above; `error` then stays as passed in.
  return false;
}

std::string TextCodec::FromCabinet(std::string_view bytes) const {
  if (raw_) return std::string(bytes);
  return cabinet::Windows1252ToUtf8(bytes);
}

std::string TextCodec::PathArgument(const std::string& argument) const {
  return raw_ ? argument : console::PathFromUtf8(argument);
}

}  // namespace cli
