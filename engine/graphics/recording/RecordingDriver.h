#pragma once
// The recording back end's factory and driver. The driver answers the
// capability questions from the active profile and keeps viewport, scissor
// and depth range in a cache as a real driver does, logging what reaches it.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/recording/RecordingProfiles.h"

namespace keld {

class GraphicsFactory_Rec final : public GraphicsFactory {
public:
    KdBuffer* createBuffer(uint32_t usage) override;
    KdIndexBuffer* createIndexBuffer(uint32_t usage) override;
    KdShaderPipeline* createPipeline() override;
    KdRenderableObject* createRenderable() override;
    KdFramebuffer* createFramebuffer(int32_t kind) override;
    KdTexture* createTexture() override;
    TextureSet* createTextureSet() override;
    KdUniformBuffer* createUniformBuffer(uint32_t usage) override;
    KdShader* createShader(const std::string& name, const ShaderStateKey& key) override;
    KdShaderUniformLinker* createUniformLinker(int typeCode) override;
};

class GraphicsDriver_Rec final : public KdGraphicsDriver {
public:
    explicit GraphicsDriver_Rec(RecordingProfile profile);
    ~GraphicsDriver_Rec() override;

    bool supportsBptc() const override { return values_.compressed[0]; }
    bool supportsAstc() const override { return values_.compressed[1]; }
    bool supportsPvrtc() const override { return values_.compressed[2]; }
    bool supportsAtc() const override { return values_.compressed[3]; }
    bool supportsS3tc() const override { return values_.compressed[4]; }
    bool supportsEtc1() const override { return values_.compressed[5]; }
    bool supportsEtc2() const override { return values_.compressed[6]; }
    bool isGlDriver() const override { return values_.api == kGraphicsApiOpenGlEs; }
    bool supportsVersion3Features() const override { return values_.api != kGraphicsApiOpenGlEs || values_.version >= 30; }

    void drawCommand(const QueuedDrawCommand& command) override;
    void initDevice() override;
    void setDepthRange(float nearValue, float farValue) override;
    void setViewports(const ViewportRect* rects, int count) override;
    void setViewport(int32_t x, int32_t y, int32_t width, int32_t height, float nearValue, float farValue) override;
    ViewportRect getViewport() const override { return viewport_; }
    void setScissor(uint64_t packedRect) override;
    uint64_t getScissor() const override { return scissor_; }
    void bindTexture(KdShader* program, int unit, KdTexture* texture) override;
    void setLineWidth(int32_t width) override;
    void releaseDeviceResources() override;
    void precompileShaders(const std::vector<ShaderRequest>& requests) override;
    // The texture's level 0 as it was uploaded; empty for other textures.
    std::vector<uint8_t> readTexturePixels(KdTexture* texture) override;
    void finishCurrentPass() override;
    void onBeginFrame() override;
    void onBeginCommands() override;
    void onEndFrame() override;

    RecordingProfile profile() const { return profile_; }

private:
    RecordingProfile profile_;
    const RecordingProfileValues& values_;
    ViewportRect viewport_{0, 0, 100, 100};
    float depthRange_[2] = {0.0f, 1.0f};
    uint64_t scissor_ = 0;
    int32_t lineWidth_ = 1;
};

}  // namespace keld
