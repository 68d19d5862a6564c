// The command line of the three programs, read alike by getopt_long: -h/--help and --version
// on standard output, an unknown option or a missing value an error with the usage on standard
// error, `--` ends the options, and a value may follow as `--opt=value` or as the next word.
// Options stop at the first operand, so a file named after it is never taken for one.
#pragma once

#include <getopt.h>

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

// The command line, or the exit code when reading it was the whole job: help or version shown
// (0, or the write error's), or wrong arguments (2, said on standard error with the usage).
// Help and version are acted on only once the whole line is known to be right.
inline std::variant<CommandLine, int> readCommandLine(const ProgramText& program, int argc,
                                                      char** argv,
                                                      const std::vector<OptionSpec>& specs) {
  constexpr int helpId = -1, versionId = -2;
  std::vector<OptionSpec> all = specs;
  all.push_back({"help", 'h', false, helpId});
  all.push_back({"version", 0, false, versionId});

  // '+': stop at the first operand; ':': a missing value is told apart from an unknown option.
  std::string shortOptions = "+:";
  std::vector<option> longOptions;
  for (const OptionSpec& spec : all) {
    longOptions.push_back({spec.name, spec.takesValue ? required_argument : no_argument, nullptr,
                           spec.shortName != 0 ? spec.shortName : 256 + spec.id});
    if (spec.shortName != 0) {
      shortOptions += spec.shortName;
      if (spec.takesValue) shortOptions += ':';
    }
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  const auto specOf = [&all](int value) -> const OptionSpec* {
    for (const OptionSpec& spec : all)
      if ((spec.shortName != 0 ? spec.shortName : 256 + spec.id) == value) return &spec;
    return nullptr;
  };
  // The word getopt stopped at: a long option is always a whole word, a short one may be one
  // letter of a group.
  const auto offending = [argv](int value) {
    const std::string word = argv[optind - 1];
    if (word.rfind("--", 0) == 0 || value == 0) return word;
    return std::string("-") + static_cast<char>(value);
  };

  CommandLine line;
  bool help = false, version = false;
  opterr = 0;
  optind = 0;  // a fresh scan, also when called more than once
  for (;;) {
    const int value = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), nullptr);
    if (value == -1) break;
    if (value == ':')
      return usageError(program, "option '" + offending(optopt) + "' wants a value");
    if (value == '?') {
      const std::string word = offending(optopt);
      const std::size_t equals = word.find('=');
      if (optopt != 0 && equals != std::string::npos)
        return usageError(program, "option '" + word.substr(0, equals) + "' takes no value");
      std::string matches;  // getopt_long takes a prefix of one long name only
      for (const OptionSpec& spec : all)
        if (word.size() > 2 && std::string_view(spec.name).starts_with(word.substr(2, equals - 2)))
          matches += std::string(matches.empty() ? "" : ", ") + "--" + spec.name;
      if (word.starts_with("--") && matches.find(',') != std::string::npos)
        return usageError(program, "ambiguous option '" + word + "' (" + matches + ")");
      return usageError(program, "unknown option '" + word + "'");
    }
    const OptionSpec* spec = specOf(value);
    if (spec == nullptr) return usageError(program, "unknown option");
    if (spec->id == helpId)
      help = true;
    else if (spec->id == versionId)
      version = true;
    else
      line.options.emplace_back(spec->id, spec->takesValue && optarg ? optarg : "");
  }
  for (int i = optind; i < argc; ++i) line.operands.emplace_back(argv[i]);

  if (help) return writeStandardOutput(program.name, program.usage);
  if (version)
    return writeStandardOutput(program.name,
                               std::string(program.name) + " " + WAYPLAN_VERSION + "\n");
  return line;
}

}  // namespace wayplan
