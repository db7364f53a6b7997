#pragma once
// The Metal driver: the one object through which every Metal object of the
// back end reaches the device (GraphicsDriver_Mtl::instance()). It takes the
// platform's device at construction, answers the capability questions from
// the device's GPU family and OS version, keeps the sampler states by key
// and the depth-stencil states of its device. It is made in answer to the
// boot event only when Metal is the chosen interface and a platform device
// exists.
//
// The frame (command buffers, drawables, present), viewport, scissor,
// texture binding and read-back steps reach an encoder the framebuffers
// own; until those exist they do nothing here.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/metal/api/MetalApi.h"
#include "engine/graphics/metal/objects/DepthStencilCache.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"

namespace keld {

class Event;
class ReadbackTarget;

class GraphicsDriver_Mtl : public KdGraphicsDriver {
public:
    // The OS version from which the family questions are asked.
    static constexpr int kFamilyVersion = 13;

    // Construction in order: device, command queue, multiple viewports,
    // raster order groups, the seven format answers, the capability record,
    // both shadow flags, the maximum texture size by family, alignment 32,
    // the aligned block sizes; also vertex textures and layered drawing.
    explicit GraphicsDriver_Mtl(MtlDevice* device);
    ~GraphicsDriver_Mtl() override;

    static GraphicsDriver_Mtl* instance();
    // The boot listener: a driver when Metal is chosen and the platform has a
    // device; nothing otherwise.
    static void create(Event* event);

    bool supportsBptc() const override { return formats_[0]; }
    bool supportsAstc() const override { return formats_[1]; }
    bool supportsPvrtc() const override { return formats_[2]; }
    bool supportsAtc() const override { return formats_[3]; }
    bool supportsS3tc() const override { return formats_[4]; }
    bool supportsEtc1() const override { return formats_[5]; }
    bool supportsEtc2() const override { return formats_[6]; }
    bool isGlDriver() const override { return false; }
    bool supportsVersion3Features() const override { return true; }

    void initDevice() override {}
    // The base's, with the colour textures on the view's drawables.
    void createScreenFramebuffers(int count, uint8_t colorFormat, uint8_t depthFormat) override;
    void setDepthRange(float nearValue, float farValue) override;
    void setViewports(const ViewportRect* rects, int count) override;
    void bindTexture(KdShader* program, int unit, KdTexture* texture) override;
    void releaseDeviceResources() override {}
    // Under the graphics lock, the base's precompilation of each request.
    void precompileShaders(const std::vector<ShaderRequest>& requests) override;
    std::vector<uint8_t> readTexturePixels(KdTexture* texture) override { return {}; }
    void finishCurrentPass() override;
    // Keeps the frame hand-over mode at 2.
    void onBeginFrame() override;
    void onBeginCommands() override;
    void onEndFrame() override;

    bool rasterOrderGroupsSupported() const { return rasterOrderGroups_; }
    // The next setViewport / setScissor always reach the encoder.
    void invalidateViewportCache();
    void invalidateScissorCache();

    // --- The frame ----------------------------------------------------------
    // Set once by the view.
    void setLayer(MtlRef<MtlLayer> layer) { layer_ = std::move(layer); }
    MtlLayer* layer() const { return layer_.get(); }
    // The frame's command buffer; null between frames.
    MtlCommandBuffer* commandBuffer() const { return commandBuffer_.get(); }
    // The frame's drawable, asked of the layer on first need: retried for at
    // most kDrawableWaitSeconds on the process clock; a wait past 0.2 frame
    // times (or giving up) sets the platform's late-drawable flag. Null when
    // the layer gave none; the frame does not ask again.
    MtlDrawable* currentDrawable();
    // Shared storage of `length` bytes (`rows` rows) for the pass's
    // read-back into `target`, copied out at the end of the frame.
    MtlBuffer* createReadbackBuffer(size_t length, size_t rows, ReadbackTarget* target);
    static constexpr double kDrawableWaitSeconds = 1.0;
    static constexpr int kDrawableAsks = 100000;
    // The sampler state of a sampler key, made once per distinct key.
    MtlSamplerState* samplerState(uint32_t key);
    size_t samplerStateCount() const { return samplers_.size(); }

    MtlDevice* device() const { return device_.get(); }
    MtlCommandQueue* commandQueue() const { return queue_.get(); }
    DepthStencilCache& depthStencilCache() { return depthStencil_; }

protected:
    void applyViewport(const ViewportRect& rect) override;
    void applyScissor(uint64_t packedRect) override;
    void applyLineWidth(int32_t) override {}

private:
    struct SamplerEntry {
        uint32_t key;
        MtlRef<MtlSamplerState> state;
    };

    MtlRef<MtlDevice> device_;
    MtlRef<MtlCommandQueue> queue_;
    // BPTC, ASTC, PVRTC, ATC, S3TC, ETC1, ETC2.
    bool formats_[7] = {};
    bool rasterOrderGroups_ = false;
    float nearValue_ = 0.0f;
    float farValue_ = 1.0f;
    MtlRef<MtlLayer> layer_;
    MtlRef<MtlCommandBuffer> commandBuffer_;
    MtlRef<MtlDrawable> drawable_;
    bool drawableRefused_ = false;
    MtlRef<MtlBuffer> readback_;
    ReadbackTarget* readbackTarget_ = nullptr;
    size_t readbackRows_ = 0;
    std::vector<SamplerEntry> samplers_;
    DepthStencilCache depthStencil_;
};

// The sampler descriptor of a sampler key.
MtlSamplerDescriptor samplerDescriptor(uint32_t key);

}  // namespace keld
