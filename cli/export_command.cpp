// quarrix export: every message of the chosen folders, or those a query matches, written out in
// a format today's mail programs and scripts read: mbox (mboxrd), a tree of .eml files, CSV or
// JSON Lines. The core's search walks the cabinet; each message found is written at once, so
// only one message file is held in memory. Every file is written under a temporary name and
// renamed when complete.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unordered_set>

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "cabinet/windows1252.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/mail_format.h"
#include "cli/message_record.h"
#include "cli/output_buffer.h"
#include "cli/search_arguments.h"
#include "platform/console/console.h"
#include "platform/dosfs/dosfs.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

const char kUsage[] =
    "usage: quarrix export [--raw] INDEX [OPTION]... [TERM [JOIN TERM]] --format mbox|eml|csv|jsonl\n"
    "                      --out PATH\n";
const char kHelp[] =
    "Exports the messages of the cabinet index INDEX (a cabinet.dat): every message of the folders\n"
    "chosen (all by default, the baskets included), or those the query matches; each message of\n"
    "a thread file on its own.\n"
    "  --format mbox   one mbox file (mboxrd) at PATH, as mail programs import it\n"
    "  --format eml    one .eml file per message under the directory PATH, one directory per\n"
    "                  folder (names made safe for every file system)\n"
    "  --format csv    one CSV file (RFC 4180, UTF-8, a header line), a record per message\n"
    "  --format jsonl  one JSON Lines file, an object per message\n"
    "  --out PATH      where the export goes; an existing file is never replaced without --force\n"
    "  --force         replace existing files\n"
    "  --domain NAME   the domain of the mail addresses made from the service's screen names\n"
    "                  (default 'invalid', a name reserved never to be reached)\n"
    "  --folder NAME   export the folders with this display name (repeatable)\n"
    "  --american      the 'date' field as month/day/year (csv and jsonl)\n"
    "  --threads N     read the cabinet on N threads (default: the processors this process may\n"
    "                  use); the messages come in the same order whatever N is\n"
    "  --raw           patterns and folder names as the cabinet's own bytes; only right after\n"
    "                  'export'. The export itself is UTF-8 always.\n"
    "TERM, FIELD and JOIN as for 'quarrix search'. Mail dates are the receipt date, or else the\n"
    "sent date, at noon (the time of day is not stored). Message texts are converted from\n"
    "Windows-1252 to UTF-8 with LF line ends (CR LF in .eml files), up to a zero byte.\n"
    "A progress line goes to standard error when it is a terminal; files that cannot be read\n"
    "are passed over with a line each, and the export ends with how many messages it wrote.\n"
    "Exit status: 0 the export is complete, 2 an error (nothing is left under the final name).\n";

enum class Format { None, Mbox, Eml, Csv, Jsonl };

struct ExportOptions {
  Format format = Format::None;
  std::string out;  // as the file services take it
  std::string domain = "invalid";
  bool force = false;
};

std::FILE* OpenForWriting(const fs::path& path) {
#ifdef _WIN32
  return _wfopen(path.c_str(), L"wb");
#else
  return std::fopen(path.c_str(), "wb");
#endif
}

// One output file, written under a temporary name beside its final name and renamed to it
// by Commit. Destroyed uncommitted, it removes the temporary file.
class ExportFile : public OutputBuffer {
 public:
  ~ExportFile() override {
    if (file_) std::fclose(file_);
    if (!temporary_.empty()) {
      std::error_code ignored;
      fs::remove(temporary_, ignored);
    }
  }

