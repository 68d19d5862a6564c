// wayplan-scan [--csv] FILE...: every navaid and ILS record the scan recognises.
// wayplan-scan --tag-search: the tag search the scan takes on this machine (WAYPLAN_TAG_SEARCH
// may name another it has: plain, sse2, avx2 or avx512).
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "data/scan_listing.h"
#include "host/posix_files.h"
#include "platform/program_end.h"

namespace {

void writeOut(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace wayplan;
  ListingStyle style = ListingStyle::table;
  std::vector<std::string> files;
  const TagSearchChoice& search = chosenTagSearch();
  if (!search.problem.empty()) {
    std::cerr << "wayplan-scan: " << search.problem << "\n";
    return exitUsage;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--csv" && files.empty() && style == ListingStyle::table) {
      style = ListingStyle::csv;
    } else if (argument == "--help" || argument == "-h") {
      std::cout << "usage: wayplan-scan [--csv] FILE...\n"
                   "       wayplan-scan --tag-search   (the tag search used here; "
                << tagSearchVariable << " chooses another)\n";
      return 0;
    } else if (argument == "--tag-search" && argc == 2) {
      std::cout << tagSearchName(search.search) << "\n";
      return 0;
    } else {
      files.push_back(argument);
    }
  }
  if (files.empty()) {
    std::cerr << "usage: wayplan-scan [--csv] FILE...\n";
    return exitUsage;
  }

  std::size_t fileWidth = 4;
  for (const std::string& file : files) fileWidth = std::max(fileWidth, file.size());
  ListingWriter out(style, fileWidth, writeOut);
  out.header();

  PosixFiles posixFiles;
  int exitCode = 0;
  for (const std::string& file : files) {
    try {
      if (!posixFiles.canOpenForReading(file)) {
        out.flush();
        std::fflush(stdout);
        std::cerr << "wayplan-scan: cannot open " << file << "\n";
        exitCode = 1;
        continue;
      }
      const auto input = posixFiles.openBytes(file);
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
    std::cerr << "wayplan-scan: cannot write the listing\n";
    return 1;
  }
  return exitCode;
}
