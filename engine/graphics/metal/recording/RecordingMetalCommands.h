#pragma once
// The recording fake's command side: a queue whose command buffer takes
// render and blit encoders in call order, presents and commits; the render
// encoder logs its setters and draws; the layer hands out drawables. Nothing
// is rasterised: a clear load action fills the attachment with the clear
// colour, and blits copy real bytes when the command buffer is committed,
// so a buffer read before then holds its old bytes. Objects are reused from
// frame to frame, so a steady frame allocates nothing (with the log off).
//
// The fake checks Metal's rules for these calls and records each breach as
// an error of its device: one open encoder per command buffer and none at
// commit; nothing on an ended encoder; present before commit; attachments of
// one pass of one size; a scissor inside the target; inline bytes of at most
// 4096; buffer and texture indices up to 30, samplers up to 15; at a draw, a
// pipeline whose colour, depth and stencil formats equal the pass's
// attachments and a vertex buffer at every buffer index its vertex
// descriptor reads; memoryless attachments neither loaded nor stored; blits
// inside both resources and never from a framebuffer-only or memoryless
// texture; texture-to-buffer rows long enough for the texture's pixels.

#include <cstdint>
#include <vector>

#include "engine/graphics/metal/recording/RecordingMetal.h"

namespace keld {

class FakeClock;
class RecordingMetalCommandBuffer;
class RecordingMetalPipelineState;

class RecordingMetalRenderEncoder final : public MtlRenderCommandEncoder {
public:
    explicit RecordingMetalRenderEncoder(RecordingMetal* device) : device_(device) {}

    void setRenderPipelineState(MtlRenderPipelineState* state) override;
    void setCullMode(uint32_t mode) override;
    void setFrontFacingWinding(uint32_t winding) override;
    void setDepthStencilState(MtlDepthStencilState* state) override;
    void setStencilReferenceValue(uint32_t value) override;
    void setViewport(const MtlViewport& viewport) override;
    void setViewports(const MtlViewport* viewports, size_t count) override;
    void setScissorRect(const MtlScissorRect& rect) override;
    void setScissorRects(const MtlScissorRect* rects, size_t count) override;
    void setVertexTexture(MtlTexture* texture, uint32_t index) override;
    void setFragmentTexture(MtlTexture* texture, uint32_t index) override;
    void setFragmentSamplerState(MtlSamplerState* sampler, uint32_t index) override;
    void setVertexBuffer(MtlBuffer* buffer, size_t offset, uint32_t index) override;
    void setVertexBufferOffset(size_t offset, uint32_t index) override;
    void setFragmentBuffer(MtlBuffer* buffer, size_t offset, uint32_t index) override;
    void setFragmentBufferOffset(size_t offset, uint32_t index) override;
    void setVertexBytes(const void* bytes, size_t length, uint32_t index) override;
    void setFragmentBytes(const void* bytes, size_t length, uint32_t index) override;
    void drawPrimitives(uint32_t type, size_t vertexStart, size_t vertexCount, size_t instanceCount) override;
    void drawIndexedPrimitives(uint32_t type, size_t indexCount, uint32_t indexType, MtlBuffer* indexBuffer,
                               size_t indexBufferOffset, size_t instanceCount) override;
    void endEncoding() override;

    // What the last draw ran with, for tests.
    MtlRenderPipelineState* pipeline() const { return pipeline_; }
    MtlViewport viewport() const { return viewport_; }
    MtlScissorRect scissor() const { return scissor_; }
    uint32_t cullMode() const { return cullMode_; }
    int draws() const { return draws_; }
    // The pass the encoder was opened for.
    const MtlRenderPassDescriptor& pass() const { return pass_; }

private:
    friend class RecordingMetalCommandBuffer;
    void begin(RecordingMetalCommandBuffer* owner, const MtlRenderPassDescriptor& descriptor);
    bool usable(const char* call);
    void checkIndex(const char* call, uint32_t index, int limit);
    void checkDraw(const char* call);

