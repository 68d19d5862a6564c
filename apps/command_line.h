// The command line of the three programs, read alike by getopt_long: -h/--help and --version
// on standard output, an unknown option or a missing value an error with the usage on standard
// error, `--` ends the options, and a value may follow as `--opt=value` or as the next word.
// Options stop at the first operand, so a file named after it is never taken for one.
#pragma once

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/program_end.h"

namespace wayplan {

struct OptionSpec {
  const char* name;  // the long name, without the dashes
  char shortName;    // 0 for none
  bool takesValue;
  int id;  // what CommandLine::options names it by; positive
};

struct ProgramText {
  std::string_view name;   // as the messages name the program
  std::string_view usage;  // the usage line and what follows it, ending in a newline
};

struct CommandLine {
  std::vector<std::pair<int, std::string>> options;  // id and value, in the order given
  std::vector<std::string> operands;

  bool has(int id) const {
    for (const auto& option : options)
      if (option.first == id) return true;
    return false;
  }
  // The value of the last one given, as a repeated option means in most programs.
  const std::string* value(int id) const {
    const std::string* found = nullptr;
    for (const auto& option : options)
      if (option.first == id) found = &option.second;
    return found;
  }
};

inline constexpr int exitWriteError = 1;

// Writes `text` to standard output and flushes it; a full disk or a closed pipe is a failure
// said on standard error, never a silent success.
inline int writeStandardOutput(std::string_view program, std::string_view text) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (written && std::fflush(stdout) == 0 && !std::ferror(stdout)) return exitNormal;
  const int code = errno != 0 ? errno : EIO;
  std::fprintf(stderr, "%.*s: cannot write to standard output: %s\n",
               static_cast<int>(program.size()), program.data(), std::strerror(code));
  return exitWriteError;
}

inline int usageError(const ProgramText& program, const std::string& message) {
  std::fprintf(stderr, "%.*s: %s\n%.*s", static_cast<int>(program.name.size()), program.name.data(),
               message.c_str(), static_cast<int>(program.usage.size()), program.usage.data());
  return exitUsage;
}

namespace command_line_detail {

inline constexpr int helpId = -1, versionId = -2;

// What getopt_long hands back for an option: its letter, or a number past every letter.
inline int getoptValue(const OptionSpec& spec) {
  return spec.shortName != 0 ? spec.shortName : 256 + spec.id;
}

struct GetoptTables {
  std::string shortOptions;
  std::vector<option> longOptions;
};

inline GetoptTables getoptTables(const std::vector<OptionSpec>& all) {
  // '+': stop at the first operand; ':': a missing value is told apart from an unknown option.
  GetoptTables tables{"+:", {}};
  for (const OptionSpec& spec : all) {
    tables.longOptions.push_back(
        {spec.name, spec.takesValue ? required_argument : no_argument, nullptr, getoptValue(spec)});
    if (spec.shortName != 0) {
      tables.shortOptions += spec.shortName;
      if (spec.takesValue) tables.shortOptions += ':';
    }
  }
  tables.longOptions.push_back({nullptr, 0, nullptr, 0});
  return tables;
}

// The word getopt stopped at: a long option is always a whole word, a short one may be one
// letter of a group.
inline std::string offendingWord(char** argv, int value) {
  std::string word = argv[optind - 1];
  if (word.starts_with("--") || value == 0) return word;
  return std::string("-") + static_cast<char>(value);
}

// Why getopt_long refused an option ('?') or its missing value (':').
inline std::string refusal(const std::vector<OptionSpec>& all, char** argv, int value) {
  const std::string word = offendingWord(argv, optopt);
  if (value == ':') return "option '" + word + "' wants a value";
  const std::size_t equals = word.find('=');
  if (optopt != 0 && equals != std::string::npos)
    return "option '" + word.substr(0, equals) + "' takes no value";
  if (word.starts_with("--")) {
    std::string matches;  // getopt_long takes a prefix of one long name only
    const std::string prefix = word.substr(2, equals - 2);
    for (const OptionSpec& spec : all) {
      if (!std::string_view(spec.name).starts_with(prefix)) continue;
      if (!matches.empty()) matches += ", ";
      matches += "--";
      matches += spec.name;
    }
    if (matches.find(',') != std::string::npos)
      return "ambiguous option '" + word + "' (" + matches + ")";
  }
  return "unknown option '" + word + "'";
}

}  // namespace command_line_detail

// The command line, or the exit code when reading it was the whole job: help or version shown
// (0, or the write error's), or wrong arguments (2, said on standard error with the usage).
// Help and version are acted on only once the whole line is known to be right.
inline std::variant<CommandLine, int> readCommandLine(const ProgramText& program, int argc,
                                                      char** argv,
                                                      const std::vector<OptionSpec>& specs) {
  using namespace command_line_detail;
  std::vector<OptionSpec> all = specs;
  all.push_back({"help", 'h', false, helpId});
  all.push_back({"version", 0, false, versionId});
  const GetoptTables tables = getoptTables(all);

  CommandLine line;
  bool help = false, version = false;
  opterr = 0;
  optind = 0;  // a fresh scan, also when called more than once
  for (;;) {
    const int value =
        getopt_long(argc, argv, tables.shortOptions.c_str(), tables.longOptions.data(), nullptr);
    if (value == -1) break;
    const auto spec = std::find_if(
        all.begin(), all.end(), [value](const OptionSpec& s) { return getoptValue(s) == value; });
    if (value == ':' || value == '?' || spec == all.end())
      return usageError(program, refusal(all, argv, value));
    help = help || spec->id == helpId;
    version = version || spec->id == versionId;
    if (spec->id > 0) line.options.emplace_back(spec->id, spec->takesValue && optarg ? optarg : "");
  }
  for (int i = optind; i < argc; ++i) line.operands.emplace_back(argv[i]);

  if (help) return writeStandardOutput(program.name, program.usage);
  std::string versionLine(program.name);
  versionLine += " " WAYPLAN_VERSION "\n";
  if (version) return writeStandardOutput(program.name, versionLine);
  return line;
}

}  // namespace wayplan
