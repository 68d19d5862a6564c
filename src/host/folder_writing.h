#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace wayplan {

struct FolderFile {
  std::string name;  // within the folder
  std::span<const std::uint8_t> bytes;
};

// Writes the files into `folder` so that nothing half-written is ever left there. A folder that
// does not exist yet is made beside it under another name, filled, and renamed at the end, so it
// appears whole or not at all. In a folder that exists each file is written beside its name
// and renamed over it once all are on disk, in the order given; other files are left alone.
// A failure removes what was written and throws RuntimeFault.
void writeFolderFiles(const std::string& folder, const std::vector<FolderFile>& files);

}  // namespace wayplan
