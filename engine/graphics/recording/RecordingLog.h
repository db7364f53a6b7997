#pragma once
// The recording back end's log: every call of its GPU objects, factory and
// driver as one preallocated entry (operation and integers: sizes, registry
// ids, never pointers), with a one-line text form per entry for golden tests.
// Appending is lock-free and allocates nothing; a full log counts what it
// drops.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace keld {

enum class RecOp : uint16_t {
    FactoryBuffer,
    FactoryIndexBuffer,
    FactoryUniformBuffer,
    FactoryTexture,
    FactoryTextureSet,
    FactoryFramebuffer,
    FactoryRenderable,
    FactoryShader,
    FactoryLinker,
    BufferUpload,
    BufferMap,
    BufferUnmap,
    BufferDelete,
    IndexBufferUpload,
    IndexBufferMap,
    IndexBufferUnmap,
    IndexBufferRelease,
    IndexBufferDelete,
    UniformSetData,
    UniformMap,
    UniformUnmap,
    UniformBind,
    UniformRingSize,
    UniformAdvance,
    UniformDelete,
    TextureSetupFormat,
    TextureUpload,
    TextureAllocate,
    TextureWrap,
    TextureFilter,
    TextureCompare,
    TextureScreenStorage,
    TextureRelease,
    TextureDelete,
    FramebufferAttach,
    FramebufferDetach,
    FramebufferBeginPass,
    FramebufferDelete,
    FramebufferResolve,
    FramebufferReadback,
    RenderableApplyState,
    RenderableBindVertexBuffer,
    RenderableDrawArrays,
    RenderableDrawIndexed,
    RenderableDelete,
    ShaderBuild,
    ShaderWarmUp,
    ShaderPipelines,
    ShaderDelete,
    LinkerSetValue,
    DriverCreate,
    DriverInitDevice,
    DriverBeginFrame,
    DriverBeginCommands,
    DriverEndFrame,
    DriverViewport,
    DriverScissor,
    DriverDepthRange,
    DriverBindTexture,
    DriverLineWidth,
    DriverReleaseDeviceResources,
    DriverDrawCommand,
    DriverReadPixels,
    DriverFinishPass,
    DriverDelete,
    Count,
};

struct RecEntry {
    RecOp op = RecOp::Count;
    uint8_t argc = 0;
    int64_t args[6] = {};
};

class RecordingLog {
public:
    explicit RecordingLog(size_t capacity = 1 << 17);

    void add(RecOp op, std::initializer_list<int64_t> args = {});
    // Forgets every entry (not while other threads append).
    void clear();

    size_t size() const;
    size_t dropped() const { return dropped_.load(); }
    const RecEntry& entry(size_t i) const { return entries_[i]; }
    // "operation name=value ...", e.g. "buffer.map id=3 size=216".
    std::string text(size_t i) const;
    // Every entry's text, optionally only those beginning with `prefix`.
    std::vector<std::string> lines(const std::string& prefix = "") const;
    size_t count(RecOp op) const;

    static const char* opName(RecOp op);

private:
    std::vector<RecEntry> entries_;
    std::atomic<size_t> next_{0};
    std::atomic<size_t> dropped_{0};
};

// The one log every recording object writes to.
RecordingLog& recordingLog();

}  // namespace keld
