#pragma once

#include <string>

#include "platform/files.h"

namespace wayplan {

// Files of the real file system, names relative to the current directory.
class PosixFiles : public Files {
 public:
  bool canOpenForReading(const std::string& name) override;
  std::unique_ptr<TextInput> openText(const std::string& name) override;
  std::unique_ptr<TextOutput> createText(const std::string& name) override;
  std::unique_ptr<TextOutput> appendText(const std::string& name) override;
  std::unique_ptr<ByteInput> openBytes(const std::string& name) override;
  void remove(const std::string& name) override;

  // The name as a DOS user means it: as given, else with '\' read as '/', else matched
  // case-insensitively component by component. Returns the name as given when nothing matches.
  static std::string resolve(const std::string& name);
};

}  // namespace wayplan
