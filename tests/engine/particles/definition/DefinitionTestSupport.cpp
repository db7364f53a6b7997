#include "DefinitionTestSupport.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"

namespace keld::testing {

namespace {

// Data files load from the bundle: a temporary one, removed at the end.
const std::filesystem::path& bundleDir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("keld_defs_bundle_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

struct BundleCleanup : ::testing::Environment {
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(bundleDir(), ec);
        File::setResourceRoot("");
    }
};
const auto* const cleanup = ::testing::AddGlobalTestEnvironment(new BundleCleanup);

}  // namespace

std::string DataFileVersion::useBundle() {
    std::string root = File::resourceRoot();
    File::setResourceRoot(bundleDir().string());
    return root;
}

DataFileVersion::~DataFileVersion() { File::setResourceRoot(root_); }

std::string DataFileVersion::fileName(int version) {
    const std::string name = "defs_v" + std::to_string(version) + ".keld";
    std::ofstream(bundleDir() / name) << "<keld><version>" << version << "</version></keld>";
    return name;
}

}  // namespace keld::testing
