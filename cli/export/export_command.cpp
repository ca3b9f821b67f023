// quarrix export: every message of the chosen folders, or those a query matches, written out in
// a format today's mail programs and scripts read: mbox (mboxrd), a tree of .eml files, CSV or
// JSON Lines, a Maildir++ tree, a mailbox per folder. The core's search walks the cabinet; each message found is
// written at once, so only one message file is held in memory. The rooms of the export: the output file
// (export_file.h), the mail headers (mail_headers.h, mail_format.h), the records of the single
// file formats (record_formatter.h), the eml and Maildir trees (eml_tree.h) and what --out may
// name (out_path.h).
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "cabinet/cabinet.h"

#include "cli/command_observer.h"
#include "cli/commands.h"
#include "cli/export/eml_tree.h"
#include "cli/export/export_file.h"
#include "cli/export/export_options.h"
#include "cli/export/mail_format.h"
#include "cli/export/out_path.h"
#include "cli/export/record_formatter.h"
#include "cli/message_record.h"
#include "cli/options.h"
#include "cli/search_arguments.h"
#include "platform/console/console.h"
#include "platform/dosfs/dosfs.h"
#include "search/parallel_search.h"

namespace cli {
namespace {

const char kIntro[] =
    "Exports the messages of the cabinet index INDEX (a cabinet.dat): every message of the folders\n"
    "chosen (all by default, the baskets included), or those the query matches; each message of\n"
    "a thread file on its own.\n";
const char kOutro[] =
    "TERM, FIELD and JOIN as for 'quarrix search'. Mail dates are the receipt date, or else the\n"
    "sent date, at noon (the time of day is not stored); a date that is no day of the calendar\n"
    "or lies before 1900 gives none, and X-Quarrix-Date keeps the date as the list shows it.\n"
    "Message texts are written as the Message Detail shows them (the '@' codes removed, a 0xAC\n"
    "pair a line end, up to a zero byte), converted from Windows-1252 to UTF-8 with LF line\n"
    "ends (CR LF in .eml files); a body with a line of more than 998 bytes is quoted-printable.\n"
    "Header lines are ASCII and folded; screen names that are no plain mail address are written\n"
    "in an ASCII form, the original kept in X-Quarrix-Address. Message-IDs come from each\n"
    "message's file and place: the same for the same message, never shared by two. The export\n"
    "itself is UTF-8 always; --american sets the 'date' field of csv and jsonl.\n"
    "--out never names a device, a pipe or a path inside the cabinet's directories; a symbolic\n"
    "link is followed only with --force, to a regular file outside the cabinet; '-' writes\n"
    "mbox, csv and jsonl to the standard output.\n"
    "A progress line goes to standard error when it is a terminal; a folder directory that\n"
    "cannot be listed and a file that cannot be read whole are named with the reason, one line\n"
    "each, and the export goes on; it ends with how many messages it wrote and what it passed\n"
    "over and why.\n"
    "Exit status: 0 the export is complete; 2 an error: bad usage, an index or output that\n"
    "cannot be used (nothing is left under the final name), or an export that could not read\n"
    "everything (what it read is written and kept, and the closing line says what is missing).\n"
    "SIGINT, SIGTERM and SIGHUP remove the temporary file (eml and maildir: the files written\n"
    "stay; --per-folder: the finished mailboxes stay; --out -: the messages sent stay) and\n"
    "exit 128 + the signal.\n"
    "Examples:\n"
    "  quarrix export ~/client/CAB/cabinet.dat --format mbox --out ~/cabinet.mbox\n"
    "  quarrix export ~/client/CAB/cabinet.dat --folder \"Club Meetings\" --format eml --out ~/club\n";

class ExportObserver : public CommandObserver {
 public:
  // `writeBehind`: the run has threads of its own, and the output is written on one more.
  ExportObserver(const ExportOptions& options, const OutTarget& target, search::DateOrder order, long total,
                 bool writeBehind)
      : CommandObserver("export"),
        options_(options),
        target_(target),
        total_(total),
        writeBehind_(writeBehind),
        formatter_(options, order),
        eml_(options.force, options.format == ExportFormat::Maildir) {}

  void FolderStarted(const std::string& displayName) override {
    if (Tree() && error_.empty()) eml_.FolderStarted(displayName, error_);
    folderName_ = displayName;
    if (options_.perFolder) StartFolderMailbox();
  }

  void ListFailed(const std::string& directory, const dosfs::ReadFailure& failure) override {
    EndProgressLine();
    CommandObserver::ListFailed(directory, failure);
  }

  bool FileFailed(const std::string& directory, const std::string& fileName,
                  const dosfs::ReadFailure& failure) override {
    EndProgressLine();
    return CommandObserver::FileFailed(directory, fileName, failure);
  }

  bool AddRow(const std::string&, const search::FoundMessage& message) override {
    if (!error_.empty()) return false;
    if (Tree()) {
      if (!eml_.Write(message, formatter_.Headers(), error_)) return false;
    } else {
      formatter_.Write(message, *single_);
      if (!Check(single_->Good())) return false;
    }
    return Counted();
  }