  // False with `error` set when the file exists (and `force` is not given) or cannot be made.
  bool Open(const fs::path& final, bool force, std::string& error) {
    std::error_code code;
    if (!force && fs::exists(fs::symlink_status(final, code))) {
      error = "'" + final.string() + "' exists (--force replaces it)";
      return false;
    }
    final_ = final;
    for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
      fs::path candidate = final;
      candidate.replace_filename("." + final.filename().string() + ".part" + std::to_string(attempt));
      if (fs::exists(fs::symlink_status(candidate, code))) continue;
      file_ = OpenForWriting(candidate);
      if (file_) temporary_ = candidate;
      // The file's own buffer makes the large writes; the stream's would split them.
      if (file_) std::setvbuf(file_, nullptr, _IONBF, 0);
    }
    if (!file_) error = "cannot create a file beside '" + final.string() + "'";
    return file_ != nullptr;
  }

  // False once a write failed.
  bool Good() const { return written_; }

  // Bytes made elsewhere (a worker's messages): a large run of them is written as it stands.
  bool Write(std::string_view bytes) {
    if (bytes.size() < kWriteBytes / 2) {
      Append(bytes);
    } else {
      Flush();
      WriteOut(bytes);
    }
    return written_;
  }

  bool Commit(std::string& error) {
    Flush();
    ReleaseReserve();
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    std::error_code code;
    if (!written_ || !closed) {
      error = "cannot write '" + final_.string() + "'";
      return false;
    }
    fs::rename(temporary_, final_, code);
    if (code) {
      error = "cannot rename the finished export to '" + final_.string() + "'";
      return false;
    }
    temporary_.clear();
    return true;
  }

 private:
  // An export is hundreds of megabytes for a big cabinet: it is written a mebibyte at a time.
  static constexpr std::size_t kWriteBytes = 1 << 20;

  char* MakeRoom(std::size_t bytes) override {
    Flush();
    if (bytes > capacity_) {
      capacity_ = bytes > kWriteBytes ? bytes : kWriteBytes;
      buffer_.reset(new char[capacity_]);
      Use(buffer_.get(), capacity_);
    }
    return Room(bytes);
  }

  void Flush() {
    WriteOut(Written());
    Use(buffer_.get(), capacity_);
  }

  void WriteOut(std::string_view bytes) {
    if (!written_ || bytes.empty()) return;
    Reserve(bytes.size());
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) written_ = false;
    size_ += bytes.size();
  }

#if defined(__linux__)
  // The file's blocks are reserved ahead of the writes, 64 MiB at a time, beyond its end: the
  // file system then allocates them in large runs, not page by page as the writes come (on ext4
  // a quarter of the kernel's time for the writes). Only a hint: when it is refused the writes
  // go on as they would. What is left of the reserve beyond the end is given back at the end.
  // A file written in one go (an .eml file) reserves nothing.
  void Reserve(std::size_t bytes) {
    constexpr off_t kReserveStep = off_t{64} << 20;
    if (size_ == 0 || !reserving_ || static_cast<off_t>(size_ + bytes) <= reserved_) return;
    reserving_ = fallocate(fileno(file_), FALLOC_FL_KEEP_SIZE, reserved_, kReserveStep) == 0;
    if (reserving_) reserved_ += kReserveStep;
  }

  void ReleaseReserve() {
    if (reserved_ <= static_cast<off_t>(size_)) return;
    // The file holds what was written either way: a failure only leaves the blocks reserved.
    const int released = ftruncate(fileno(file_), static_cast<off_t>(size_));
    static_cast<void>(released);
  }

  off_t reserved_ = 0;
  bool reserving_ = true;
#else
  void Reserve(std::size_t) {}
  void ReleaseReserve() {}
#endif

  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;  // bytes written to the file
  fs::path final_;
  fs::path temporary_;
  bool written_ = true;
};

// The Message-IDs of the messages of one file: "<KEY.POSITION" and `suffix`
// (".quarrix@DOMAIN>").
class MessageIds {
 public:
  MessageIds(const search::FoundMessage& message, std::string_view suffix) : suffix_(suffix) {
    PutFileKey(message.folder.reference, FileNameOf(message.hit.path), key_);
  }

  // The most bytes of an id.
  std::size_t Room() const { return kFileKeyLength + suffix_.size() + 24; }

  char* Put(long position, char* out) const {
    *out++ = '<';
    out = cli::Put(std::string_view(key_, kFileKeyLength), out);
    *out++ = '.';
    out = std::to_chars(out, out + 20, position).ptr;
    return cli::Put(suffix_, out);
  }

  std::string Of(long position) const {
    std::string id(Room(), '\0');
    id.resize(static_cast<std::size_t>(Put(position, id.data()) - id.data()));
    return id;
  }

 private:
  char key_[kFileKeyLength];
  const std::string_view suffix_;
};

