#pragma once
// A recording fake of Metal for the back end's tests: it answers our Metal
// interface (engine/graphics/metal/api) from a device profile, keeps real CPU
// memory behind buffers and textures, writes one log line per call, counts
// live objects per kind, and records an error (doing nothing) for what Metal
// refuses: a texture with no pixel format or past the device's size, a
// replaceRegion outside the texture, on a missing level or slice or into
// memoryless storage, or with a row pitch shorter than a row, and a pipeline
// with a vertex attribute or buffer index above 30. replaceRegion copies
// exactly the bytes Metal reads for the region, format, row pitch and level,
// so a short source is an over-read AddressSanitizer sees.
//
// Library compiles run a compiler the test sets (by default: a library with
// the "vertexFunction" and "fragmentFunction" the text declares). Completion
// handlers of asynchronous compiles and pipeline builds run on a thread of
// the fake, once the test lets them.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/graphics/metal/api/MetalApi.h"

namespace keld {

// What the fake device answers.
struct MetalDeviceProfile {
    // Apple families 1-9 the device supports (bit n: family n) and whether it
    // is of the desktop family.
    uint32_t families = 0;
    bool desktopFamily = false;
    // Feature sets "GPU family n, version 1" (bit n).
    uint32_t featureSets = 0;
    bool bcTextureCompression = false;
    bool rasterOrderGroups = false;
    int osMajorVersion = 13;
    int maxTextureSize = 16384;

    // Family 7 on version 13 (families 1-7, feature sets 1-5, raster order
    // groups); family 2 on version 13 (families 1-2, feature sets 1-2);
    // a family-5 device before version 13 (feature sets 1-5 only).
    static MetalDeviceProfile family7();
    static MetalDeviceProfile family2();
    static MetalDeviceProfile beforeVersion13();
};

// Object kinds the fake counts.
enum class MetalKind { Buffer, Texture, SamplerState, DepthStencilState, PipelineState, Library, Function, CommandQueue, Count };

class RecordingMetal final : public MtlDevice {
public:
    struct CompileOutcome {
        bool library = true;
        // With a library: warnings; without: the compiler's error.
        std::string errorText;
        bool hasError = false;
        // The functions the library holds.
        std::vector<std::string> functions;
    };
    using Compiler = std::function<CompileOutcome(const std::string& source)>;

    // A fake texture's memory, for tests.
    class Texture;
    class Buffer;

    // Made by make(): the fake is reference counted like every device.
    static MtlRef<RecordingMetal> make(const MetalDeviceProfile& profile = MetalDeviceProfile::family7());
    ~RecordingMetal() override;

    // --- MtlDevice --------------------------------------------------------
    MtlRef<MtlBuffer> newBuffer(size_t length, uint32_t options) override;
    MtlRef<MtlBuffer> newBuffer(const void* bytes, size_t length, uint32_t options) override;
    MtlRef<MtlTexture> newTexture(const MtlTextureDescriptor& descriptor) override;
    MtlRef<MtlSamplerState> newSamplerState(const MtlSamplerDescriptor& descriptor) override;
    MtlRef<MtlDepthStencilState> newDepthStencilState(const MtlDepthStencilDescriptor& descriptor) override;
    MtlRef<MtlCommandQueue> newCommandQueue() override;
    MtlRef<MtlLibrary> newLibrary(const std::string& source, MtlError& error) override;
    void newLibrary(const std::string& source, LibraryHandler handler) override;
    MtlRef<MtlRenderPipelineState> newRenderPipelineState(const MtlRenderPipelineDescriptor& descriptor,
                                                          MtlError& error) override;
    void newRenderPipelineState(const MtlRenderPipelineDescriptor& descriptor, PipelineHandler handler) override;
    bool supportsFamily(int family) const override;
    bool supportsFeatureSet(int gpuFamily) const override;
    bool supportsBcTextureCompression() const override { return profile_.bcTextureCompression; }
    bool areRasterOrderGroupsSupported() const override { return profile_.rasterOrderGroups; }
    int osMajorVersion() const override { return profile_.osMajorVersion; }

    // --- What tests set -----------------------------------------------------
    void setCompiler(Compiler compiler);
    // The default compiler's outcome for a text.
    static CompileOutcome defaultCompile(const std::string& source);
    // While held (the start), asynchronous completions wait in a queue.
    void holdCompletions();
    // Lets the fake's thread run every queued completion and later ones.
    void letCompletionsRun();
    // Blocks until no completion is queued or running (they must be let run).
    void waitForCompletions();
    size_t queuedCompletions() const;
    // The next `count` buffer creations are refused (null, an error line).
    void refuseBuffers(int count) { refusedBuffers_ = count; }
    // Lines are written only while set (benchmarks turn it off).
    bool logging = true;

    // --- What tests read ---------------------------------------------------
    const std::vector<std::string>& log() const { return log_; }
    void clearLog() { log_.clear(); }
    // The log lines that start with `prefix`.
    std::vector<std::string> linesStartingWith(const std::string& prefix) const;
    const std::vector<std::string>& errors() const { return errors_; }
    void clearErrors() { errors_.clear(); }
    int live(MetalKind kind) const;
    // "<N bytes 0xHASH>", as the log writes memory.
    static std::string describeBytes(const void* bytes, size_t length);
    const MetalDeviceProfile& profile() const { return profile_; }

    // A layer for a view over this device.
    MtlRef<MtlLayer> makeLayer();
    // The queue made last (its command buffers are the frame's).
    class RecordingMetalQueue* lastQueue() const { return lastQueue_; }

    // Shared with the objects, which may outlive the fake.
    struct Counters;