  // Every format but the trees (a file per message, named as the folder goes) is formatted on
  // the parallel run's workers.
  const search::MessageFormatter* Formatter() const override { return Tree() ? nullptr : &formatter_; }

  bool OutputPerFolder() const override { return options_.perFolder; }

  bool AddFormatted(const std::string&, std::string_view bytes) override {
    return error_.empty() && Check(single_->Write(bytes)) && Counted();
  }

  // Makes the root of a tree (eml, Maildir, mailboxes per folder), or opens the single output
  // file of the other formats with the csv header line.
  bool Begin(std::string& error) {
    if (Tree()) return eml_.Begin(target_.directory, error);
    if (options_.perFolder) {
      std::error_code code;
      std::filesystem::create_directories(target_.directory, code);
      return directory_.Open(target_.directory, error);
    }
    single_ = std::make_unique<ExportFile>();
    if (target_.standardOutput)
      single_->OpenStandardOutput();
    else if (!directory_.Open(target_.directory, error) ||
             !single_->Open(directory_, target_.name, options_.force, error))
      return false;
    if (writeBehind_) single_->WriteBehind();
    if (options_.format == ExportFormat::Csv) single_->Write(formatter_.CsvHeaderLine());
    return true;
  }

  void EndProgress() { EndProgressLine(); }

  bool Finish(std::string& error) {
    EndProgressLine();
    if (error_.empty() && single_) single_->Commit(error_);
    error = error_;
    return error_.empty();
  }

  long Written() const { return written_; }

  // What an export that stops early leaves: the eml and Maildir files written, the mailboxes of
  // the folders finished (--per-folder), or what reached the standard output, whose last whole
  // messages are sent on first. Empty when nothing is left.
  std::string Kept() {
    if (options_.perFolder) {
      if (mailboxes_ == 0) return {};
      return Messages(mailboxMessages_) + " in the " + std::to_string(mailboxes_) + " finished mailbox" +
             (mailboxes_ == 1 ? "" : "es") + " under '" + options_.out + "'";
    }
    if (written_ == 0) return {};
    if (Tree()) return Messages(written_) + " written to '" + options_.out + "'";
    if (!target_.standardOutput || !single_) return {};
    // After a failed write it is not known how much reached the output.
    std::string ignored;
    if (!single_->Commit(ignored)) return {};
    return Messages(written_) + " written to the standard output";
  }

 private:
  bool Tree() const { return options_.format == ExportFormat::Eml || options_.format == ExportFormat::Maildir; }

  // --per-folder: the last folder's mailbox is finished and this folder's begun, named after
  // it as the eml tree names its directories.
  void StartFolderMailbox() {
    if (!error_.empty() || (single_ && !single_->Commit(error_))) return;
    if (single_) {
      ++mailboxes_;
      mailboxMessages_ = written_;
    }
    single_ = std::make_unique<ExportFile>();
    const std::string name = UniqueName(SafeName(Utf8UpToZero(folderName_)), ".mbox", folderKeys_);
    if (single_->Open(directory_, name, options_.force, error_) && writeBehind_) single_->WriteBehind();
  }

  static std::string Messages(long count) { return std::to_string(count) + (count == 1 ? " message" : " messages"); }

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
    Say("\rquarrix export: %ld / %ld messages", written_, total_);
    progressShown_ = true;
  }

  void EndProgressLine() {
    if (progressShown_) Say("\n");
    progressShown_ = false;
  }

  const ExportOptions& options_;
  const OutTarget& target_;
  const long total_;  // -1: no progress line
  const bool writeBehind_;
  const RecordFormatter formatter_;
  ExportDirectory directory_;           // of the single file, or of the mailboxes per folder
  std::unique_ptr<ExportFile> single_;  // the single file, or the folder's mailbox
  std::unordered_set<std::string> folderKeys_;
  EmlTree eml_;
  std::string folderName_;
  std::string error_;
  long written_ = 0;
  int mailboxes_ = 0;         // --per-folder: mailboxes committed under their names
  long mailboxMessages_ = 0;  // the messages in them
  bool progressShown_ = false;
};

// The end of an export a signal stopped: one line, and the shell's code for the signal (128 +
// its number). The temporary file goes with its owner; what is finished stays and is named.
int Interrupted(const ExportOptions& options, const std::string& kept) {
  const int signal = console::Interruption();
  if (kept.empty())
    Say("quarrix export: stopped by %s; nothing is written to '%s'\n", console::SignalName(signal),
        options.out.c_str());
  else
    Say("quarrix export: stopped by %s; %s are kept, the rest is not\n", console::SignalName(signal), kept.c_str());
  return 128 + signal;
}

// An export that failed has said why; what it finished before stays, and is named.
int Failed(ExportObserver& observer) {
  const std::string kept = observer.Kept();
  if (!kept.empty()) Say("quarrix export: %s are kept, the rest is not\n", kept.c_str());
  return 2;
}

// Counts what an export will write, for its progress line, without a word: the export itself
// says what it cannot read.
class CountingObserver : public CommandObserver {
 public:
  CountingObserver() : CommandObserver("export") {}
  void ListFailed(const std::string&, const dosfs::ReadFailure&) override {}
  bool FileFailed(const std::string&, const std::string&, const dosfs::ReadFailure&) override { return true; }
  bool AddRow(const std::string&, const search::FoundMessage&) override { return true; }
};

}  // namespace