// A header string in UTF-8 up to its zero byte: itself when it is ASCII (most are), else
// converted into `converted`.
std::string_view Utf8View(std::string_view cabinetText, std::string& converted) {
  // Eight bytes at a time while none of them is zero or above 0x7F, then one at a time.
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  std::size_t i = 0;
  for (std::uint64_t word; cabinetText.size() - i >= 8; i += 8) {
    std::memcpy(&word, cabinetText.data() + i, 8);
    if ((((word - kOnes) & ~word) | word) & (0x80 * kOnes)) break;
  }
  for (; i < cabinetText.size(); ++i) {
    const auto c = static_cast<unsigned char>(cabinetText[i]);
    if (c == 0) return cabinetText.substr(0, i);
    if (c >= 0x80) {
      converted = Utf8UpToZero(cabinetText);
      return converted;
    }
  }
  return cabinetText;
}

std::string_view Utf8View(const cabinet::FieldText& field, std::string& converted) {
  return field.located ? Utf8View(field.text, converted) : std::string_view();
}

// Writes one header line: `name`, what `value` writes at the place it is given (at most `room`
// bytes) and `lineEnd`.
template <typename Value>
void PutHeader(OutputBuffer& out, std::string_view name, std::size_t room, std::string_view lineEnd,
               const Value& value) {
  char* const place = out.Room(name.size() + room + lineEnd.size());
  out.Wrote(PutLineEnd(lineEnd, value(Put(name, place))));
}

// A thread's message n replies to message n - 1; References names the first message and at
// most the nine before this one, which keeps it short in long threads.
constexpr long kReferencesKept = 10;

