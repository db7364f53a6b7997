#pragma once
// A one-shot pass that draws the render queues linked into it into an
// existing texture, and can save the picture as a PNG, BMP or JPEG file in
// the documents folder. It lives for one frame: made in the draw phase,
// run by the renderer before the pass chain, then destroyed by whoever made
// it after its finish step.

#include <cstdint>
#include <string>

#include "engine/graphics/renderer/RenderPass.h"

namespace keld {

class KdFramebuffer;
class KdTexture;

class RenderPassTexture : public RenderPass {
public:
    static constexpr int32_t kFramebufferKind = 0;

    // Makes a depth texture of the target's size and the framebuffer that
    // draws into both (colour cleared and kept, depth cleared and dropped,
    // cleared to transparent black). The target is not owned.
    explicit RenderPassTexture(KdTexture* target);
    // The depth texture and the framebuffer go to the deferred release.
    ~RenderPassTexture() override;

    // Red, green and blue 0-255, alpha 0-1.
    void setClearColor(int red, int green, int blue, float alpha);
    // Empty: no file. The extension picks the picture kind, in any case.
    void setOutputFile(const std::string& name) { outputFile_ = name; }
    const std::string& outputFile() const { return outputFile_; }

    // The depth texture follows the target's size; the framebuffer is made
    // ready.
    void prepare() override;
    // Binds the framebuffer (which clears the target, also when nothing is
    // drawn), renders all four lists, then writes the file when named.
    void render() override;
    // Drops the storage of the framebuffer, the depth texture and the target.
    void releaseTargets() override;
    // The target's size is its owner's: nothing to follow.
    void resize() override {}

    KdTexture* target() const { return target_; }
    KdTexture* depthTexture() const { return depth_; }
    KdFramebuffer* framebuffer() const { return framebuffer_; }

private:
    void writeOutputFile();

    std::string outputFile_;
    KdTexture* target_ = nullptr;
    KdTexture* depth_ = nullptr;
    KdFramebuffer* framebuffer_ = nullptr;
};

}  // namespace keld