    // A log line (while logging), and a breach of Metal's rules.
    void write(const std::string& line);
    void refuse(const std::string& what);

private:
    friend class RecordingMetalQueue;
    explicit RecordingMetal(const MetalDeviceProfile& profile);
    void runCompletions();
    void enqueue(std::function<void()> job);
    std::string nextName(MetalKind kind);
    MtlRef<MtlLibrary> compile(const std::string& source, MtlError& error, bool async);
    MtlRef<MtlRenderPipelineState> buildPipeline(const MtlRenderPipelineDescriptor& descriptor, MtlError& error);

    MetalDeviceProfile profile_;
    std::shared_ptr<Counters> counters_;
    std::vector<std::string> log_;
    std::vector<std::string> errors_;
    std::mutex logLock_;
    Compiler compiler_;
    int refusedBuffers_ = 0;
    class RecordingMetalQueue* lastQueue_ = nullptr;
    int serial_[size_t(MetalKind::Count)] = {};

    mutable std::mutex queueLock_;
    std::condition_variable queueChanged_;
    std::deque<std::function<void()>> queue_;
    bool held_ = true;
    bool stopping_ = false;
    int running_ = 0;
    std::thread worker_;
};

struct RecordingMetal::Counters {
    std::atomic<int> live[size_t(MetalKind::Count)] = {};
    void add(MetalKind kind, int delta) { live[size_t(kind)].fetch_add(delta, std::memory_order_relaxed); }
};

// The fake's buffer: real memory of its length.
class RecordingMetal::Buffer final : public MtlBuffer {
public:
    Buffer(std::shared_ptr<Counters> counters, std::string name, size_t length);
    ~Buffer() override;
    void* contents() override { return memory_.data(); }
    size_t length() const override { return memory_.size(); }
    const std::string& name() const { return name_; }

private:
    std::shared_ptr<Counters> counters_;
    std::string name_;
    std::vector<uint8_t> memory_;
};

// The fake's texture: the bytes of each level and slice as uploaded, rows
// packed (rows of blocks for compressed formats).
class RecordingMetal::Texture final : public MtlTexture {
public:
    Texture(RecordingMetal* device, std::shared_ptr<Counters> counters, std::string name,
            const MtlTextureDescriptor& descriptor);
    ~Texture() override;
    const MtlTextureDescriptor& descriptor() const override { return descriptor_; }
    void replaceRegion(const MtlRegion& region, uint32_t level, uint32_t slice, const void* bytes,
                       size_t bytesPerRow, size_t bytesPerImage) override;
    // The bytes of a level and slice; empty when nothing was written there.
    const std::vector<uint8_t>& image(uint32_t level, uint32_t slice) const;
    uint32_t levelWidth(uint32_t level) const;
    uint32_t levelHeight(uint32_t level) const;
    const std::string& name() const { return name_; }
    uint32_t slices() const;
    // Every pixel of level 0 of every slice takes the colour (colour formats).
    void clearTo(const MtlClearColor& color);
    // The memory of a level and slice, made on first use; empty for
    // memoryless storage.
    std::vector<uint8_t>& memory(uint32_t level, uint32_t slice);

    // A drawable's texture: the GPU may only draw into it.
    bool framebufferOnly = false;

private:
    RecordingMetal* device_;
    std::shared_ptr<Counters> counters_;
    std::string name_;
    MtlTextureDescriptor descriptor_;
    std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>> images_;
};

// The fake's pipeline state keeps its descriptor.
class RecordingMetalPipelineState final : public MtlRenderPipelineState {
public:
    RecordingMetalPipelineState(std::shared_ptr<RecordingMetal::Counters> counters, std::string name,
                                const MtlRenderPipelineDescriptor& descriptor);
    ~RecordingMetalPipelineState() override;
    const MtlRenderPipelineDescriptor& descriptor() const { return descriptor_; }
    const std::string& name() const { return name_; }
    // Bit n: the vertex descriptor reads buffer index n.
    uint64_t vertexBuffers() const { return vertexBuffers_; }

private:
    std::shared_ptr<RecordingMetal::Counters> counters_;
    std::string name_;
    MtlRenderPipelineDescriptor descriptor_;
    uint64_t vertexBuffers_ = 0;
};

// The fake's sampler and depth-stencil states keep their descriptors.
class RecordingMetalSamplerState final : public MtlSamplerState {
public:
    RecordingMetalSamplerState(std::shared_ptr<RecordingMetal::Counters> counters, std::string name,
                               const MtlSamplerDescriptor& descriptor);
    ~RecordingMetalSamplerState() override;
    const MtlSamplerDescriptor& descriptor() const { return descriptor_; }
    const std::string& name() const { return name_; }

private:
    std::shared_ptr<RecordingMetal::Counters> counters_;
    std::string name_;
    MtlSamplerDescriptor descriptor_;
};

class RecordingMetalDepthStencilState final : public MtlDepthStencilState {
public:
    RecordingMetalDepthStencilState(std::shared_ptr<RecordingMetal::Counters> counters, std::string name,
                                    const MtlDepthStencilDescriptor& descriptor);
    ~RecordingMetalDepthStencilState() override;
    const MtlDepthStencilDescriptor& descriptor() const { return descriptor_; }
    const std::string& name() const { return name_; }

private:
    std::shared_ptr<RecordingMetal::Counters> counters_;
    std::string name_;
    MtlDepthStencilDescriptor descriptor_;
};

// Bytes of one row of pixels (or of blocks) and rows (of blocks) of a level
// of a pixel format; 0 rows for a format the fake does not know. PVRTC
// gives its whole-level size as one row.
struct MetalPixelLayout {
    size_t rowBytes = 0;
    uint32_t rows = 0;
    bool pvrtc = false;
};
MetalPixelLayout metalPixelLayout(uint32_t pixelFormat, uint32_t width, uint32_t height);

}  // namespace keld
