#include "engine/graphics/metal/recording/RecordingMetalCommands.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/os/Clock.h"

namespace keld {

namespace {

std::string text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string text(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

RecordingMetal::Texture* fakeTexture(MtlTexture* t) { return static_cast<RecordingMetal::Texture*>(t); }
std::string nameOf(MtlTexture* t) { return t ? fakeTexture(t)->name() : "null"; }
std::string nameOf(MtlBuffer* b) { return b ? static_cast<RecordingMetal::Buffer*>(b)->name() : "null"; }

bool memoryless(MtlTexture* t) { return t && t->descriptor().storageMode == mtl::kStorageModeMemoryless; }

}  // namespace

// --- Render encoder ---------------------------------------------------------------------

void RecordingMetalRenderEncoder::begin(RecordingMetalCommandBuffer* owner, const MtlRenderPassDescriptor& d) {
    owner_ = owner;
    open_ = true;
    pass_ = d;
    pipeline_ = nullptr;
    checkedPipeline_ = nullptr;
    vertexBuffers_ = 0;
    viewport_ = MtlViewport();
    scissor_ = MtlScissorRect();
    cullMode_ = 0;
    draws_ = 0;
    width_ = height_ = 0;
    const auto attachment = [&](const MtlRenderPassAttachment& a, uint32_t& format, const char* what) {
        format = 0;
        MtlTexture* t = a.texture.get();
        if (!t) return;
        format = t->descriptor().pixelFormat;
        if (width_ == 0) {
            width_ = t->descriptor().width;
            height_ = t->descriptor().height;
        } else if (t->descriptor().width != width_ || t->descriptor().height != height_) {
            device_->refuse(text("pass: the %s attachment is %u x %u, the pass %u x %u", what, t->descriptor().width,
                                 t->descriptor().height, width_, height_));
        }
        if (memoryless(t) && (a.loadAction == mtl::kLoadActionLoad || a.storeAction == mtl::kStoreActionStore)) {
            device_->refuse(text("pass: the memoryless %s attachment %s is loaded or stored", what, nameOf(t).c_str()));
        }
    };
    for (int i = 0; i < 4; ++i) attachment(d.colorAttachments[i], colorFormats_[i], "colour");
    attachment(d.depthAttachment, depthFormat_, "depth");
    attachment(d.stencilAttachment, stencilFormat_, "stencil");
    for (int i = 0; i < 4; ++i) {
        const MtlRenderPassAttachment& a = d.colorAttachments[i];
        if (a.texture && a.loadAction == mtl::kLoadActionClear) fakeTexture(a.texture.get())->clearTo(d.clearColors[i]);
    }
}

bool RecordingMetalRenderEncoder::usable(const char* call) {
    if (open_) return true;
    device_->refuse(text("%s on an ended render encoder", call));
    return false;
}

void RecordingMetalRenderEncoder::checkIndex(const char* call, uint32_t index, int limit) {
    if (int64_t(index) > limit) device_->refuse(text("%s at index %u, past %d", call, index, limit));
}

void RecordingMetalRenderEncoder::setRenderPipelineState(MtlRenderPipelineState* state) {
    if (!usable("setRenderPipelineState")) return;
    pipeline_ = state;
    if (device_->logging) {
        device_->write("setRenderPipelineState(" +
                       (state ? static_cast<RecordingMetalPipelineState*>(state)->name() : std::string("null")) + ")");
    }
}

void RecordingMetalRenderEncoder::setCullMode(uint32_t mode) {
    if (!usable("setCullMode")) return;
    cullMode_ = mode;
    if (device_->logging) device_->write(text("setCullMode(%u)", mode));
}

void RecordingMetalRenderEncoder::setFrontFacingWinding(uint32_t winding) {
    if (!usable("setFrontFacingWinding")) return;
    if (device_->logging) device_->write(text("setFrontFacingWinding(%u)", winding));
}

void RecordingMetalRenderEncoder::setDepthStencilState(MtlDepthStencilState* state) {
    if (!usable("setDepthStencilState")) return;
    if (device_->logging) {
        device_->write("setDepthStencilState(" +
                       (state ? static_cast<RecordingMetalDepthStencilState*>(state)->name() : std::string("null")) +
                       ")");
    }
}

void RecordingMetalRenderEncoder::setStencilReferenceValue(uint32_t value) {
    if (!usable("setStencilReferenceValue")) return;
    if (device_->logging) device_->write(text("setStencilReferenceValue(%u)", value));
}

void RecordingMetalRenderEncoder::setViewport(const MtlViewport& v) {
    if (!usable("setViewport")) return;
    viewport_ = v;
    if (device_->logging)
        device_->write(text("setViewport(%g, %g, %g, %g, %g, %g)", v.originX, v.originY, v.width, v.height, v.znear, v.zfar));
}

void RecordingMetalRenderEncoder::setViewports(const MtlViewport* v, size_t count) {
    if (!usable("setViewports")) return;
    if (count) viewport_ = v[0];
    if (device_->logging) device_->write(text("setViewports(%zu)", count));
}

void RecordingMetalRenderEncoder::setScissorRect(const MtlScissorRect& r) {
    if (!usable("setScissorRect")) return;
    scissor_ = r;
    if (uint64_t(r.x) + r.width > width_ || uint64_t(r.y) + r.height > height_) {
        device_->refuse(text("setScissorRect {%u, %u, %u, %u} outside the %u x %u target", r.x, r.y, r.width, r.height,
                             width_, height_));
    }
    if (device_->logging) device_->write(text("setScissorRect(%u, %u, %u, %u)", r.x, r.y, r.width, r.height));
}

void RecordingMetalRenderEncoder::setScissorRects(const MtlScissorRect* r, size_t count) {
    if (!usable("setScissorRects")) return;
    for (size_t i = 0; i < count; ++i) {
        if (uint64_t(r[i].x) + r[i].width > width_ || uint64_t(r[i].y) + r[i].height > height_)
            device_->refuse(text("setScissorRects: rectangle %zu outside the target", i));
    }
    if (device_->logging) device_->write(text("setScissorRects(%zu)", count));
}

void RecordingMetalRenderEncoder::setVertexTexture(MtlTexture* t, uint32_t index) {
    if (!usable("setVertexTexture")) return;
    checkIndex("setVertexTexture", index, mtl::kMaxTextureIndex);
    if (device_->logging) device_->write(text("setVertexTexture(%s, %u)", nameOf(t).c_str(), index));
}

void RecordingMetalRenderEncoder::setFragmentTexture(MtlTexture* t, uint32_t index) {
    if (!usable("setFragmentTexture")) return;
    checkIndex("setFragmentTexture", index, mtl::kMaxTextureIndex);
    if (device_->logging) device_->write(text("setFragmentTexture(%s, %u)", nameOf(t).c_str(), index));
}

void RecordingMetalRenderEncoder::setFragmentSamplerState(MtlSamplerState* s, uint32_t index) {
    if (!usable("setFragmentSamplerState")) return;
    checkIndex("setFragmentSamplerState", index, mtl::kMaxSamplerIndex);
    if (device_->logging) {
        device_->write(text("setFragmentSamplerState(%s, %u)",
                            s ? static_cast<RecordingMetalSamplerState*>(s)->name().c_str() : "null", index));
    }
}

void RecordingMetalRenderEncoder::setVertexBuffer(MtlBuffer* b, size_t offset, uint32_t index) {
    if (!usable("setVertexBuffer")) return;
    checkIndex("setVertexBuffer", index, mtl::kMaxBufferIndex);
    if (index < 64) {
        if (b) vertexBuffers_ |= uint64_t(1) << index;
        else vertexBuffers_ &= ~(uint64_t(1) << index);
    }
    if (device_->logging) device_->write(text("setVertexBuffer(%s, %zu, %u)", nameOf(b).c_str(), offset, index));
}

void RecordingMetalRenderEncoder::setVertexBufferOffset(size_t offset, uint32_t index) {
    if (!usable("setVertexBufferOffset")) return;
    checkIndex("setVertexBufferOffset", index, mtl::kMaxBufferIndex);
    if (device_->logging) device_->write(text("setVertexBufferOffset(%zu, %u)", offset, index));
}

void RecordingMetalRenderEncoder::setFragmentBuffer(MtlBuffer* b, size_t offset, uint32_t index) {
    if (!usable("setFragmentBuffer")) return;
    checkIndex("setFragmentBuffer", index, mtl::kMaxBufferIndex);
    if (device_->logging) device_->write(text("setFragmentBuffer(%s, %zu, %u)", nameOf(b).c_str(), offset, index));
}

void RecordingMetalRenderEncoder::setFragmentBufferOffset(size_t offset, uint32_t index) {
    if (!usable("setFragmentBufferOffset")) return;
    checkIndex("setFragmentBufferOffset", index, mtl::kMaxBufferIndex);
    if (device_->logging) device_->write(text("setFragmentBufferOffset(%zu, %u)", offset, index));
}

void RecordingMetalRenderEncoder::setVertexBytes(const void* bytes, size_t length, uint32_t index) {
    if (!usable("setVertexBytes")) return;
    checkIndex("setVertexBytes", index, mtl::kMaxBufferIndex);
    if (length > mtl::kMaxInlineBytes) device_->refuse(text("setVertexBytes of %zu bytes, past 4096", length));
    if (index < 64) vertexBuffers_ |= uint64_t(1) << index;
    if (device_->logging) {
        device_->write(text("setVertexBytes(%s, %zu, %u)", RecordingMetal::describeBytes(bytes, length).c_str(), length,
                            index));
    }
}

void RecordingMetalRenderEncoder::setFragmentBytes(const void* bytes, size_t length, uint32_t index) {
    if (!usable("setFragmentBytes")) return;
    checkIndex("setFragmentBytes", index, mtl::kMaxBufferIndex);
    if (length > mtl::kMaxInlineBytes) device_->refuse(text("setFragmentBytes of %zu bytes, past 4096", length));
    if (device_->logging) {
        device_->write(text("setFragmentBytes(%s, %zu, %u)", RecordingMetal::describeBytes(bytes, length).c_str(),
                            length, index));
    }
}

void RecordingMetalRenderEncoder::checkDraw(const char* call) {
    ++draws_;
    if (!pipeline_) {
        device_->refuse(text("%s without a pipeline state", call));
        return;
    }
    auto* pipeline = static_cast<RecordingMetalPipelineState*>(pipeline_);
    // The formats change only with the pipeline: checked at its first draw.
    if (pipeline != checkedPipeline_) {
        checkedPipeline_ = pipeline;
        const MtlRenderPipelineDescriptor& d = pipeline->descriptor();
        for (int i = 0; i < 4; ++i) {
            if (d.colorAttachments[i].pixelFormat != colorFormats_[i]) {
                device_->refuse(text("%s: pipeline colour %d format %u, attachment %u", call, i,
                                     d.colorAttachments[i].pixelFormat, colorFormats_[i]));
            }
        }
        if (d.depthAttachmentPixelFormat != depthFormat_ || d.stencilAttachmentPixelFormat != stencilFormat_) {
            device_->refuse(text("%s: pipeline depth %u stencil %u, attachments %u and %u", call,
                                 d.depthAttachmentPixelFormat, d.stencilAttachmentPixelFormat, depthFormat_,
                                 stencilFormat_));
        }
    }
    for (uint64_t missing = pipeline->vertexBuffers() & ~vertexBuffers_; missing; missing &= missing - 1) {
        device_->refuse(text("%s: no vertex buffer at %d", call, __builtin_ctzll(missing)));
    }
}

void RecordingMetalRenderEncoder::drawPrimitives(uint32_t type, size_t start, size_t count, size_t instances) {
    if (!usable("drawPrimitives")) return;
    checkDraw("drawPrimitives");
    if (device_->logging) device_->write(text("drawPrimitives(%u, %zu, %zu, %zu)", type, start, count, instances));
}

void RecordingMetalRenderEncoder::drawIndexedPrimitives(uint32_t type, size_t count, uint32_t indexType,
                                                        MtlBuffer* indices, size_t offset, size_t instances) {
    if (!usable("drawIndexedPrimitives")) return;
    checkDraw("drawIndexedPrimitives");
    if (!indices) device_->refuse("drawIndexedPrimitives without an index buffer");
    if (device_->logging) {
        device_->write(text("drawIndexedPrimitives(%u, %zu, %u, %s, %zu, %zu)", type, count, indexType,
                            nameOf(indices).c_str(), offset, instances));
    }
}

void RecordingMetalRenderEncoder::endEncoding() {
    if (!usable("endEncoding")) return;
    open_ = false;
    if (device_->logging) device_->write("endEncoding()");
}

// --- Blit encoder --------------------------------------------------------------------------

bool RecordingMetalBlitEncoder::usable(const char* call) {
    if (open_) return true;
    device_->refuse(text("%s on an ended blit encoder", call));
    return false;
}

void RecordingMetalBlitEncoder::copyFromTexture(MtlTexture* source, MtlTexture* destination) {
    if (!usable("copyFromTexture")) return;
    if (device_->logging)
        device_->write(text("copyFromTexture(%s, %s)", nameOf(source).c_str(), nameOf(destination).c_str()));
    if (!source || !destination) return device_->refuse("copyFromTexture: no texture");
    if (fakeTexture(source)->framebufferOnly || memoryless(source))
        return device_->refuse("copyFromTexture from a framebuffer-only or memoryless texture");
    if (memoryless(destination)) return device_->refuse("copyFromTexture into a memoryless texture");
    const MtlTextureDescriptor& s = source->descriptor();
    const MtlTextureDescriptor& d = destination->descriptor();
    if (s.width != d.width || s.height != d.height || s.pixelFormat != d.pixelFormat)
        return device_->refuse("copyFromTexture between textures of other sizes or formats");
    RecordingMetalCommandBuffer::Copy copy;
    copy.source = MtlRef<MtlTexture>::retain(source);
    copy.texture = MtlRef<MtlTexture>::retain(destination);
    copy.size = {s.width, s.height, 1};
    owner_->copies_.push_back(std::move(copy));
}

void RecordingMetalBlitEncoder::copyFromTexture(MtlTexture* source, uint32_t slice, uint32_t level, MtlOrigin origin,
                                                MtlSize size, MtlBuffer* destination, size_t offset,
                                                size_t bytesPerRow, size_t bytesPerImage) {
    if (!usable("copyFromTexture")) return;
    if (device_->logging) {
        device_->write(text("copyFromTexture(%s, %u, %u, {%u, %u}, {%u x %u}, %s, %zu, %zu, %zu)", nameOf(source).c_str(),
                            slice, level, origin.x, origin.y, size.width, size.height, nameOf(destination).c_str(),
                            offset, bytesPerRow, bytesPerImage));
    }
    if (!source || !destination) return device_->refuse("copyFromTexture to a buffer: no texture or buffer");
    if (fakeTexture(source)->framebufferOnly || memoryless(source))
        return device_->refuse("copyFromTexture from a framebuffer-only or memoryless texture");
    const MtlTextureDescriptor& s = source->descriptor();
    const size_t rowBytes = metalPixelLayout(s.pixelFormat, size.width, 1).rowBytes;
    if (uint64_t(origin.x) + size.width > s.width || uint64_t(origin.y) + size.height > s.height || level != 0)
        return device_->refuse("copyFromTexture: the region leaves the texture");
    if (bytesPerRow < rowBytes) return device_->refuse("copyFromTexture: rows shorter than the texture's pixels");
    if (size.height && offset + (size.height - 1) * bytesPerRow + rowBytes > destination->length())
        return device_->refuse("copyFromTexture: the copy leaves the buffer");
    RecordingMetalCommandBuffer::Copy copy;
    copy.source = MtlRef<MtlTexture>::retain(source);
    copy.buffer = MtlRef<MtlBuffer>::retain(destination);
    copy.origin = origin;
    copy.origin.z = slice;
    copy.size = size;
    copy.offset = offset;
    copy.bytesPerRow = bytesPerRow;
    owner_->copies_.push_back(std::move(copy));
}

void RecordingMetalBlitEncoder::endEncoding() {
    if (!usable("endEncoding")) return;
    open_ = false;
    if (device_->logging) device_->write("endEncoding()");
}

// --- Command buffer and queue -----------------------------------------------------------------

RecordingMetalCommandBuffer::RecordingMetalCommandBuffer(RecordingMetal* device)
    : device_(device),
      render_(MtlRef<RecordingMetalRenderEncoder>::adopt(new RecordingMetalRenderEncoder(device))),
      blit_(MtlRef<RecordingMetalBlitEncoder>::adopt(new RecordingMetalBlitEncoder(device))) {
    copies_.reserve(8);
}

void RecordingMetalCommandBuffer::reset() {
    copies_.clear();
    committed_ = presented_ = false;
    render_->open_ = false;
    blit_->open_ = false;
}

bool RecordingMetalCommandBuffer::encoderOpen() const { return render_->open_ || blit_->open_; }

MtlRef<MtlRenderCommandEncoder> RecordingMetalCommandBuffer::renderCommandEncoder(const MtlRenderPassDescriptor& d) {
    if (committed_) device_->refuse("renderCommandEncoder on a committed command buffer");
    if (encoderOpen()) device_->refuse("renderCommandEncoder while another encoder is open");
    if (device_->logging) device_->write("renderCommandEncoder()");
    render_->begin(this, d);
    return render_;
}

MtlRef<MtlBlitCommandEncoder> RecordingMetalCommandBuffer::blitCommandEncoder() {
    if (committed_) device_->refuse("blitCommandEncoder on a committed command buffer");
    if (encoderOpen()) device_->refuse("blitCommandEncoder while another encoder is open");
    if (device_->logging) device_->write("blitCommandEncoder()");
    blit_->owner_ = this;
    blit_->open_ = true;
    return blit_;
}

void RecordingMetalCommandBuffer::presentDrawable(MtlDrawable* drawable) {
    if (committed_) device_->refuse("presentDrawable after commit");
    presented_ = true;
    if (device_->logging) device_->write("presentDrawable()");
}

void RecordingMetalCommandBuffer::commit() {
    if (committed_) device_->refuse("commit twice");
    if (encoderOpen()) device_->refuse("commit with an open encoder");
    committed_ = true;
    if (device_->logging) device_->write("commit()");
    for (Copy& c : copies_) {
        auto* source = fakeTexture(c.source.get());
        const uint32_t format = source->descriptor().pixelFormat;
        const MetalPixelLayout full = metalPixelLayout(format, source->descriptor().width, source->descriptor().height);
        std::vector<uint8_t>& from = source->memory(0, c.origin.z);
        if (c.texture) {
            fakeTexture(c.texture.get())->memory(0, 0) = from;
            continue;
        }
        const size_t rowBytes = metalPixelLayout(format, c.size.width, 1).rowBytes;
        const size_t corner = metalPixelLayout(format, c.origin.x, 1).rowBytes;
        auto* to = static_cast<uint8_t*>(c.buffer->contents()) + c.offset;
        for (uint32_t row = 0; row < c.size.height; ++row) {
            std::memcpy(to + row * c.bytesPerRow, from.data() + (c.origin.y + row) * full.rowBytes + corner, rowBytes);
        }
    }
    copies_.clear();
}

void RecordingMetalCommandBuffer::waitUntilCompleted() {
    if (!committed_) device_->refuse("waitUntilCompleted before commit");
    if (device_->logging) device_->write("waitUntilCompleted()");
}

RecordingMetalQueue::RecordingMetalQueue(MtlRef<RecordingMetal> device,
                                         std::shared_ptr<RecordingMetal::Counters> counters)
    : device_(std::move(device)), counters_(std::move(counters)) {
    counters_->add(MetalKind::CommandQueue, 1);
}

RecordingMetalQueue::~RecordingMetalQueue() {
    if (device_->lastQueue_ == this) device_->lastQueue_ = nullptr;
    counters_->add(MetalKind::CommandQueue, -1);
}

MtlRef<MtlCommandBuffer> RecordingMetalQueue::commandBuffer() {
    // The frame's buffer is reused once nothing else holds it.
    if (!buffer_ || buffer_->referenceCount() > 1) {
        buffer_ = MtlRef<RecordingMetalCommandBuffer>::adopt(new RecordingMetalCommandBuffer(device_.get()));
    }
    buffer_->reset();
    if (device_->logging) device_->write("commandBuffer()");
    return buffer_;
}

// --- Layer --------------------------------------------------------------------------------

void RecordingMetalLayer::setDevice(MtlDevice* device) {
    device_ = device;
    owner_->write("layer.setDevice()");
}

void RecordingMetalLayer::setPixelFormat(uint32_t format) {
    pixelFormat_ = format;
    owner_->write(text("layer.setPixelFormat(%u)", format));
}

void RecordingMetalLayer::setFramebufferOnly(bool only) {
    framebufferOnly_ = only;
    owner_->write(text("layer.setFramebufferOnly(%d)", int(only)));
}

void RecordingMetalLayer::setDrawableSize(uint32_t width, uint32_t height) {
    width_ = width;
    height_ = height;
    owner_->write(text("layer.setDrawableSize(%u, %u)", width, height));
}

MtlRef<MtlDrawable> RecordingMetalLayer::nextDrawable() {
    ++asks_;
    if (clock_ && delay_ > 0.0) clock_->advance(delay_);
    if (owner_->logging) owner_->write("nextDrawable()");
    if (nothing_ != 0 || width_ == 0 || height_ == 0) {
        if (nothing_ > 0) --nothing_;
        return {};
    }
    // The drawable (and its texture) is reused while nobody holds it and
    // its size still fits.
    const bool fits = drawable_ && drawable_->texture()->descriptor().width == width_ &&
                      drawable_->texture()->descriptor().height == height_;
    if (!fits || drawable_->referenceCount() > 1) {
        MtlTextureDescriptor d = MtlTextureDescriptor::texture2D(pixelFormat_, width_, height_, false);
        d.usage = mtl::kTextureUsageRenderTarget;
        MtlRef<MtlTexture> texture = owner_->newTexture(d);
        if (texture) fakeTexture(texture.get())->framebufferOnly = framebufferOnly_;
        drawable_ = MtlRef<RecordingMetalDrawable>::adopt(new RecordingMetalDrawable(std::move(texture)));
    }
    return drawable_;
}

}  // namespace keld