int RunExport(const Arguments& arguments, const TextCodec& codec) {
  ExportOptions options;
  const OwnOption exportOption = [&](const Word& word, std::string& error) {
    const std::string& value = word.value;
    switch (word.option->id) {
      case Option::Force: options.force = true; break;
      case Option::PerFolder: options.perFolder = true; break;
      case Option::Out: options.out = codec.PathArgument(value); break;
      case Option::Domain:
        if (!IsDomainName(value)) error = "'" + value + "' is not a domain name";
        options.domain = value;
        break;
      case Option::Format:
        // The option table has checked that it is one of these.
        options.format = value == "mbox"      ? ExportFormat::Mbox
                         : value == "eml"     ? ExportFormat::Eml
                         : value == "maildir" ? ExportFormat::Maildir
                         : value == "csv"     ? ExportFormat::Csv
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
  if (argumentError.text.empty() && options.perFolder && options.format != ExportFormat::Mbox)
    argumentError = "--per-folder goes with --format mbox";
  if (!argumentError.text.empty()) {
    Say("quarrix export: %s\n", argumentError.text.c_str());
    if (argumentError.form) Say("%s", UsageOf(Command::Export).c_str());
    return 2;
  }

  // SIGINT, SIGTERM and SIGHUP stop the run after the file in hand, so that the temporary file
  // is removed (and the eml files written so far counted) before the process ends.
  console::CatchInterruptions();
  // The cabinet's own directories: its directory and every folder's (the baskets beside it).
  const std::string index = dosfs::AbsolutePath(parsed.indexPath);
  std::vector<std::string> cabinetTrees{cabinet::CabinetDirectory(index)};
  std::vector<cabinet::FolderRow> rows;
  search::SearchRequest request;
  search::SearchOutcome outcome;
  if (cabinet::ReadFolderRows(index, rows) != cabinet::IndexError::None) {
    // The run says what is wrong with the index, as every command does, and writes nothing;
    // an index that reads the second time is read again.
    CountingObserver counter;
    if (RunCabinetSearch("export", codec, parsed, request, counter, outcome) == RunResult::Failed) return 2;
    cabinet::ReadFolderRows(index, rows);
  }
  for (const cabinet::FolderRow& row : rows)
    cabinetTrees.push_back(dosfs::NativePath(cabinet::ResolveFolderDirectory(cabinetTrees.front(), row)));
  OutTarget target;
  std::string error;
  if (!ResolveOut(options.out,
                  options.format == ExportFormat::Eml || options.format == ExportFormat::Maildir || options.perFolder
                      ? OutKind::Directory
                      : OutKind::File,
                  options.force, cabinetTrees, target, error)) {
    Say("quarrix export: %s\n", error.c_str());
    return 2;
  }

  request.everyMessage = parsed.query.Count == 0;
  request.eachThreadMessage = true;
  request.fileKeys = true;
  request.rows = false;
  long total = -1;
  if (console::IsTerminal(stderr)) {
    CountingObserver counter;
    if (RunCabinetSearch("export", codec, parsed, request, counter, outcome) == RunResult::Failed) return 2;
    if (console::Interruption() != 0) return Interrupted(options, {});
    total = outcome.rowsAdded;
  }
  const int threads = parsed.threads > 0 ? parsed.threads : search::UsableProcessors();
  ExportObserver observer(options, target, parsed.dateOrder, total, threads > 1);
  if (!observer.Begin(error)) {
    Say("quarrix export: %s\n", error.c_str());
    return 2;
  }
  // A run that failed has said why; its file is removed with the observer, uncommitted.
  if (RunCabinetSearch("export", codec, parsed, request, observer, outcome) == RunResult::Failed)
    return Failed(observer);
  if (console::Interruption() != 0) {
    observer.EndProgress();
    return Interrupted(options, observer.Kept());
  }
  if (!observer.Finish(error)) {
    Say("quarrix export: %s\n", error.c_str());
    return Failed(observer);
  }
  const std::string where = target.standardOutput ? "the standard output" : "'" + options.out + "'";
  Say("quarrix export: %ld message%s written to %s; %s\n", observer.Written(), observer.Written() == 1 ? "" : "s",
      where.c_str(), observer.Problems().Summary().c_str());
  return observer.Problems().Any() ? 2 : 0;
}

}  // namespace cli
