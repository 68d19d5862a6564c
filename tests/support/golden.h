#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/model/machine.h"

namespace wayplan::testing {

// Golden files: outputs committed beside the tests that must come out again exactly. With
// WAYPLAN_UPDATE_GOLDEN set (to anything) the checks below write the actual output in place of
// the expected file and pass, for a person to review the change before committing it.
bool updatingGolden();

// Compares `actual` with the committed file `expected` byte for byte; on a difference the
// failure names the first one by line and byte and shows both lines. A relative path is taken
// from the source tree. Use as EXPECT_TRUE(matchesGolden(...)).
::testing::AssertionResult matchesGolden(const std::filesystem::path& expected,
                                         const std::string& actual);

// Compares `actual` with the committed PNG `expected` pixel for pixel (palette indices); on a
// difference the failure names the first differing pixel. Updating writes the raster as a PNG.
::testing::AssertionResult matchesGolden(const std::filesystem::path& expected,
                                         const Raster& actual);

// The first difference between two texts or two rasters, in words; empty when they are equal.
std::string textDifference(const std::string& expected, const std::string& actual);
std::string pixelDifference(const Raster& expected, const Raster& actual);

}  // namespace wayplan::testing
