#pragma once
// Pictures tests leave for a person to look at: build/<tree>/test-artifacts.

#include <filesystem>
#include <string>

namespace keld::testing {

// The artifact's path, its folder made and any earlier file removed.
inline std::string freshTestArtifact(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(KELD_TEST_BUNDLE_DIR).parent_path().parent_path() / "test-artifacts";
    fs::create_directories(folder);
    const fs::path path = folder / name;
    fs::remove(path);
    return path.string();
}

}  // namespace keld::testing
