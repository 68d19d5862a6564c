// wayplan-scan [--csv] FILE...: every navaid and ILS record the scan recognises; `-` is standard
// input.
// wayplan-scan --tag-search: the tag search the scan takes on this machine (WAYPLAN_TAG_SEARCH
// may name another it has: plain, sse2, avx2 or avx512).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "apps/command_line.h"
#include "apps/scan_listing.h"
#include "host/posix_files.h"
#include "platform/program_end.h"

namespace {

using namespace wayplan;

constexpr const char* usage =
    "usage: wayplan-scan [--csv] FILE...\n"
    "       wayplan-scan --tag-search\n"
    "Lists every navaid and ILS record in the scenery FILEs; - is standard input.\n"
    "  --csv           comma-separated values with a header line instead of the table\n"
    "  --tag-search    show the tag search used here (WAYPLAN_TAG_SEARCH chooses another)\n"
    "  -h, --help      show this help\n"
    "  --version       show the version\n";

constexpr const char* standardInputName = "-";

void writeOut(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

// Standard input read straight through: the scan only ever reads on, so a pipe will do.
class StandardInput : public ByteInput {
 public:
  std::size_t read(std::span<std::uint8_t> buffer) override {
    std::size_t done = 0;
    while (done < buffer.size()) {
      const ssize_t n = ::read(STDIN_FILENO, buffer.data() + done, buffer.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0)
        throw RuntimeFault{
            errno, std::string("cannot read standard input (") + std::strerror(errno) + ")"};
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    position_ += done;
    return done;
  }
  void seek(std::uint64_t position) override {
    if (position != position_)
      throw RuntimeFault{
          ESPIPE, std::string("cannot seek in standard input (") + std::strerror(ESPIPE) + ")"};
  }
  std::uint64_t position() const override { return position_; }

 private:
  std::uint64_t position_ = 0;
};

std::unique_ptr<ByteInput> openInput(PosixFiles& files, const std::string& file) {
  if (file == standardInputName) return std::make_unique<StandardInput>();
  return files.openBytes(file);
}

}  // namespace

int main(int argc, char** argv) {
  enum : int { csv = 1, tagSearch };
  const ProgramText program{"wayplan-scan", usage};
  const auto read = readCommandLine(program, argc, argv,
                                    {{"csv", 0, false, csv}, {"tag-search", 0, false, tagSearch}});
  if (const int* code = std::get_if<int>(&read)) return *code;
  const CommandLine& line = *std::get_if<CommandLine>(&read);
  const TagSearchChoice& search = chosenTagSearch();
  if (!search.problem.empty()) {
    std::cerr << "wayplan-scan: " << search.problem << "\n";
    return exitUsage;
  }
  const std::vector<std::string>& files = line.operands;
  if (line.has(tagSearch)) {
    if (!files.empty() || line.has(csv))
      return usageError(program, "--tag-search takes nothing else");
    return writeStandardOutput(program.name, std::string(tagSearchName(search.search)) + "\n");
  }
  if (files.empty()) return usageError(program, "no FILE given");
  if (std::count(files.begin(), files.end(), standardInputName) > 1)
    return usageError(program, "standard input (-) can be read only once");
  const ListingStyle style = line.has(csv) ? ListingStyle::csv : ListingStyle::table;

  std::size_t fileWidth = 4;
  for (const std::string& file : files) fileWidth = std::max(fileWidth, file.size());
  ListingWriter out(style, fileWidth, writeOut);
  out.header();

  PosixFiles posixFiles;
  int exitCode = 0;
  for (const std::string& file : files) {
    try {
      const auto input = openInput(posixFiles, file);
      out.setFile(file);
      ListingSink sink(out);
      std::uint64_t steps = 0;
      scanSceneryBytes(*input, sink, steps);
    } catch (const RuntimeFault& fault) {
      out.flush();
      std::fflush(stdout);
      std::cerr << "wayplan-scan: " << fault.what << "\n";
      exitCode = 1;
    }
  }
  out.flush();
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::cerr << "wayplan-scan: cannot write the listing: " << std::strerror(errno) << "\n";
    return 1;
  }
  return exitCode;
}
