#pragma once
// Temporary folders and byte helpers for the file-layer tests. Each fixture
// starts and ends with the process-wide file state cleared.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"
#include "engine/files/ReadHandle.h"

namespace keld::test {

inline void clearFileState() {
    File::setResourceRoot("");
    File::setDocumentsDirectory("");
    setAssetReadHandleFactory(newBundleAssetHandle);
}

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/keld_files_XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made ? made : "";
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // The folder with a trailing "/".
    std::string dir() const { return path_ + "/"; }
    std::string path(const std::string& name) const { return path_ + "/" + name; }

    void write(const std::string& name, const std::string& bytes) const {
        std::filesystem::path p = path(name);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    void mkdir(const std::string& name) const { std::filesystem::create_directories(path(name)); }

private:
    std::string path_;
};

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class FileStateTest : public ::testing::Test {
protected:
    void SetUp() override { clearFileState(); }
    void TearDown() override { clearFileState(); }
};

}  // namespace keld::test
