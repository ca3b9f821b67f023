// The one table of the command line's commands and options. The parser (ArgumentReader), the
// usage lines, every --help, the shell completions and the manual page's check all read it, so an
// option is named, explained and taken in one place.
#pragma once

#include <string>
#include <vector>

#include "cli/commands.h"

namespace cli {

enum class Command { Program, Folders, Search, Show, Export, Cache };

// The commands that take an option, or'ed.
enum CommandBit : unsigned {
  kProgram = 1u << 0,  // the program itself: quarrix --help, quarrix --version
  kFolders = 1u << 1,
  kSearch = 1u << 2,
  kShow = 1u << 3,
  kExport = 1u << 4,
  kCache = 1u << 5,
};

enum class Option {
  Help,
  Version,
  Generate,
  Raw,
  Folder,
  American,
  Threads,
  Sort,
  After,
  Before,
  Json,
  Count,
  FilesWithMatches,
  Null,
  Not,
  Case,
  WholeWords,
  Format,
  Out,
  Domain,
  Force,
  PerFolder,
  CacheDir,
  NoCache,
};

// What a shell completes for an option's value.
enum class ValueKind { None, Choice, Number, Date, FolderName, Path, Word };

struct OptionEntry {
  Option id;
  char shortName;        // 0: none
  const char* longName;  // without the leading "--"
  ValueKind value;
  const char* valueName;  // in the usage and help: "NAME", "mbox|eml|csv|jsonl"
  const char* choices;    // ValueKind::Choice: the words, separated by '|'
  unsigned commands;      // CommandBit, or'ed
  bool repeatable;
  bool ofTerm;       // part of a TERM (search and export read it where a TERM begins)
  int group;         // options of one group (nonzero) exclude each other
  const char* help;  // lines of at most 52 characters, separated by '\n'
};

struct CommandEntry {
  Command id;
  const char* name;  // "search"; "" for the program itself
  unsigned bit;
  const char* operands;  // after the options in the usage: "INDEX TERM [JOIN TERM]"
  const char* summary;   // what it does, for the completions' menus
};

// The program's name in its usage lines and help: "quarrix"; on Windows "qrxcli", the console
// program's own name (QRXCLI.EXE), which never clashes with QUARRIX.EXE.
extern const char kProgramName[];

const std::vector<OptionEntry>& Options();
const std::vector<CommandEntry>& Commands();
const CommandEntry& CommandOf(Command command);

// The FIELD and JOIN words of a TERM.
struct FieldWord {
  const char* name;
  int code;  // a search::FieldCode
};
extern const FieldWord kFieldWords[6];
struct JoinWord {
  const char* name;
  int code;  // a search::Connector
};
extern const JoinWord kJoinWords[3];

// The usage lines of a command ("usage: quarrix search [--raw] ... INDEX TERM [JOIN TERM]\n",
// wrapped), followed for search and export by the lines of TERM, FIELD and JOIN.
std::string UsageOf(Command command);
// The program's usage: one line per command, then --help and --version.
std::string ProgramUsage();
// A command's --help: its usage, `intro`, its options with their explanations, then `outro`.
std::string HelpOf(Command command, const char* intro, const char* outro);

// One word of a command line, as ArgumentReader reads it.
struct Word {
  enum class Kind { End, Option, Operand };
  Kind kind = Kind::End;
  const OptionEntry* option = nullptr;
  std::string value;    // an option's value
  std::string written;  // the word as written: the operand, or the option's own spelling
};

// Reads a command's arguments by the table: "--name", "--name VALUE", "--name=VALUE", "-x",
// "-x VALUE", "-xVALUE", short flags together ("-c0"), and "--", after which no word is an
// option but a TERM's own words (--not, --case, --whole-words) keep their place. A lone "-" is
// an operand. "--raw" is taken only as the first word (it decides how the words were read).
class ArgumentReader {
 public:
  ArgumentReader(Command command, const Arguments& arguments);

  // The next word; false with `error` set when it is no option of the command, lacks its value
  // or has one it does not take.
  bool Next(Word& word, std::string& error);
  // The next argument whole, whatever it looks like (a PATTERN); false at the end.
  bool NextOperand(std::string& word);

 private:
  const OptionEntry* Find(const std::string& longName) const;
  const OptionEntry* FindShort(char name) const;
  // The option's group: false with `error` when another option of it was read before.
  bool Admit(const OptionEntry& option, std::string& error);
  bool Value(const OptionEntry& option, const std::string& written, std::string& value, std::string& error);

  const CommandEntry& command_;
  const Arguments& arguments_;
  std::size_t at_ = 0;
  std::size_t shortAt_ = 0;  // within a word of short options: the next letter; 0: none
  bool optionsEnded_ = false;
  const OptionEntry* grouped_[4] = {};  // per group: the option of it already read
};

// The option as the messages name it: "--folder".
std::string OptionName(const OptionEntry& option);

// The scripts that teach bash, zsh and fish the commands, options, fields and (from the INDEX on
// the line) folder names; `shell` is "bash", "zsh" or "fish".
std::string CompletionScript(const std::string& shell);

}  // namespace cli