    RecordingMetal* device_;
    RecordingMetalCommandBuffer* owner_ = nullptr;
    bool open_ = false;
    uint32_t colorFormats_[4] = {};
    uint32_t depthFormat_ = 0, stencilFormat_ = 0;
    uint32_t width_ = 0, height_ = 0;
    MtlRenderPipelineState* pipeline_ = nullptr;
    // The pipeline whose formats were last checked against the pass.
    RecordingMetalPipelineState* checkedPipeline_ = nullptr;
    uint64_t vertexBuffers_ = 0;  // bit n: a buffer (not bytes) at index n
    MtlViewport viewport_;
    MtlScissorRect scissor_;
    uint32_t cullMode_ = 0;
    int draws_ = 0;
    MtlRenderPassDescriptor pass_;
};

class RecordingMetalBlitEncoder final : public MtlBlitCommandEncoder {
public:
    explicit RecordingMetalBlitEncoder(RecordingMetal* device) : device_(device) {}
    void copyFromTexture(MtlTexture* source, MtlTexture* destination) override;
    void copyFromTexture(MtlTexture* source, uint32_t slice, uint32_t level, MtlOrigin origin, MtlSize size,
                         MtlBuffer* destination, size_t offset, size_t bytesPerRow, size_t bytesPerImage) override;
    void endEncoding() override;

private:
    friend class RecordingMetalCommandBuffer;
    bool usable(const char* call);
    RecordingMetal* device_;
    RecordingMetalCommandBuffer* owner_ = nullptr;
    bool open_ = false;
};

class RecordingMetalCommandBuffer final : public MtlCommandBuffer {
public:
    explicit RecordingMetalCommandBuffer(RecordingMetal* device);
    MtlRef<MtlRenderCommandEncoder> renderCommandEncoder(const MtlRenderPassDescriptor& descriptor) override;
    MtlRef<MtlBlitCommandEncoder> blitCommandEncoder() override;
    void presentDrawable(MtlDrawable* drawable) override;
    void commit() override;
    void waitUntilCompleted() override;

    bool committed() const { return committed_; }
    bool presented() const { return presented_; }
    RecordingMetalRenderEncoder& renderEncoder() { return *render_; }

private:
    friend class RecordingMetalRenderEncoder;
    friend class RecordingMetalBlitEncoder;
    friend class RecordingMetalQueue;
    struct Copy {
        MtlRef<MtlTexture> source;
        MtlRef<MtlTexture> texture;  // null: into the buffer
        MtlRef<MtlBuffer> buffer;
        MtlOrigin origin;
        MtlSize size;
        size_t offset = 0, bytesPerRow = 0;
    };
    void reset();
    bool encoderOpen() const;

    RecordingMetal* device_;
    MtlRef<RecordingMetalRenderEncoder> render_;
    MtlRef<RecordingMetalBlitEncoder> blit_;
    std::vector<Copy> copies_;
    bool committed_ = false;
    bool presented_ = false;
};

class RecordingMetalQueue final : public MtlCommandQueue {
public:
    RecordingMetalQueue(MtlRef<RecordingMetal> device, std::shared_ptr<RecordingMetal::Counters> counters);
    ~RecordingMetalQueue() override;
    MtlRef<MtlCommandBuffer> commandBuffer() override;
    // The command buffer handed out last.
    RecordingMetalCommandBuffer* lastCommandBuffer() const { return buffer_.get(); }

private:
    MtlRef<RecordingMetal> device_;
    std::shared_ptr<RecordingMetal::Counters> counters_;
    MtlRef<RecordingMetalCommandBuffer> buffer_;
};

class RecordingMetalDrawable final : public MtlDrawable {
public:
    explicit RecordingMetalDrawable(MtlRef<MtlTexture> texture) : texture_(std::move(texture)) {}
    MtlTexture* texture() override { return texture_.get(); }

private:
    MtlRef<MtlTexture> texture_;
};

class RecordingMetalLayer final : public MtlLayer {
public:
    explicit RecordingMetalLayer(RecordingMetal* owner) : owner_(owner) {}
    void setDevice(MtlDevice* device) override;
    void setPixelFormat(uint32_t format) override;
    void setFramebufferOnly(bool only) override;
    void setDrawableSize(uint32_t width, uint32_t height) override;
    MtlRef<MtlDrawable> nextDrawable() override;

    // The next `count` asks answer nothing (-1: for ever); each ask takes
    // `seconds` on `clock`.
    void answerNothing(int count) { nothing_ = count; }
    void takeSeconds(double seconds, FakeClock* clock) {
        delay_ = seconds;
        clock_ = clock;
    }
    MtlDevice* device() const { return device_; }
    uint32_t pixelFormat() const { return pixelFormat_; }
    bool framebufferOnly() const { return framebufferOnly_; }
    uint32_t drawableWidth() const { return width_; }
    uint32_t drawableHeight() const { return height_; }
    int asks() const { return asks_; }

private:
    RecordingMetal* owner_;
    MtlDevice* device_ = nullptr;
    uint32_t pixelFormat_ = mtl::kPixelFormatBGRA8Unorm;
    bool framebufferOnly_ = true;
    uint32_t width_ = 0, height_ = 0;
    int nothing_ = 0;
    double delay_ = 0.0;
    FakeClock* clock_ = nullptr;
    int asks_ = 0;
    MtlRef<RecordingMetalDrawable> drawable_;
};

}  // namespace keld