// The text with a line end after its last line, as a message body has.
std::string EndedText(std::string text) {
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string CsvField(const std::string& value) {
  if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string CsvLine(const std::vector<RecordField>& fields, bool names) {
  std::string line;
  for (const RecordField& field : fields) {
    if (&field != &fields.front()) line += ',';
    line += CsvField(names ? field.name : field.value);
  }
  return line + "\r\n";
}

// A file or directory name that every file system takes: no separators, no characters that
// Windows forbids, no control characters, no trailing dots or blanks, not a device name, not
// empty, at most 100 bytes (cut between characters).
std::string SafeName(std::string name) {
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F ||
        std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
      c = '_';
  }
  if (name.size() > 100) {
    std::size_t end = 100;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    name.resize(end);
  }
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  std::string upper;
  for (char c : name.substr(0, name.find('.'))) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  static const char* const kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                         "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                         "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
  for (const char* device : kDevices) {
    if (upper == device) return "_" + name;
  }
  return name.empty() ? std::string("_") : name;
}

// The record of one message in the single output file of mbox, csv and jsonl. The parallel run
// formats on its workers, so this reads only what stays the same during the run.
class RecordFormatter : public search::MessageFormatter {
 public:
  RecordFormatter(const ExportOptions& options, search::DateOrder order)
      : options_(options), order_(order), idSuffix_(".quarrix@" + options.domain + ">") {}

  void Format(const search::FoundMessage& message, std::string& out) const override {
    StringOutput output(out);
    Write(message, output);
    output.Finish();
  }

  // The same, written to `out`.
  void Write(const search::FoundMessage& message, OutputBuffer& out) const {
    switch (options_.format) {
      case Format::Mbox:
        WriteHeaders(message, "\n", true, out);
        if (message.texts.text.located) AppendMboxBody(message.texts.text.text, out);
        out.Append("\n");
        break;
      case Format::Csv:
        out.Append(CsvLine(MessageRecord(message, order_, Ids(message).Of(message.hit.position)), false));
        break;
      case Format::Jsonl:
        out.Append(JsonObject(MessageRecord(message, order_, Ids(message).Of(message.hit.position))));
        out.Append("\n");
        break;
      case Format::Eml:
      case Format::None: break;
    }
  }

  // Writes the header block, each line ended by `lineEnd`, the blank line after it included;
  // with `separator`, the mbox separator line ("From address date") before it.
  void WriteHeaders(const search::FoundMessage& message, std::string_view lineEnd, bool separator,
                    OutputBuffer& out) const {
    const search::MessageTexts& texts = message.texts;
    const std::string_view domain = options_.domain;
    std::string nameText, addressText, converted;  // strings that are not ASCII, in UTF-8
    std::string_view name = Utf8View(texts.authorName, nameText);
    std::string_view address = Utf8View(texts.authorAddress, addressText);
    const cabinet::MessageDate& date = DateOf(message.hit);
    if (separator) {
      PutHeader(out, "From ", SeparatorAddressRoom(address.size(), domain.size()) + 1 + kDateRoom, "\n", [&](char* at) {
        at = PutSeparatorAddress(address, domain, at);
        *at++ = ' ';
        return PutMboxDate(date, at);
      });
    }
    const auto mailbox = [&](char* at) { return PutMailbox(name, address, domain, lineEnd, at); };
    PutHeader(out, "From: ", MailboxRoom(name.size(), address.size(), domain.size()), lineEnd, mailbox);
    if (texts.recipientName.located || texts.recipientAddress.located) {
      name = Utf8View(texts.recipientName, nameText);
      address = Utf8View(texts.recipientAddress, addressText);
      PutHeader(out, "To: ", MailboxRoom(name.size(), address.size(), domain.size()), lineEnd, mailbox);
    }
    const auto text = [&](std::string_view value) {
      return [value, lineEnd](char* at) { return PutHeaderText(value, lineEnd, at); };
    };
    const std::string_view subject = Utf8View(message.hit.subject, converted);
    PutHeader(out, "Subject: ", HeaderTextRoom(subject.size()), lineEnd, text(subject));
    if (IsCalendarDate(date))
      PutHeader(out, "Date: ", kDateRoom, lineEnd, [&date](char* at) { return PutMailDate(date, at); });
    const long position = message.hit.position;
    const MessageIds ids = Ids(message);
    const auto id = [&ids](long of) { return [&ids, of](char* at) { return ids.Put(of, at); }; };
    PutHeader(out, "Message-ID: ", ids.Room(), lineEnd, id(position));
    if (message.recordType == cabinet::kThreadRecordType && position > 1) {
      PutHeader(out, "In-Reply-To: ", ids.Room(), lineEnd, id(position - 1));
      PutHeader(out, "References: ", kReferencesKept * (ids.Room() + lineEnd.size() + 1), lineEnd, [&](char* at) {
        at = ids.Put(1, at);
        for (long earlier = position - kReferencesKept + 1 > 2 ? position - kReferencesKept + 1 : 2; earlier < position;
             ++earlier) {
          at = PutLineEnd(lineEnd, at);
          *at++ = ' ';
          at = ids.Put(earlier, at);
        }
        return at;
      });
    }
    const std::string_view folder = Utf8View(message.hit.folderName, converted);
    PutHeader(out, "X-Quarrix-Folder: ", HeaderTextRoom(folder.size()), lineEnd, text(folder));
    // "PATH POSITION"; the position adds nothing that would need encoding. A plain path is
    // ASCII, which every system's paths keep as they stand in UTF-8 (the ANSI code pages of
    // Windows included).
    const std::string_view path = message.hit.path;
    if (IsPlainHeaderText(path)) {
      PutHeader(out, "X-Quarrix-Source: ", path.size() + 24, lineEnd, [&](char* at) {
        at = Put(path, at);
        *at++ = ' ';
        return std::to_chars(at, at + 20, position).ptr;
      });
    } else {
      const std::string source = console::PathToUtf8(std::string(path)) + " " + std::to_string(position);
      PutHeader(out, "X-Quarrix-Source: ", HeaderTextRoom(source.size()), lineEnd, text(source));
    }
    out.Append(lineEnd.size() == 1 ? mimeLines_[0] : mimeLines_[1]);
  }

 private:
  MessageIds Ids(const search::FoundMessage& message) const { return MessageIds(message, idSuffix_); }

  // The MIME header lines and the blank line after them, with LF and with CR LF.
  static std::string MimeLines(std::string_view lineEnd) {
    std::string lines;
    for (std::string_view line :
         {"MIME-Version: 1.0", "Content-Type: text/plain; charset=utf-8", "Content-Transfer-Encoding: 8bit", ""})
      lines.append(line).append(lineEnd);
    return lines;
  }

  const ExportOptions& options_;
  const search::DateOrder order_;
  const std::string idSuffix_;
  const std::string mimeLines_[2] = {MimeLines("\n"), MimeLines("\r\n")};
};

class ExportObserver : public search::SearchObserver {
 public:
  ExportObserver(const ExportOptions& options, search::DateOrder order, long total)
      : options_(options), order_(order), total_(total), formatter_(options, order) {}

  bool EnterDirectory(const std::string& directory) override { return dosfs::IsDirectory(directory); }

  void FolderStarted(const std::string& displayName) override {
    folderDirectory_.clear();
    emlNames_.clear();
    folderName_ = displayName;
  }

  bool OpenFailed(const std::string& fileName) override {
    EndProgressLine();
    std::fprintf(stderr, "quarrix export: cannot read the file '%s' of the folder '%s'; passed over\n",
                 fileName.c_str(), cabinet::Windows1252ToUtf8(folderName_).c_str());
    ++passedOver_;
    return true;
  }

  bool AddRow(const std::string&, const search::FoundMessage& message) override {
    if (options_.format == Format::Eml) {
      if (!WriteEml(message)) return false;
    } else {
      formatter_.Write(message, single_);
      if (!Check(single_.Good())) return false;
    }
    return Counted();
  }

  // Every format but eml (a file per message, named as the folder goes) is formatted on the
  // parallel run's workers.
  const search::MessageFormatter* Formatter() const override {
    return options_.format == Format::Eml ? nullptr : &formatter_;
  }

  bool AddFormatted(const std::string&, std::string_view bytes) override {
    return Check(single_.Write(bytes)) && Counted();
  }

  // Opens the single output file of mbox, csv and jsonl, with the csv header line.
  bool Begin(std::string& error) {
    if (options_.format == Format::Eml) {
      std::error_code code;
      fs::create_directories(options_.out, code);
      if (!fs::is_directory(options_.out, code)) {
        error = "cannot make the directory '" + options_.out + "'";
        return false;
      }
      return true;
    }
    if (!single_.Open(fs::path(options_.out), options_.force, error)) return false;
    if (options_.format == Format::Csv) {
      search::HitFields hit;
      search::MessageTexts texts;
      const cabinet::FolderRow folder;
      const search::FoundMessage none{hit, folder, 0, texts};
      single_.Write(CsvLine(MessageRecord(none, order_, ""), true));
    }
    return true;
  }

  bool Finish(std::string& error) {
    EndProgressLine();
    if (!error_.empty()) {
      error = error_;
      return false;
    }
    return options_.format == Format::Eml || single_.Commit(error);
  }

  long Written() const { return written_; }
  long PassedOver() const { return passedOver_; }

 private:
  bool Counted() {
    ++written_;
    ShowProgress();
    return true;
  }

  bool Check(bool written) {
    if (!written) error_ = "cannot write '" + options_.out + "'";
    return written;
  }

  // OUT/<folder>/<file>[-<position>].eml; a folder whose safe name another folder took first
  // gets " (2)", " (3)" ...; a name within a folder likewise.
  bool WriteEml(const search::FoundMessage& message) {
    if (folderDirectory_.empty()) {
      const std::string base = SafeName(console::PathFromUtf8(Utf8UpToZero(message.hit.folderName)));
      std::string name = base;
      for (int n = 2; !folderNames_.insert(name).second; ++n) name = base + " (" + std::to_string(n) + ")";
      folderDirectory_ = fs::path(options_.out) / name;
      std::error_code code;
      fs::create_directories(folderDirectory_, code);
    }
    std::string stem = SafeName(std::string(FileNameOf(message.hit.path)));
    if (message.hit.position > 0) stem += "-" + std::to_string(message.hit.position);
    std::string name = stem + ".eml";
    for (int n = 2; !emlNames_.insert(name).second; ++n) name = stem + " (" + std::to_string(n) + ").eml";
    ExportFile file;
    std::string error;
    const bool opened = file.Open(folderDirectory_ / name, options_.force, error);
    if (opened) {
      formatter_.WriteHeaders(message, "\r\n", false, file);
      file.Append(WithCrLf(EndedText(ExportText(message))));
    }
    if (!opened || !file.Commit(error)) {
      error_ = error.empty() ? "cannot write '" + (folderDirectory_ / name).string() + "'" : error;
      return false;
    }
    return true;
  }

  void ShowProgress() {
    if (total_ < 0 || (written_ % 100 != 0 && written_ != total_)) return;
    std::fprintf(stderr, "\rquarrix export: %ld / %ld messages", written_, total_);
    progressShown_ = true;
  }

  void EndProgressLine() {
    if (progressShown_) std::fputc('\n', stderr);
    progressShown_ = false;
  }

  const ExportOptions& options_;
  const search::DateOrder order_;
  const long total_;  // -1: no progress line
  const RecordFormatter formatter_;
  ExportFile single_;
  std::string error_;
  std::string folderName_;
  fs::path folderDirectory_;
  std::unordered_set<std::string> folderNames_;
  std::unordered_set<std::string> emlNames_;  // of the folder in hand
  long written_ = 0;
  long passedOver_ = 0;
  bool progressShown_ = false;
};

// Counts what an export will write, for its progress line.
class CountingObserver : public search::SearchObserver {
 public:
  bool EnterDirectory(const std::string& directory) override { return dosfs::IsDirectory(directory); }
  bool OpenFailed(const std::string&) override { return true; }
  bool AddRow(const std::string&, const search::FoundMessage&) override { return true; }
};

}  // namespace

