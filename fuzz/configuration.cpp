// The configuration reader over arbitrary bytes.
#include <cstdlib>

#include "data/configuration.h"
#include "data/memory_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  wayplan::testing::MemoryTextInput lines(
      std::string_view(reinterpret_cast<const char*>(data), size));
  const wayplan::Configuration c = wayplan::parseConfiguration(lines);
  if (c.sceneryFiles.size() > wayplan::maxSceneryFiles) std::abort();
  for (const auto& name : c.sceneryFiles)
    if (name.size() < 2) std::abort();
  return 0;
}
