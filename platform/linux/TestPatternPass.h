#pragma once
// The first picture, kept as a launch option: a main pass standing in for the
// lighting pass that draws one picture on the full-screen textured quad ("FL_PBR" with
// TEXTURE_ENABLED and SKIP_TRANSFORM_ENABLED, nearest filtering) into the
// current screen framebuffer. The picture is a bundle PNG, or pixels given
// directly; rows go bottom row first, as the engine keeps pictures.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/renderer/RenderPass.h"

namespace keld {
class KdTexture;
}

namespace keld::linux_platform {

// The bundle's test pattern, written at build time.
inline constexpr const char* kTestPatternFile = "test_pattern.png";

class TestPatternPass : public RenderPass {
public:
    TestPatternPass();
    // Hands the texture to the renderer's deferred release.
    ~TestPatternPass() override;

    // Reads the picture from the bundle on the first render; false (and a
    // log line) when it cannot be read.
    bool loadFromBundle(const std::string& name = kTestPatternFile);
    // RGBA, width x height, bottom row first.
    void setPixels(std::vector<uint8_t> rgba, int32_t width, int32_t height);

    void render() override;
    void releaseTargets() override;
    void resize() override {}

    // Makes a pass the renderer's main pass in the place of the lighting
    // pass the renderer built, and gives that place back; null when no
    // renderer runs.
    static std::unique_ptr<TestPatternPass> install();
    static void uninstall(std::unique_ptr<TestPatternPass>& pass);

private:
    void upload();

    std::vector<uint8_t> pixels_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    KdTexture* texture_ = nullptr;
};

}  // namespace keld::linux_platform