int RunExport(const Arguments& arguments, const TextCodec& codec) {
  for (std::size_t i = 0; i < arguments.size() && i < 2; ++i) {
    if (IsHelpOption(arguments[i]))
      return PrintHelp("quarrix export", std::string(kUsage) + kTermSyntax + kHelp + kCacheOptionsHelp);
  }
  ExportOptions options;
  const OwnOption exportOption = [&](const Arguments& given, std::size_t& at, std::string& error) {
    const std::string& argument = given[at];
    if (argument == "--force") {
      options.force = true;
      return true;
    }
    if (argument != "--format" && argument != "--out" && argument != "--domain") return false;
    if (++at == given.size()) {
      error = argument + " needs a value";
      return true;
    }
    const std::string& value = given[at];
    if (argument == "--out") {
      options.out = codec.PathArgument(value);
    } else if (argument == "--domain") {
      if (!IsDomainName(value)) error = "'" + value + "' is not a domain name";
      options.domain = value;
    } else {
      options.format = value == "mbox"    ? Format::Mbox
                       : value == "eml"   ? Format::Eml
                       : value == "csv"   ? Format::Csv
                       : value == "jsonl" ? Format::Jsonl
                                          : Format::None;
      if (options.format == Format::None) error = "unknown format '" + value + "'";
    }
    return true;
  };
  SearchArguments parsed;
  ArgumentError argumentError = ParseSearchArguments(arguments, codec, false, exportOption, parsed);
  if (argumentError.text.empty() && options.format == Format::None) argumentError = "missing --format";
  if (argumentError.text.empty() && options.out.empty()) argumentError = "missing --out";
  if (!argumentError.text.empty()) {
    std::fprintf(stderr, "quarrix export: %s\n", argumentError.text.c_str());
    if (argumentError.form) std::fputs(kUsage, stderr);
    return 2;
  }

  search::SearchRequest request;
  request.everyMessage = parsed.query.Count == 0;
  request.eachThreadMessage = true;
  search::SearchOutcome outcome;
  long total = -1;
  if (console::IsTerminal(stderr)) {
    CountingObserver counter;
    if (RunCabinetSearch("export", codec, parsed, request, counter, outcome) == RunResult::Failed) return 2;
    total = outcome.rowsAdded;
  }
  ExportObserver observer(options, parsed.dateOrder, total);
  std::string error;
  if (!observer.Begin(error)) {
    std::fprintf(stderr, "quarrix export: %s\n", error.c_str());
    return 2;
  }
  // A run that failed has said why; its file is removed with the observer, uncommitted.
  if (RunCabinetSearch("export", codec, parsed, request, observer, outcome) == RunResult::Failed) return 2;
  if (!observer.Finish(error)) {
    std::fprintf(stderr, "quarrix export: %s\n", error.c_str());
    return 2;
  }
  std::fprintf(stderr, "quarrix export: %ld message%s written to '%s'; %ld file%s passed over\n", observer.Written(),
               observer.Written() == 1 ? "" : "s", options.out.c_str(), observer.PassedOver(),
               observer.PassedOver() == 1 ? "" : "s");
  return 0;
}

}  // namespace cli
