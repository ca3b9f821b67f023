// quarrix export: every message of the chosen folders, or those a query matches, written out in
// a format today's mail programs and scripts read: mbox (mboxrd), a tree of .eml files, CSV or
// JSON Lines. The core's search walks the cabinet; each message found is written at once, so
// only one message file is held in memory. The rooms of the export: the output file
// (export_file.h), the mail headers (mail_headers.h, mail_format.h), the records of the single
// file formats (record_formatter.h) and the eml tree (eml_tree.h).
#include <cstdio>
#include <string>

#include "cabinet/windows1252.h"
#include "cli/command_observer.h"
#include "cli/commands.h"
#include "cli/export/eml_tree.h"
#include "cli/export/export_file.h"
#include "cli/export/export_options.h"
#include "cli/export/mail_format.h"
#include "cli/export/record_formatter.h"
#include "cli/options.h"
#include "cli/search_arguments.h"
#include "platform/console/console.h"

namespace cli {
namespace {

const char kIntro[] =
    "Exports the messages of the cabinet index INDEX (a cabinet.dat): every message of the folders\n"
    "chosen (all by default, the baskets included), or those the query matches; each message of\n"
    "a thread file on its own.\n";
const char kOutro[] =
    "TERM, FIELD and JOIN as for 'quarrix search'. Mail dates are the receipt date, or else the\n"
    "sent date, at noon (the time of day is not stored). Message texts are converted from\n"
    "Windows-1252 to UTF-8 with LF line ends (CR LF in .eml files), up to a zero byte. The\n"
    "export itself is UTF-8 always; --american sets the 'date' field of csv and jsonl.\n"
    "A progress line goes to standard error when it is a terminal; files that cannot be read\n"
    "are passed over with a line each, and the export ends with how many messages it wrote.\n"
    "Exit status: 0 the export is complete, 2 an error (nothing is left under the final name).\n";

class ExportObserver : public CommandObserver {
 public:
  ExportObserver(const ExportOptions& options, search::DateOrder order, long total)
      : options_(options), total_(total), formatter_(options, order), eml_(options.out, options.force) {}

  void FolderStarted(const std::string& displayName) override {
    eml_.FolderStarted();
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
    if (options_.format == ExportFormat::Eml) {
      if (!eml_.Write(message, formatter_.Headers(), error_)) return false;
    } else {
      formatter_.Write(message, single_);
      if (!Check(single_.Good())) return false;
    }
    return Counted();
  }

  // Every format but eml (a file per message, named as the folder goes) is formatted on the
  // parallel run's workers.
  const search::MessageFormatter* Formatter() const override {
    return options_.format == ExportFormat::Eml ? nullptr : &formatter_;
  }

  bool AddFormatted(const std::string&, std::string_view bytes) override {
    return Check(single_.Write(bytes)) && Counted();
  }

  // Makes the eml tree's root, or opens the single output file of the other formats with the
  // csv header line.
  bool Begin(std::string& error) {
    if (options_.format == ExportFormat::Eml) return eml_.Begin(error);
    if (!single_.Open(options_.out, options_.force, error)) return false;
    if (options_.format == ExportFormat::Csv) single_.Write(formatter_.CsvHeaderLine());
    return true;
  }

  bool Finish(std::string& error) {
    EndProgressLine();
    if (!error_.empty()) {
      error = error_;
      return false;
    }
    return options_.format == ExportFormat::Eml || single_.Commit(error);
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
  const long total_;  // -1: no progress line
  const RecordFormatter formatter_;
  ExportFile single_;
  EmlTree eml_;
  std::string error_;
  std::string folderName_;
  long written_ = 0;
  long passedOver_ = 0;
  bool progressShown_ = false;
};

// Counts what an export will write, for its progress line.
class CountingObserver : public CommandObserver {
 public:
  bool OpenFailed(const std::string&) override { return true; }
  bool AddRow(const std::string&, const search::FoundMessage&) override { return true; }
};

}  // namespace

int RunExport(const Arguments& arguments, const TextCodec& codec) {
  ExportOptions options;
  const OwnOption exportOption = [&](const Word& word, std::string& error) {
    const std::string& value = word.value;
    switch (word.option->id) {
      case Option::Force: options.force = true; break;
      case Option::Out: options.out = codec.PathArgument(value); break;
      case Option::Domain:
        if (!IsDomainName(value)) error = "'" + value + "' is not a domain name";
        options.domain = value;
        break;
      case Option::Format:
        // The option table has checked that it is one of these.
        options.format = value == "mbox"  ? ExportFormat::Mbox
                         : value == "eml" ? ExportFormat::Eml
                         : value == "csv" ? ExportFormat::Csv
                                          : ExportFormat::Jsonl;
        break;
      default: return false;
    }
    return true;
  };
  SearchArguments parsed;
  ArgumentError argumentError = ParseSearchArguments(Command::Export, arguments, codec, false, exportOption, parsed);
  if (parsed.help) return PrintHelp("quarrix export", HelpOf(Command::Export, kIntro, kOutro) + kPackHelp);
  if (argumentError.text.empty() && options.format == ExportFormat::None) argumentError = "missing --format";
  if (argumentError.text.empty() && options.out.empty()) argumentError = "missing --out";
  if (!argumentError.text.empty()) {
    std::fprintf(stderr, "quarrix export: %s\n", argumentError.text.c_str());
    if (argumentError.form) std::fputs(UsageOf(Command::Export).c_str(), stderr);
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
