#pragma once
// Helpers of the shader source tests: tokens as values, map keys, log
// capture, and a temporary bundle holding the fixture shaders of
// tests/data/shaders.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/os/Log.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/shader/source/ShaderFiles.h"
#include "support/LogCapture.h"

namespace keld::test {

// One token as the tokenizer or preprocessor hands it on.
struct Token {
    int code;
    std::string text;
    std::string blanks;
    friend bool operator==(const Token&, const Token&) = default;
};

inline void PrintTo(const Token& t, std::ostream* os) {
    *os << "{" << t.code << ", \"" << t.text << "\", \"" << t.blanks << "\"}";
}

template <typename Map>
std::vector<std::string> keys(const Map& map) {
    std::vector<std::string> out;
    for (const auto& [name, value] : map) out.push_back(name);
    return out;
}

// A temporary bundle holding the fixture shaders, made once per test
// program and removed at its end. The shader file cache lives for the whole
// process, so tests that add files give them names of their own.

class ShaderBundle {
public:
    // The bundle, made current as the resource root until the test ends:
    // tests after it find the root they would have found without it.
    static ShaderBundle& use() {
        restoreRootAfterEachTest()->used = true;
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

    // Also forgets, after a test that used the bundle, the shader files read
    // from it: a later test's built-in shader would otherwise be made from a
    // file of this bundle instead of its own.
    struct Restore : ::testing::EmptyTestEventListener {
        std::string saved;
        bool used = false;
        void OnTestStart(const ::testing::TestInfo&) override { saved = File::resourceRoot(); }
        void OnTestEnd(const ::testing::TestInfo&) override {
            // Only with no shader left: a live one holds views into them.
            if (used && KdShader::registry().liveCount() == 0) clearShaderFileCaches();
            used = false;
            File::setResourceRoot(saved);
        }
    };
    static Restore* restoreRootAfterEachTest() {
        static Restore* const restore = [] {
            auto* r = new Restore;  // the listener list owns it
            r->saved = File::resourceRoot();
            ::testing::UnitTest::GetInstance()->listeners().Append(r);
            return r;
        }();
        return restore;
    }

    std::string dir_;
};

inline std::string fixtureText(const std::string& name) {
    std::ifstream in(std::filesystem::path(KELD_TEST_DATA_DIR) / "shaders" / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace keld::test
