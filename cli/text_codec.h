// How the command line's text meets the cabinet's Windows-1252 bytes.
//
// Converting (the default): patterns and folder names are UTF-8 text, turned into the
// cabinet's bytes before matching; the cabinet's bytes are printed as UTF-8 (which
// console::Write hands a Windows console as UTF-16). Raw (--raw, or a terminal that does not take UTF-8): bytes both
// ways, as the cabinet holds them. Paths are never converted: they are printed as the file
// system holds them.
#pragma once

#include <string>
#include <string_view>

namespace cli {

class TextCodec {
 public:
  explicit TextCodec(bool raw);

  bool Raw() const { return raw_; }

  // An argument that is matched against the cabinet (a pattern, a folder name) as the cabinet's
  // bytes. False when it holds a character that the cabinet cannot: `error` then names it.
  bool ToCabinet(const std::string& argument, std::string& bytes, std::string& error) const;
  // The cabinet's bytes as the terminal shows them.
  std::string FromCabinet(std::string_view bytes) const;
  // An argument that names a file or folder, as the file services take it.
  std::string PathArgument(const std::string& argument) const;

 private:
  bool raw_;
};

}  // namespace cli
