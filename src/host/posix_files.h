#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace wayplan {

// Files of the real file system, names relative to `folder` (the current directory when it is
// empty).
class PosixFiles : public Files {
 public:
  explicit PosixFiles(std::string folder = {}) : folder_(std::move(folder)) {}

  bool canOpenForReading(const std::string& name) override;
  std::unique_ptr<TextInput> openText(const std::string& name) override;
  std::unique_ptr<TextOutput> createText(const std::string& name) override;
  std::unique_ptr<TextOutput> appendText(const std::string& name) override;
  std::unique_ptr<ByteInput> openBytes(const std::string& name) override;
  void remove(const std::string& name) override;

  // The name as a DOS user means it: as given, else with '\' read as '/', else matched
  // case-insensitively component by component. Returns the name as given when nothing matches.
  // A relative name is taken in `folder` (when one is given), and the path returned starts with
  // it.
  static std::string resolve(const std::string& name, const std::string& folder = {});

  // The files this layer has open for writing, so that creating one anew through another name
  // (a hard link, a symlink) is refused instead of truncating what is being written.
  struct FileId {
    unsigned long long device = 0, inode = 0;
    std::string name;
  };
  using OpenOutputs = std::vector<FileId>;

 private:
  std::string located(const std::string& name) const { return resolve(name, folder_); }

  std::string folder_;
  std::shared_ptr<OpenOutputs> outputs_ = std::make_shared<OpenOutputs>();
};

}  // namespace wayplan
