#pragma once
// What the GLSL program tests share: the shader library's sources written
// into the shader tests' temporary bundle.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/os/Log.h"
#include "engine/graphics/shader/ShaderTestSupport.h"
#include "support/LogCapture.h"

namespace keld::test {

// The shader tests' bundle, made current, with every file of
// content/shaders copied in.
inline ShaderBundle& shaderLibraryBundle() {
    ShaderBundle& bundle = ShaderBundle::use();
    const std::filesystem::path library = std::filesystem::path(KELD_SOURCE_DIR) / "content" / "shaders";
    for (const auto& entry : std::filesystem::directory_iterator(library)) {
        std::ifstream in(entry.path(), std::ios::binary);
        bundle.write(entry.path().filename().string(),
                     std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    return bundle;
}

}  // namespace keld::test
