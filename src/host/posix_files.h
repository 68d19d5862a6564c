#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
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
  void checkWritable(const std::string& name, bool append) override;
  // An advisory lock (flock) on the file `name`, shared by every PosixFiles of this process and
  // held until the last of them goes. A file system without locks is written without one.
  void claimOutputs(const std::string& name) override;

  // Called about every `lockStepMs` while another run holds the lock, with `lockNote` to show,
  // and once with "" when the wait is over; it may throw ProgramEnd to end the wait. Without it
  // the wait sleeps, ends on a terminating signal, and gives up after `lockWaitLimit` (a
  // run-time error, EWOULDBLOCK).
  void whileLocked(std::function<void(std::string_view note)> step) { lockStep_ = std::move(step); }
  static constexpr int lockStepMs = 50;
  static constexpr std::string_view lockNote =
      "Another WayPlan run is writing in this folder: waiting for it to end";
  std::chrono::milliseconds lockWaitLimit = std::chrono::minutes(5);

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
  struct FolderLock;

 private:
  std::string located(const std::string& name) const { return resolve(name, folder_); }

  std::string folder_;
  std::shared_ptr<OpenOutputs> outputs_ = std::make_shared<OpenOutputs>();
  std::shared_ptr<FolderLock> lock_;
  std::function<void(std::string_view)> lockStep_;
};

}  // namespace wayplan
