// The shell completions, written out of the option table: `quarrix --generate complete-bash`
// (and -zsh, -fish) prints the script that the build installs. Folder names for --folder come
// from `quarrix folders` on the INDEX already on the line.
#include <string>
#include <vector>

#include "cli/options.h"

namespace cli {
namespace {

// The commands a user types (not the program itself).
std::vector<const CommandEntry*> UserCommands() {
  // The pointers lead into the table that Commands() returns, so that table must outlive them and
  // must not be a temporary copy.
  std::vector<const CommandEntry*> commands;
  for (const CommandEntry& command : Commands()) {
    if (command.id != Command::Program) commands.push_back(&command);
  }
  return commands;
}

// The option's spellings: "-c --count", or "--json".
std::string Spellings(const OptionEntry& option) {
  // A shortName of zero leaves only the long spelling. Callers rely on the single blank between
  // the two: they turn it into '|' to get a case pattern such as -c|--count.
  return option.shortName ? std::string("-") + option.shortName + " " + OptionName(option) : OptionName(option);
}

// The first line of an option's explanation.
std::string Summary(const char* help) {
  const std::string text = help;
  return text.substr(0, text.find('\n'));
}

// `text` with `from` replaced by `to` everywhere.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, since `to` may itself contain `from`: ZshText puts
  // '\'' in place of a quote, and searching that again would never end. `from` must not be empty.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The choices "none|path|date" as "none path date".
std::string Words(const char* choices) { return Replaced(choices, "|", " "); }

std::string FieldWords() {
  std::string words;
  for (const FieldWord& field : kFieldWords) words += (words.empty() ? "" : " ") + std::string(field.name);
  return words;
}

std::string JoinWords() {
  std::string words;
  for (const JoinWord& join : kJoinWords) words += (words.empty() ? "" : " ") + std::string(join.name);
  return words;
}

// The spellings of every option of `bit` that takes a value, separated by blanks.
std::string ValuedOptions(unsigned bit) {
  std::string words;
  for (const OptionEntry& option : Options()) {
    if ((option.commands & bit) && option.value != ValueKind::None) words += " " + Spellings(option);
  }
  return words.empty() ? words : words.substr(1);
}

// The first case table written here sets options and valued, which the later steps of the script
// read. Bash splits the line at '=', so --sort=da arrives as --sort, = and da: prev is '=' and is
// replaced by the word two back, --sort. Right after the '=', cur is '=' itself and is made empty
// so that it filters out none of the choices.
std::string Bash() {
  std::string script =
      "# bash completion of quarrix, written from its option table by: quarrix --generate complete-bash\n"
      "\n"
      "# The operands before the word being completed, one per line: the words after the command that\n"
      "# are neither options nor their values (the options that take one are \"$1\").\n"
      "_quarrix_operands() {\n"
      "  local i word valued=\" $1 \" ended=\n"
      "  for ((i = 2; i < COMP_CWORD; i++)); do\n"
      "    word=${COMP_WORDS[i]}\n"
      "    if [[ -n $ended || $word != -?* ]]; then\n"
      "      printf '%s\\n' \"$word\"\n"
      "    elif [[ $word == -- ]]; then\n"
      "      ended=1\n"
      "    elif [[ $valued == *\" $word \"* ]]; then\n"
      "      # --name=VALUE comes as three words, --name VALUE as two.\n"
      "      if [[ ${COMP_WORDS[i + 1]} == = ]]; then ((i += 2)); else ((i++)); fi\n"
      "    fi\n"
      "  done\n"
      "}\n"
      "\n"
      "# The display names of the folders of the INDEX on the line that begin with $cur.\n"
      "_quarrix_folders() {\n"
      "  local index name program IFS=$'\\n'\n"
      "  index=$(_quarrix_operands \"$1\" | head -n 1)\n"
      "  [[ -n $index ]] || return\n"
      "  index=${index/#\\~/$HOME}\n"
      "  program=${COMP_WORDS[0]/#\\~/$HOME}\n"
      "  for name in $(\"$program\" folders -- \"$index\" 2>/dev/null | cut -f 1); do\n"
      "    [[ $name == \"$cur\"* ]] && COMPREPLY+=(\"$(printf '%q' \"$name\")\")\n"
      "  done\n"
      "}\n"
      "\n"
      "_quarrix() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]} options valued count\n"
      "  COMPREPLY=()\n"
      "  [[ $cur == = ]] && cur=\n"
      "  [[ $prev == = ]] && prev=${COMP_WORDS[COMP_CWORD - 2]}\n"
      "  if ((COMP_CWORD == 1)); then\n";
  std::string first;
  for (const CommandEntry* command : UserCommands()) first += std::string(command->name) + " ";
  for (const OptionEntry& option : Options()) {
    if (option.commands & kProgram) first += Spellings(option) + " ";
  }
  first.pop_back();
  script += "    COMPREPLY=($(compgen -W \"" + first + "\" -- \"$cur\"))\n    return\n  fi\n";
  script += "  case ${COMP_WORDS[1]} in\n";
  for (const CommandEntry& command : Commands()) {
    std::string options;
    for (const OptionEntry& option : Options()) {
      if (option.commands & command.bit) options += " " + Spellings(option);
    }
    // The program's own entry becomes the pattern -*, for a line whose first word is an option
    // rather than a command. substr(1) drops the leading blank and throws on an empty string, so
    // each entry of Commands() needs at least one option.
    script += "    " + std::string(command.id == Command::Program ? "-*" : command.name) + ") options=\"" +
              options.substr(1) + "\" valued=\"" + ValuedOptions(command.bit) + "\" ;;\n";
  }
  script += "    *) return ;;\n  esac\n";
  // The value of the option before the word.
  script += "  case $prev in\n";
  // Options without a value are left out because the word after them is an ordinary one and must
  // reach the steps below. The table covers the options of all commands at once, and the shell
  // takes the first pattern that matches.
  for (const OptionEntry& option : Options()) {
    if (option.value == ValueKind::None) continue;
    const std::string pattern = Replaced(Spellings(option), " ", "|");
    switch (option.value) {
      case ValueKind::Choice:
        script +=
            "    " + pattern + ") COMPREPLY=($(compgen -W \"" + Words(option.choices) + "\" -- \"$cur\")); return ;;\n";
        break;
      case ValueKind::FolderName: script += "    " + pattern + ") _quarrix_folders \"$valued\"; return ;;\n"; break;
      case ValueKind::Path:
        script +=
            "    " + pattern + ") compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n";
        break;
      // Nothing is suggested for a free value, but the return keeps it from being completed as an
      // operand.
      default: script += "    " + pattern + ") return ;;\n"; break;
    }
  }
  // The count is of the operands before the cursor: 0 completes a path, 1 and 4 a field, 3 a join
  // word, while 2 and 5 are patterns, for which nothing is offered. After search INDEX FIELD
  // PATTERN the next word finds a count of 3 and so gets the join words.
  script +=
      "  esac\n"
      "  if [[ $cur == -* ]]; then\n"
      "    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
      "    return\n"
      "  fi\n"
      "  # INDEX or PATH first; then, for a query, FIELD PATTERN [JOIN FIELD PATTERN].\n"
      "  count=$(_quarrix_operands \"$valued\" | wc -l)\n"
      "  case ${COMP_WORDS[1]}:$count in\n"
      "    *:0) compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\")) ;;\n"
      "    search:1 | search:4 | export:1 | export:4) COMPREPLY=($(compgen -W \"" +
      FieldWords() +
      "\" -- \"$cur\")) ;;\n"
      "    search:3 | export:3) COMPREPLY=($(compgen -W \"" +
      JoinWords() +
      "\" -- \"$cur\")) ;;\n"
      "  esac\n"
      "}\n"
      "complete -F _quarrix quarrix\n";
  return script;
}

// A text inside a single-quoted zsh word and an _arguments description: no quote, no brackets.
std::string ZshText(const std::string& text) {
  // The quote is closed, escaped and reopened, so it's becomes it'\''s. A bracket could end the
  // [explanation] early and a bare colon would start the next part of the description, hence the
  // parentheses and the backslash.
  return Replaced(Replaced(Replaced(Replaced(text, "'", "'\\''"), "[", "("), "]", ")"), ":", "\\:");
}

// The word of zsh's _arguments that describes one option for the command `bit`.
std::string ZshArgument(const OptionEntry& option, unsigned bit) {
  std::string excluded;
  // Options of one group exclude each other, so the list names every member that this command
  // takes, the option itself included. Outside a group the list holds just the option's own two
  // spellings.
  if (option.group != 0) {
    for (const OptionEntry& other : Options()) {
      if (other.group == option.group && (other.commands & bit)) excluded += Spellings(other) + " ";
    }
  } else if (option.shortName) {
    excluded = Spellings(option) + " ";
  }
  // These three stand alone: '-' excludes the other options and '*' the rest arguments. The blank
  // at the end is needed because the next step cuts one character off, as it does from the lists
  // built above.
  if (option.id == Option::Help || option.id == Option::Version || option.id == Option::Generate) excluded = "- * ";
  std::string argument = "    ";
  if (!excluded.empty()) argument += "'(" + excluded.substr(0, excluded.size() - 1) + ")'";
  if (option.repeatable) argument += "'*'";
  const std::string value = option.value == ValueKind::None ? "" : "=";
  // The braces stay outside the quotes so that zsh expands them into one description for each
  // spelling. The '=' goes on the long name alone, which then takes its value after '=' or as the
  // next word.
  argument += option.shortName ? "{-" + std::string(1, option.shortName) + "," + OptionName(option) + value + "}"
                               : OptionName(option) + value;
  // The quote opened here is closed by the return below, so what the switch appends must stay
  // valid inside it.
  argument += "'[" + ZshText(Summary(option.help)) + "]";
  switch (option.value) {
    case ValueKind::None: break;
    case ValueKind::Choice: argument += ":" + ZshText(option.valueName) + ":(" + Words(option.choices) + ")"; break;
    case ValueKind::FolderName: argument += ":" + std::string(option.valueName) + ":_quarrix_folders"; break;
    case ValueKind::Path: argument += ":" + std::string(option.valueName) + ":_files"; break;
    default: argument += ":" + std::string(option.valueName) + ": "; break;
  }
  return argument + "' \\\n";
}

std::string Zsh() {
  // These patterns make the folder helper skip the word after them as well. A word such as
  // --name=VALUE already holds its value and is matched before them.
  std::string valuedPatterns;
  for (const OptionEntry& option : Options()) {
    if (option.value != ValueKind::None && option.id != Option::Generate)
      valuedPatterns += (valuedPatterns.empty() ? "" : "|") + Replaced(Spellings(option), " ", "|");
  }
  std::string script =
      "#compdef quarrix\n"
      "# zsh completion of quarrix, written from its option table by: quarrix --generate complete-zsh\n"
      "\n"
      "# The display names of the folders of the INDEX on the line (its first operand).\n"
      "_quarrix_folders() {\n"
      "  local index word i\n"
      "  for ((i = 2; i < CURRENT; i++)); do\n"
      "    word=$words[i]\n"
      "    case $word in\n"
      "      -*=*) ;;\n"
      "      " +
      valuedPatterns +
      ") ((i++)) ;;\n"
      "      -*) ;;\n"
      "      *) index=$word; break ;;\n"
      "    esac\n"
      "  done\n"
      "  [[ -n $index ]] || return 1\n"
      "  local -a names\n"
      "  names=(${(f)\"$(quarrix folders -- ${index/#\\~/$HOME} 2>/dev/null | cut -f 1)\"})\n"
      "  compadd -a names\n"
      "}\n"
      "\n"
      "_quarrix() {\n"
      "  if ((CURRENT == 2)); then\n"
      "    if [[ $PREFIX == -* ]]; then\n"
      "      _arguments \\\n";
  for (const OptionEntry& option : Options()) {
    if (option.commands & kProgram) script += "  " + ZshArgument(option, kProgram);
  }
  script +=
      "        && return\n"
      "    fi\n"
      "    local -a commands=(";
  for (const CommandEntry* command : UserCommands())
    script += "'" + std::string(command->name) + ":" + ZshText(command->summary) + "' ";
  script.pop_back();
  script +=
      ")\n"
      "    _describe -t commands command commands\n"
      "    return\n"
      "  fi\n"
      "  local command=$words[2]\n"
      "  case $command in\n"
      "    --generate) compadd complete-bash complete-zsh complete-fish; return ;;\n"
      "  esac\n";
  script += "  case $command in\n";
  // The outer quotes are taken off again below by substr(1, size - 2), because the list goes
  // inside an operand that is already quoted: '(a b)' becomes (a b).
  const std::string field = "'(" + FieldWords() + ")'";
  const std::string join = "'(" + JoinWords() + ")'";
  for (const CommandEntry* command : UserCommands()) {
    // With the program's name shifted off and CURRENT lowered to match, _arguments sees the
    // command as the first word and numbers the operands after it, so 1 is the INDEX or the
    // message file.
    script +=
        "    " + std::string(command->name) + ")\n      shift words\n      ((CURRENT--))\n      _arguments -s -S \\\n";
    for (const OptionEntry& option : Options()) {
      if (option.commands & command->bit) script += "  " + ZshArgument(option, command->bit);
    }
    switch (command->id) {
      case Command::Show: script += "        '1:message file:_files' '2:position: '"; break;
      case Command::Folders: script += "        '1:cabinet index:_files'"; break;
      default:
        script += "        '1:cabinet index:_files' '2:field:" + field.substr(1, field.size() - 2) +
                  "' '3:pattern: ' '4:join:" + join.substr(1, join.size() - 2) +
                  "' '5:field:" + field.substr(1, field.size() - 2) + "' '6:pattern: '";
        break;
    }
    script += "\n      ;;\n";
  }
  // zsh loads the script as the body of the completion function, so its last line must call the
  // function just defined, or the first completion would offer nothing.
  script +=
      "  esac\n"
      "}\n"
      "\n"
      "_quarrix \"$@\"\n";
  return script;
}

// A text in single quotes for fish.
std::string FishText(const std::string& text) { return "'" + Replaced(Replaced(text, "\\", "\\\\"), "'", "\\'") + "'"; }

std::string Fish() {
  // The blank before each spelling is kept, as it also parts the first one from the word case in
  // the script. Fish runs the first case that matches, so these words stand before '-*', which
  // would take them without skipping the value.
  std::string valued;
  for (const OptionEntry& option : Options()) {
    if (option.value != ValueKind::None && option.id != Option::Generate) valued += " " + Spellings(option);
  }
  std::string script =
      "# fish completion of quarrix, written from its option table by: quarrix --generate complete-fish\n"
      "\n"
      "# The INDEX on the line: the first word after the command that is neither an option nor its value.\n"
      "function __quarrix_index\n"
      "    set -l tokens (commandline -opc)\n"
      "    set -l skip 0\n"
      "    for token in $tokens[3..-1]\n"
      "        if test $skip -eq 1\n"
      "            set skip 0\n"
      "            continue\n"
      "        end\n"
      "        switch $token\n"
      "            case '--*=*'\n"
      "            case" +
      valued +
      "\n"
      "                set skip 1\n"
      "            case '-*'\n"
      "            case '*'\n"
      "                string replace -r '^~' $HOME -- $token\n"
      "                return\n"
      "        end\n"
      "    end\n"
      "end\n"
      "\n"
      "function __quarrix_folders\n"
      "    set -l index (__quarrix_index)\n"
      "    test -n \"$index\"; and quarrix folders -- $index 2>/dev/null | cut -f 1\n"
      "end\n"
      "\n"
      "complete -c quarrix -f\n";
  for (const CommandEntry* command : UserCommands())
    script += "complete -c quarrix -n __fish_use_subcommand -a " + std::string(command->name) + " -d " +
              FishText(command->summary) + "\n";
  for (const OptionEntry& option : Options()) {
    std::string seen;
    for (const CommandEntry* command : UserCommands()) {
      if (option.commands & command->bit) seen += " " + std::string(command->name);
    }
    // An option of both the program and some commands gets two lines, one for before a command is
    // typed and one for after. For an option of search and export the second condition is
    // '__fish_seen_subcommand_from search export', quoted because -n takes one word.
    std::vector<std::string> conditions;
    if (option.commands & kProgram) conditions.push_back("__fish_use_subcommand");
    if (!seen.empty()) conditions.push_back("'__fish_seen_subcommand_from" + seen + "'");
    for (const std::string& condition : conditions) {
      std::string line = "complete -c quarrix -n " + condition;
      if (option.shortName) line += " -s " + std::string(1, option.shortName);
      line += " -l " + std::string(option.longName);
      switch (option.value) {
        case ValueKind::None: break;
        case ValueKind::Choice: line += " -x -a " + FishText(Words(option.choices)); break;
        case ValueKind::FolderName: line += " -x -a '(__quarrix_folders)'"; break;
        // The script turns file names off for quarrix as a whole, so a path value needs -F to get
        // them back. The -x of the other kinds requires a value and offers no files.
        case ValueKind::Path: line += " -r -F"; break;
        default: line += " -x"; break;
      }
      script += line + " -d " + FishText(Summary(option.help)) + "\n";
    }
  }
  // Operands are not counted here as they are for bash: in search and export the field and join
  // words are offered together, alongside files.
  script +=
      "complete -c quarrix -n '__fish_seen_subcommand_from folders search show export' -F\n"
      "complete -c quarrix -n '__fish_seen_subcommand_from search export' -a " +
      FishText(FieldWords()) +
      " -d field\n"
      "complete -c quarrix -n '__fish_seen_subcommand_from search export' -a " +
      FishText(JoinWords()) + " -d join\n";
  return script;
}

}  // namespace

std::string CompletionScript(const std::string& shell) {
  if (shell == "bash") return Bash();
  if (shell == "zsh") return Zsh();
  // Any other name gives the fish script rather than an error, so the caller must have checked the
  // name.
  return Fish();
}

}  // namespace cli
