/*
 * Holds the tables of commands and options and the code that prints and parses by them. Usage
 * lines and help walk the option table in its order, picking entries by the command's bit, so a
 * new entry shows up in both and is accepted by the parser. ArgumentReader steps through the
 * arguments with one index for the word and one for the letter within a cluster of short options.
 * A caller repeats Next until it yields an End word or fails, and takes a word that must not be
 * read as an option with NextOperand.
 */
#include "cli/options.h"

#include <cstring>

#include "search/query.h"

namespace cli {
namespace {

// These masks go into the `commands` field of the table. kEveryCommand covers the four commands
// that read messages or folders; the program itself and cache are not in it and must be or'ed in
// where wanted, as --help does.
constexpr unsigned kCabinetSearches = kSearch | kExport;
constexpr unsigned kEveryCommand = kFolders | kSearch | kShow | kExport;

// The options in the order the usage lines and the help list them.
const std::vector<OptionEntry> kOptions = {
    {Option::Help, 'h', "help", ValueKind::None, nullptr, nullptr, kProgram | kEveryCommand | kCache, false, false, 0,
     "print this help and exit"},
    {Option::Version, 'V', "version", ValueKind::None, nullptr, nullptr, kProgram, false, false, 0,
     "print the program's name and version and exit"},
    {Option::Generate, 0, "generate", ValueKind::Choice, "KIND", "complete-bash|complete-zsh|complete-fish", kProgram,
     false, false, 0, "print the completion script of bash, zsh or fish\nand exit"},
    {Option::Raw, 0, "raw", ValueKind::None, nullptr, nullptr, kEveryCommand, false, false, 0,
     "text as the cabinet's own bytes (Windows-1252),\nunconverted; only right after the command's name"},
    {Option::Folder, 0, "folder", ValueKind::FolderName, "NAME", nullptr, kCabinetSearches, true, false, 0,
     "only the folders with this display name\n(repeatable, in the order given); without it\nevery folder, "
     "the two baskets included; an\nempty NAME, or one no folder has, is an error"},
    {Option::American, 0, "american", ValueKind::None, nullptr, nullptr, kSearch | kShow | kExport, false, false, 0,
     "dates as month/day/year (default day/month/year)"},
    {Option::Threads, 'j', "threads", ValueKind::Number, "N", nullptr, kCabinetSearches, false, false, 0,
     "read the cabinet on N threads (default: the\nprocessors this process may use); the order is the\nsame "
     "whatever N is"},
    {Option::Sort, 0, "sort", ValueKind::Choice, "none|path|date", "none|path|date", kCabinetSearches, false, false, 0,
     "the order of the messages: path (the default) each\nfolder's files by name, the same on every file\nsystem; "
     "date by the date the row shows, oldest\nfirst (held until the run ends); none as the\ndirectory lists "
     "them, as the window does"},
    {Option::After, 0, "after", ValueKind::Date, "DATE", nullptr, kCabinetSearches, false, false, 0,
     "only messages dated on or after DATE (ISO 8601,\nYYYY-MM-DD), by the date the row shows"},
    {Option::Before, 0, "before", ValueKind::Date, "DATE", nullptr, kCabinetSearches, false, false, 0,
     "only messages dated on or before DATE"},
    {Option::Json, 0, "json", ValueKind::None, nullptr, nullptr, kFolders | kSearch | kShow, false, false, 1,
     "JSON (UTF-8): an object per line, fields named;\na path or text that is not UTF-8 also as\nNAME_bytes, "
     "its bytes in base64"},
    {Option::Count, 'c', "count", ValueKind::None, nullptr, nullptr, kSearch, false, false, 1,
     "print only the number of matching messages"},
    {Option::FilesWithMatches, 'l', "files-with-matches", ValueKind::None, nullptr, nullptr, kSearch, false, false, 1,
     "print each matching message file's path once"},
    {Option::Null, '0', "null", ValueKind::None, nullptr, nullptr, kFolders | kSearch, false, false, 0,
     "end each row, path or object with a NUL byte, not\na line end (for xargs -0)"},
    {Option::Not, 0, "not", ValueKind::None, nullptr, nullptr, kCabinetSearches, false, true, 0,
     "(in a TERM) the field must not contain the pattern"},
    {Option::Case, 0, "case", ValueKind::None, nullptr, nullptr, kCabinetSearches, false, true, 0,
     "(in a TERM) compare with regard to case"},
    {Option::WholeWords, 0, "whole-words", ValueKind::None, nullptr, nullptr, kCabinetSearches, false, true, 0,
     "(in a TERM) the pattern must stand as a whole word"},
    {Option::Format, 0, "format", ValueKind::Choice, "mbox|eml|maildir|csv|jsonl", "mbox|eml|maildir|csv|jsonl",
     kExport, false, false, 0,
     "mbox: one mbox file (mboxrd) at PATH; eml: one\n.eml file per message under the directory PATH,\na "
     "directory per folder (names unique without regard\nto case); maildir: a Maildir++ tree at PATH, a\n"
     "subfolder per folder; csv: RFC 4180, UTF-8, a\nheader line; jsonl: an object per message"},
    {Option::Out, 0, "out", ValueKind::Path, "PATH", nullptr, kExport, false, false, 0,
     "where the export goes ('-': the standard output);\nan existing file is never replaced without --force"},
    {Option::Domain, 0, "domain", ValueKind::Word, "DOMAIN", nullptr, kExport, false, false, 0,
     "the domain of the mail addresses made from the\nservice's screen names (default 'invalid', a name\n"
     "reserved never to be reached)"},
    {Option::Force, 0, "force", ValueKind::None, nullptr, nullptr, kExport, false, false, 0,
     "replace existing files (a symbolic link: its target,\nwhen that is a regular file outside the cabinet)"},
    {Option::PerFolder, 0, "per-folder", ValueKind::None, nullptr, nullptr, kExport, false, false, 0,
     "with --format mbox: one mailbox per folder,\nPATH/FOLDER.mbox, under the directory PATH"},
    {Option::CacheDir, 0, "cache-dir", ValueKind::Path, "DIR", nullptr, kCabinetSearches | kCache, false, false, 2,
     "the cabinet's pack in DIR (default: QUARRIX_CACHE_DIR,\nelse $XDG_CACHE_HOME/quarrix or ~/.cache/quarrix;\non "
     "Windows %LOCALAPPDATA%\\Quarrix\\Cache)"},
    {Option::NoCache, 0, "no-cache", ValueKind::None, nullptr, nullptr, kCabinetSearches, false, false, 2,
     "read every file from disk and touch no pack (as\nQUARRIX_CACHE=off does)"},
};

// The program's own entry must stay first: CommandOf falls back to the front of this table.
const std::vector<CommandEntry> kCommands = {
    {Command::Program, "", kProgram, "", ""},
    {Command::Folders, "folders", kFolders, "INDEX", "list the folders of a cabinet index"},
    {Command::Search, "search", kSearch, "INDEX TERM [JOIN TERM]", "search the folders of a cabinet"},
    {Command::Show, "show", kShow, "PATH POSITION", "print one message as Dump to File writes it"},
    {Command::Export, "export", kExport, "INDEX [TERM [JOIN TERM]] --format FORMAT --out PATH",
     "write the messages to mbox, eml, csv or jsonl files"},
    {Command::Cache, "cache", kCache, "status|clear [INDEX]", "show or clear the packs of the cabinets searched"},
};

// Indented by seven blanks, the width of "usage: ", to line up under the usage line it follows.
const char kTermLines[] =
    "       TERM := [--not] [--case] [--whole-words] FIELD PATTERN\n"
    "       FIELD := text | subject | author-name | author-address | recipient-name | recipient-address\n"
    "       JOIN := and | or | not\n";

// The option in a usage line: "[--folder NAME]...", or the options of a group as one
// "[--json | --count | --files-with-matches]"; required ones (export's --format and --out)
// are written among the operands instead.
std::string UsageItem(const OptionEntry& option) {
  // Gives "--threads N" for an option with a value and "--json" for a flag.
  std::string item = OptionName(option);
  if (option.valueName) item += std::string(" ") + option.valueName;
  return item;
}

// Leaves out what the usage shows elsewhere or not at all: the TERM's own options stand in
// kTermLines, --format and --out in export's operands, and --help is dropped.
bool InUsage(const OptionEntry& option, const CommandEntry& command) {
  return (option.commands & command.bit) && option.id != Option::Help && !option.ofTerm &&
         option.id != Option::Format && option.id != Option::Out;
}

// "  -j, --threads N" padded to the column of the explanations.
constexpr std::size_t kHelpColumn = 26;

}  // namespace

// The header declares this array with its length, so a new word means changing the size there too.
// That extern declaration also gives the const array external linkage.
const FieldWord kFieldWords[6] = {
    {"text", static_cast<int>(search::FieldCode::MessageText)},
    {"subject", static_cast<int>(search::FieldCode::Subject)},
    {"author-name", static_cast<int>(search::FieldCode::AuthorName)},
    {"author-address", static_cast<int>(search::FieldCode::AuthorAddress)},
    {"recipient-name", static_cast<int>(search::FieldCode::RecipientName)},
    {"recipient-address", static_cast<int>(search::FieldCode::RecipientAddress)},
};

// Here "not" joins two TERMs; it is a different word from the --not inside a TERM.
const JoinWord kJoinWords[3] = {{"and", static_cast<int>(search::Connector::And)},
                                {"or", static_cast<int>(search::Connector::Or)},
                                {"not", static_cast<int>(search::Connector::Not)}};

#ifdef _WIN32
const char kProgramName[] = "qrxcli";
#else
const char kProgramName[] = "quarrix";
#endif

// The tables are filled while the program starts, so the static initialisers of other source files
// must not depend on them.
const std::vector<OptionEntry>& Options() { return kOptions; }
const std::vector<CommandEntry>& Commands() { return kCommands; }

// A command without an entry gets the program's own, so the reference is valid in either case.
const CommandEntry& CommandOf(Command command) {
  for (const CommandEntry& entry : kCommands) {
    if (entry.id == command) return entry;
  }
  return kCommands.front();
}

std::string OptionName(const OptionEntry& option) { return std::string("--") + option.longName; }

namespace {

// The usage lines of a command without the lines of TERM, FIELD and JOIN.
std::string CommandUsage(const CommandEntry& command) {
  std::vector<std::string> items;
  int group = 0;
  for (const OptionEntry& option : kOptions) {
    if (!InUsage(option, command)) continue;
    // Members of a group must stand next to each other in the table: an option of another group,
    // or of none, between them in this command's usage would start a second bracket.
    if (option.group != 0 && option.group == group) {
      // Inserts before the closing bracket: "[--json]" becomes "[--json | --count]". This needs
      // the item to end in "]", so a grouped option must not be repeatable, which would end it in
      // "...".
      items.back().insert(items.back().size() - 1, " | " + UsageItem(option));
      continue;
    }
    group = option.group;
    items.push_back("[" + UsageItem(option) + "]" + (option.repeatable ? "..." : ""));
  }
  // The operands go in as one item, so wrapping never splits them.
  items.push_back(command.operands);
  const std::string head = "usage: " + std::string(kProgramName) + " " + command.name;
  std::string usage = head;
  std::size_t line = head.size();
  for (const std::string& item : items) {
    // Lines wrap at 100 columns, and only between items; an item too long for a line still goes
    // out whole. The added 1 is the blank before it.
    if (line + 1 + item.size() > 100) {
      usage += "\n" + std::string(head.size(), ' ');
      // Counting restarts at the width of the indentation, which equals that of the head, so
      // continued items align under the first one.
      line = head.size();
    }
    usage += " " + item;
    line += 1 + item.size();
  }
  return usage + "\n";
}

}  // namespace

std::string UsageOf(Command command) {
  const std::string usage = CommandUsage(CommandOf(command));
  return command == Command::Search || command == Command::Export ? usage + kTermLines : usage;
}

std::string ProgramUsage() {
  std::string usage;
  for (const CommandEntry& entry : kCommands) {
    // The program's entry has no name or operands; its lines are written out at the end instead.
    if (entry.id == Command::Program) continue;
    std::string lines = CommandUsage(entry);
    // "usage: " and the indentation under it have the same width.
    if (!usage.empty()) lines.replace(0, 7, "       ");
    usage += lines;
  }
  const std::string name = kProgramName;
  // These lines are fixed text, not drawn from the table, so a change to --version, or to
  // --generate and its choices, has to be repeated here.
  return usage + "       " + name + " --version\n       " + name +
         " --generate complete-bash|complete-zsh|complete-fish\nRun '" + name +
         " COMMAND --help' for the details of one command.\n";
}

// Lists each option whose bits include the command, so it also explains those InUsage leaves out,
// such as --help, --format and the TERM's own.
std::string HelpOf(Command command, const char* intro, const char* outro) {
  const CommandEntry& entry = CommandOf(command);
  std::string help = command == Command::Program ? ProgramUsage() : UsageOf(command);
  help += intro;
  help += "Options:\n";
  for (const OptionEntry& option : kOptions) {
    if (!(option.commands & entry.bit)) continue;
    // Both forms are six characters wide, which aligns the long names whether or not there is a
    // short one.
    std::string line = option.shortName ? std::string("  -") + option.shortName + ", " : std::string("      ");
    line += UsageItem(option);
    // Keeps at least two blanks before the explanation. "  -j, --threads N" is 17 wide and gets 9
    // blanks; "  -l, --files-with-matches" is 26 wide, so its explanation starts on the next line.
    line += line.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - line.size(), ' ')
                                           : "\n" + std::string(kHelpColumn, ' ');
    for (const char* text = option.help; *text;) {
      const char* end = std::strchr(text, '\n');
      const std::size_t length = end ? static_cast<std::size_t>(end - text) : std::strlen(text);
      line.append(text, length).append("\n");
      text += length;
      // Indents only when another line follows. A help text must therefore not end in '\n', or the
      // stray indentation would shift the next option.
      if (*text == '\n') {
        ++text;
        line += std::string(kHelpColumn, ' ');
      }
    }
    help += line;
  }
  // "--" has no entry in the table, so its explanation is added by hand for each command that
  // reads words.
  if (command != Command::Program)
    help += command == Command::Search || command == Command::Export
                ? "  --                      ends the options: no word after it is one but the\n"
                  "                          TERM's own (--not, --case, --whole-words)\n"
                : "  --                      ends the options: no word after it is one\n";
  help += outro;
  return help;
}

