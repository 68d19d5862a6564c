// The window's console font is read when a window opens; the tests that draw text screens
// without one read it here, before any test runs.
#ifdef WAYPLAN_HAVE_SDL
#include <gtest/gtest.h>

#include "platform/window/vga_font.h"

namespace wayplan::testing {
namespace {

class WindowFontEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string why;
    const std::optional<VgaFont> font = readVgaFont(defaultVgaFontPath, why);
    if (font)
      useVgaFont(*font);
    else
      ADD_FAILURE() << why << "; install console-data";
  }
};

[[maybe_unused]] ::testing::Environment* const windowFont =
    ::testing::AddGlobalTestEnvironment(new WindowFontEnvironment);

}  // namespace
}  // namespace wayplan::testing
#endif
