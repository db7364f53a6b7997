#pragma once
// A temporary bundle holding the fixture shaders of tests/data/shaders, made
// once per test program and removed at its end. The shader file cache lives
// for the whole process, so tests that add files give them names of their
// own.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/files/BundleIndex.h"

namespace keld::test {

class ShaderBundle {
public:
    // The bundle, made current as the resource root.
    static ShaderBundle& use() {
        static ShaderBundle bundle;
        File::setResourceRoot(bundle.dir_);
        return bundle;
    }

    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ + name, std::ios::binary) << text;
    }
    void remove(const std::string& name) const { std::filesystem::remove(dir_ + name); }

private:
    ShaderBundle() {
        char pattern[] = "/tmp/keld_shaders_XXXXXX";
        const char* made = mkdtemp(pattern);
        dir_ = std::string(made ? made : "/tmp") + "/";
        const std::filesystem::path fixtures = std::filesystem::path(KELD_TEST_DATA_DIR) / "shaders";
        for (const auto& entry : std::filesystem::directory_iterator(fixtures))
            std::filesystem::copy_file(entry.path(), dir_ + entry.path().filename().string());
    }
    ~ShaderBundle() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string dir_;
};

inline std::string fixtureText(const std::string& name) {
    std::ifstream in(std::filesystem::path(KELD_TEST_DATA_DIR) / "shaders" / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace keld::test