// Keeps references, not copies: the arguments must outlive the reader.
ArgumentReader::ArgumentReader(Command command, const Arguments& arguments)
    : command_(CommandOf(command)), arguments_(arguments) {}

// Takes only the full name, with no abbreviations. An option that belongs to another command is
// not found, so it is reported as unknown.
const OptionEntry* ArgumentReader::Find(const std::string& longName) const {
  for (const OptionEntry& option : kOptions) {
    if ((option.commands & command_.bit) && longName == option.longName) return &option;
  }
  return nullptr;
}

const OptionEntry* ArgumentReader::FindShort(char name) const {
  for (const OptionEntry& option : kOptions) {
    if ((option.commands & command_.bit) && option.shortName == name) return &option;
  }
  return nullptr;
}

// Remembers the first option read of each group. Giving the same option again is allowed; a
// different one of its group fails.
bool ArgumentReader::Admit(const OptionEntry& option, std::string& error) {
  if (option.group == 0) return true;
  // A reference to the slot, so the assignment at the end is what records the option. The group
  // number is the index, and grouped_ has four slots, so groups must stay below 4.
  const OptionEntry*& seen = grouped_[option.group];
  if (seen && seen != &option) {
    std::vector<std::string> names;
    for (const OptionEntry& other : kOptions) {
      // Names only the members this command takes: for search, "--json, --count and
      // --files-with-matches exclude each other".
      if (other.group == option.group && (other.commands & command_.bit)) names.push_back(OptionName(other));
    }
    error.clear();
    for (std::size_t i = 0; i < names.size(); ++i)
      error += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    error += " exclude each other";
    return false;
  }
  seen = &option;
  return true;
}

