#pragma once
// The font tests read the bundle fonts the build copies for tests, through the
// bundle location as the engine does. Each test starts and ends with an empty
// face cache.
#include <gtest/gtest.h>

#include <string>

#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"
#include "engine/files/FileTestSupport.h"
#include "engine/resources/font/FontFace.h"

namespace keld::test {

inline const std::string kBundleDir = KELD_TEST_BUNDLE_DIR;

class BundleFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        FontFace::clearCache();
        File::setResourceRoot(kBundleDir);
    }
    void TearDown() override {
        FontFace::clearCache();
        File::setResourceRoot("");
    }
};

}  // namespace keld::test
