#pragma once
// The recording back end's factory and driver. The driver answers the
// capability questions from the active profile and, as a real driver does,
// calls the device (here: logs) only when the cached viewport, scissor, line
// width or depth range changes.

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
    void bindTexture(KdShader* program, int unit, KdTexture* texture) override;
    void releaseDeviceResources() override;
    void precompileShaders(const std::vector<ShaderRequest>& requests) override;
    // The texture's level 0 as it was uploaded; empty for other textures.
    std::vector<uint8_t> readTexturePixels(KdTexture* texture) override;
    void finishCurrentPass() override;
    void onBeginFrame() override;
    void onBeginCommands() override;
    void onEndFrame() override;

    RecordingProfile profile() const { return profile_; }

protected:
    // What reaches the device is logged.
    void applyViewport(const ViewportRect& rect) override;
    void applyScissor(uint64_t packedRect) override;
    void applyLineWidth(int32_t width) override;

private:
    RecordingProfile profile_;
    const RecordingProfileValues& values_;
    float depthRange_[2] = {0.0f, 1.0f};
};

}  // namespace keld
