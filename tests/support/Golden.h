#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/Picture.h"

namespace test {

// Compares a picture pixel for pixel (all 32 bits) with the golden PNG at the path given
// relative to tests/ ("platform/golden/test_card.png"). With TARVEL_UPDATE_GOLDEN=1 in the
// environment the golden is written from the picture instead (look at it before committing
// it). On a mismatch the picture is written beside the test program as
// <golden name>.actual.png for review.
::testing::AssertionResult matchesGolden(const platform::Picture& picture, const std::string& relativePath);

// The path of a file given relative to tests/ ("platform/fixtures/interlaced.gif"). Only the
// support library compiles in where tests/ lies, so the test programs' objects are the same
// in every clone.
std::string testsPath(const std::string& relativePath);
// The path of a file given relative to the build folder, which is the program folder of the
// game built there: its resource file "tarvel.res", fonts, pictures and sounds.
std::string buildPath(const std::string& relativePath);

}  // namespace test