// Expects at_ to be past the option already. It takes the next argument whatever it looks like, so
// "--out -" works and a value may begin with a dash.
bool ArgumentReader::Value(const OptionEntry& option, const std::string& written, std::string& value,
                           std::string& error) {
  if (at_ == arguments_.size()) {
    error = written + " needs " + option.valueName;
    return false;
  }
  value = arguments_[at_++];
  // Only choices are checked here; numbers, dates and the other kinds are passed on as written.
  if (option.value != ValueKind::Choice) return true;
  for (const char* choice = option.choices; *choice;) {
    const std::size_t length = std::strcspn(choice, "|");
    // Comparing the lengths first rejects a mere beginning such as "pat" for "path".
    if (value.size() == length && value.compare(0, length, choice, length) == 0) return true;
    // Steps over the '|' when there is one; at the last word it stops on the terminating zero,
    // which ends the loop.
    choice += length + (choice[length] == '|');
  }
  error = "unknown " + std::string(option.longName) + " '" + value + "' (" + option.valueName + ")";
  return false;
}

bool ArgumentReader::Next(Word& word, std::string& error) {
  word = Word();
  // The end is no error: the result is true and the word keeps its kind End.
  if (shortAt_ == 0 && at_ == arguments_.size()) return true;
  if (shortAt_ > 0) {
    // The letters after the first of "-c0" or "-j4".
    const std::string& argument = arguments_[at_];
    // The index is in range: shortAt_ is set to 1 only for words of two characters or more, and
    // goes back to 0 once the last letter is read.
    const OptionEntry* option = FindShort(argument[shortAt_]);
    word.kind = Word::Kind::Option;
    word.option = option;
    word.written = std::string("-") + argument[shortAt_];
    if (!option) {
      error = UnknownOption(word.written);
      return false;
    }
    if (!Admit(*option, error)) return false;
    ++shortAt_;
    if (option->value == ValueKind::None) {
      // at_ stays on the cluster until its last letter is used. With "-c0" the first call returns
      // --count and leaves shortAt_ at 2; the second returns --null and moves on.
      if (shortAt_ == argument.size()) {
        shortAt_ = 0;
        ++at_;
      }
      return true;
    }
    // An option with a value ends the cluster: what follows the letter is the value, "4" in "-j4",
    // else the next argument is. Both indexes move first because Value reads at at_.
    const std::string rest = argument.substr(shortAt_);
    shortAt_ = 0;
    ++at_;
    // An attached value is returned without the check of choices in Value; -j, the only short
    // option with a value, takes a number.
    if (!rest.empty()) {
      word.value = rest;
      return true;
    }
    return Value(*option, word.written, word.value, error);
  }
  const std::string& argument = arguments_[at_];
  word.written = argument;
  const bool termWord = argument == "--not" || argument == "--case" || argument == "--whole-words";
  // An empty word and a lone "-" are operands even before "--".
  if ((optionsEnded_ && !termWord) || argument.size() < 2 || argument[0] != '-') {
    word.kind = Word::Kind::Operand;
    ++at_;
    return true;
  }
  if (argument == "--") {
    optionsEnded_ = true;
    ++at_;
    // Reads the word after "--" in the same call, so the caller never sees the "--". A second one
    // is returned as an operand, because optionsEnded_ is now set.
    return Next(word, error);
  }
  word.kind = Word::Kind::Option;
  if (argument[1] != '-') {
    // Leaves at_ where it is and lets the cluster branch above read the first letter.
    shortAt_ = 1;
    return Next(word, error);
  }
  const std::size_t equals = argument.find('=');
  // The word begins with "--", so a '=' cannot stand before index 2 and the subtraction cannot
  // wrap.
  const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
  word.written = "--" + name;
  word.option = Find(name);
  if (!word.option) {
    error = UnknownOption(word.written);
    return false;
  }
  if (!Admit(*word.option, error)) return false;
  // Tested before at_ advances, while it still is this word's own index.
  if (word.option->id == Option::Raw && at_ != 0) {
    error = "--raw goes right after the command's name";
    return false;
  }
  ++at_;
  if (word.option->value == ValueKind::None) {
    if (equals == std::string::npos) return true;
    // Even "--json=" with nothing behind the sign is refused.
    error = word.written + " takes no value";
    return false;
  }
  if (equals == std::string::npos) return Value(*word.option, word.written, word.value, error);
  // "--name=VALUE": the value is checked as a separate one would be.
  const std::vector<std::string> one{argument.substr(equals + 1)};
  // A second reader over that single value lets Value do the check while this reader's position
  // stays untouched. "--name=" hands over an empty value, not a missing one.
  ArgumentReader valueReader(command_.id, one);
  return valueReader.Value(*word.option, word.written, word.value, error);
}

// Skips the option parsing, so a PATTERN such as "--case" arrives as plain text. It looks at at_
// alone, so call it after an operand or a finished option, not between the letters of a cluster.
bool ArgumentReader::NextOperand(std::string& word) {
  if (at_ == arguments_.size()) return false;
  word = arguments_[at_++];
  return true;
}

}  // namespace cli
