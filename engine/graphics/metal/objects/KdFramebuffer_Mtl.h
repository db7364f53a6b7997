#pragma once
// The Metal framebuffer. Its attachments join their textures' user lists
// (which gives render targets their storage) when they changed. Beginning
// its pass ends the current one, copies the previous depth in when asked,
// opens a render encoder on the frame's command buffer with the attachments'
// load and store actions (the screen's colour is the frame's drawable) and
// makes it the current framebuffer; ending it closes the encoder and encodes
// a pending read-back. While the pass is open every encoder call of the back
// end goes through the cached setters here, which reach Metal only when the
// state changes.
//
// A memoryless attachment that a pass would load or store is made again
// with default storage first (logged once per texture), since Metal refuses
// both. A screen pass without a drawable (the layer gave none in time)
// opens no encoder: its draws are dropped.

#include <cstdint>
#include <vector>

#include "engine/graphics/metal/api/MetalApi.h"
#include "engine/graphics/objects/KdFramebuffer.h"

namespace keld {

class KdTexture_Mtl;

class KdFramebuffer_Mtl : public KdFramebuffer {
public:
    explicit KdFramebuffer_Mtl(int32_t kind) : KdFramebuffer(kind) {}
    ~KdFramebuffer_Mtl() override;

    void attachTextures() override;
    void detachTextures() override;
    void beginPass(bool keepDepth) override;
    // Ends the pass when one is open.
    void finish() override;
    void endPass();

    bool passOpen() const { return encoder_.get() != nullptr; }
    MtlRenderCommandEncoder* encoder() const { return encoder_.get(); }
    // The target's size in pixels (the viewport's full rectangle).
    uint32_t targetWidth() const { return targetWidth_; }
    uint32_t targetHeight() const { return targetHeight_; }

    // --- Cached encoder setters -----------------------------------------
    void setRenderPipelineState(MtlRenderPipelineState* state);
    void setCullMode(uint32_t mode);
    void disableCulling();
    void setDepthStencilState(MtlDepthStencilState* state);
    void setStencilReferenceValue(uint32_t value);
    void setVertexTexture(MtlTexture* texture, uint32_t index);
    void setFragmentTexture(MtlTexture* texture, uint32_t index);
    void setFragmentSamplerState(MtlSamplerState* sampler, uint32_t index);
    void setFragmentBuffer(MtlBuffer* buffer, size_t offset, uint32_t index);
    void setVertexBuffer(MtlBuffer* buffer, size_t offset, uint32_t index);
    void setVertexBytes(const void* bytes, size_t length, uint32_t index);
    void setFragmentBytes(const void* bytes, size_t length, uint32_t index);

private:
    struct BufferEntry {
        MtlBuffer* buffer = nullptr;
        size_t offset = 0;
    };
    MtlTexture* attachmentTexture(KdTexture* texture, bool& screen);
    // Default storage for a memoryless attachment the pass loads or stores.
    void keepInMemory(KdTexture* texture);
    void clearCache();

    MtlRef<MtlRenderCommandEncoder> encoder_;
    uint32_t targetWidth_ = 0, targetHeight_ = 0;
    MtlRenderPipelineState* pipelineState_ = nullptr;
    int64_t cullMode_ = 0;
    int64_t winding_ = 0;
    MtlDepthStencilState* depthStencilState_ = nullptr;
    uint32_t stencilReference_ = 0;
    std::vector<MtlTexture*> vertexTextures_;
    std::vector<MtlTexture*> fragmentTextures_;
    std::vector<MtlSamplerState*> fragmentSamplers_;
    std::vector<BufferEntry> fragmentBuffers_;
    std::vector<BufferEntry> vertexBuffers_;
};

}  // namespace keld
