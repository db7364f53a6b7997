#include "engine/graphics/metal/recording/RecordingMetal.h"
#include "engine/graphics/metal/recording/RecordingMetalCommands.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace keld {

namespace {

const char* kindName(MetalKind kind) {
    switch (kind) {
        case MetalKind::Buffer: return "buffer";
        case MetalKind::Texture: return "texture";
        case MetalKind::SamplerState: return "sampler";
        case MetalKind::DepthStencilState: return "depthStencil";
        case MetalKind::PipelineState: return "pipeline";
        case MetalKind::Library: return "library";
        case MetalKind::Function: return "function";
        case MetalKind::CommandQueue: return "queue";
        default: return "object";
    }
}

uint32_t fnv1a(const void* bytes, size_t length) {
    uint32_t h = 2166136261u;
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < length; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

class FakeFunction final : public MtlFunction {
public:
    FakeFunction(std::shared_ptr<RecordingMetal::Counters> counters, std::string name)
        : counters_(std::move(counters)), name_(std::move(name)) {
        counters_->add(MetalKind::Function, 1);
    }
    ~FakeFunction() override { counters_->add(MetalKind::Function, -1); }
    const std::string& name() const override { return name_; }

private:
    std::shared_ptr<RecordingMetal::Counters> counters_;
    std::string name_;
};

class FakeLibrary final : public MtlLibrary {
public:
    FakeLibrary(std::shared_ptr<RecordingMetal::Counters> counters, std::vector<std::string> functions)
        : counters_(std::move(counters)), functions_(std::move(functions)) {
        counters_->add(MetalKind::Library, 1);
    }
    ~FakeLibrary() override { counters_->add(MetalKind::Library, -1); }
    MtlRef<MtlFunction> newFunction(std::string_view name) override {
        if (std::find(functions_.begin(), functions_.end(), name) == functions_.end()) return {};
        return MtlRef<MtlFunction>::adopt(new FakeFunction(counters_, std::string(name)));
    }

private:
    std::shared_ptr<RecordingMetal::Counters> counters_;
    std::vector<std::string> functions_;
};

struct BlockFormat {
    uint32_t format;
    uint32_t blockWidth, blockHeight, blockBytes;
};

// ASTC block sizes in the order of Metal's format numbers (LDR 204-218 and
// sRGB 186-200 each skip one number after the fifth).
constexpr uint32_t kAstcBlocks[14][2] = {{4, 4}, {5, 4}, {5, 5}, {6, 5}, {6, 6}, {8, 5}, {8, 6},
                                         {8, 8}, {10, 5}, {10, 6}, {10, 8}, {10, 10}, {12, 10}, {12, 12}};

bool astcBlock(uint32_t format, uint32_t& bw, uint32_t& bh) {
    for (const uint32_t first : {mtl::kPixelFormatAstc4x4Ldr, mtl::kPixelFormatAstc4x4Srgb}) {
        if (format < first || format > first + 14) continue;
        uint32_t index = format - first;
        if (index == 5) return false;  // the skipped number
        if (index > 5) --index;
        bw = kAstcBlocks[index][0];
        bh = kAstcBlocks[index][1];
        return true;
    }
    return false;
}

uint32_t pixelBytes(uint32_t format) {
    switch (format) {
        case mtl::kPixelFormatA8Unorm:
        case mtl::kPixelFormatR8Unorm:
        case mtl::kPixelFormatStencil8: return 1;
        case mtl::kPixelFormatR16Float:
        case mtl::kPixelFormatB5G6R5Unorm:
        case mtl::kPixelFormatABGR4Unorm: return 2;
        case mtl::kPixelFormatRG16Float:
        case mtl::kPixelFormatRGBA8Unorm:
        case mtl::kPixelFormatRGBA8Uint:
        case mtl::kPixelFormatBGRA8Unorm:
        case mtl::kPixelFormatRGB10A2Unorm:
        case mtl::kPixelFormatDepth32Float: return 4;
        case mtl::kPixelFormatRG32Uint:
        case mtl::kPixelFormatDepth32FloatStencil8: return 8;
        default: return 0;
    }
}

bool isDepthStencilFormat(uint32_t format) {
    return format == mtl::kPixelFormatDepth32Float || format == mtl::kPixelFormatStencil8 ||
           format == mtl::kPixelFormatDepth32FloatStencil8;
}

std::string descriptorText(const MtlTextureDescriptor& d) {
    char text[160];
    std::snprintf(text, sizeof text, "type %u, format %u, %u x %u, %u levels, %u layers, usage %u, storage %u",
                  d.textureType, d.pixelFormat, d.width, d.height, d.mipmapLevelCount, d.arrayLength, d.usage,
                  d.storageMode);
    return text;
}

}  // namespace

MetalPixelLayout metalPixelLayout(uint32_t format, uint32_t width, uint32_t height) {
    MetalPixelLayout layout;
    if (const uint32_t bytes = pixelBytes(format)) {
        layout.rowBytes = size_t(width) * bytes;
        layout.rows = height;
        return layout;
    }
    uint32_t bw = 4, bh = 4, blockBytes = 0;
    switch (format) {
        case mtl::kPixelFormatPvrtcRgb2:
        case mtl::kPixelFormatPvrtcRgba2:
            layout.rowBytes = size_t(std::max(width, 16u)) * std::max(height, 8u) * 2 / 8;
            layout.rows = 1;
            layout.pvrtc = true;
            return layout;
        case mtl::kPixelFormatPvrtcRgb4:
        case mtl::kPixelFormatPvrtcRgba4:
            layout.rowBytes = size_t(std::max(width, 8u)) * std::max(height, 8u) * 4 / 8;
            layout.rows = 1;
            layout.pvrtc = true;
            return layout;
        case mtl::kPixelFormatEtc2Rgb8:
        case mtl::kPixelFormatEtc2Rgb8Srgb:
        case mtl::kPixelFormatEtc2Rgb8A1:
        case mtl::kPixelFormatEtc2Rgb8A1Srgb: blockBytes = 8; break;
        case mtl::kPixelFormatEacRgba8:
        case mtl::kPixelFormatEacRgba8Srgb:
        case mtl::kPixelFormatBC7RGBAUnorm: blockBytes = 16; break;
        default:
            if (astcBlock(format, bw, bh)) blockBytes = 16;
            break;
    }
    if (!blockBytes) return layout;
    layout.rowBytes = size_t((width + bw - 1) / bw) * blockBytes;
    layout.rows = (height + bh - 1) / bh;
    return layout;
}

// --- Profiles -----------------------------------------------------------------

MetalDeviceProfile MetalDeviceProfile::family7() {
    MetalDeviceProfile p;
    p.families = 0xFE;  // 1-7
    p.featureSets = 0x3E;  // 1-5
    p.rasterOrderGroups = true;
    p.osMajorVersion = 13;
    return p;
}

MetalDeviceProfile MetalDeviceProfile::family2() {
    MetalDeviceProfile p;
    p.families = 0x06;
    p.featureSets = 0x06;
    p.osMajorVersion = 13;
    return p;
}

MetalDeviceProfile MetalDeviceProfile::beforeVersion13() {
    MetalDeviceProfile p;
    p.families = 0;
    p.featureSets = 0x3E;
    p.rasterOrderGroups = true;
    p.osMajorVersion = 12;
    return p;
}

// --- The device -----------------------------------------------------------------

MtlRef<RecordingMetal> RecordingMetal::make(const MetalDeviceProfile& profile) {
    return MtlRef<RecordingMetal>::adopt(new RecordingMetal(profile));
}

RecordingMetal::RecordingMetal(const MetalDeviceProfile& profile)
    : profile_(profile), counters_(std::make_shared<Counters>()), compiler_(&RecordingMetal::defaultCompile) {
    worker_ = std::thread([this] { runCompletions(); });
}

RecordingMetal::~RecordingMetal() {
    {
        std::lock_guard<std::mutex> hold(queueLock_);
        stopping_ = true;
        held_ = false;
    }
    queueChanged_.notify_all();
    worker_.join();
}

void RecordingMetal::write(const std::string& line) {
    if (!logging) return;
    std::lock_guard<std::mutex> hold(logLock_);
    log_.push_back(line);
}

void RecordingMetal::refuse(const std::string& what) {
    std::lock_guard<std::mutex> hold(logLock_);
    errors_.push_back(what);
    if (logging) log_.push_back("error: " + what);
}

std::string RecordingMetal::nextName(MetalKind kind) {
    std::lock_guard<std::mutex> hold(logLock_);
    return std::string(kindName(kind)) + "#" + std::to_string(++serial_[size_t(kind)]);
}

std::vector<std::string> RecordingMetal::linesStartingWith(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : log_) {
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
}

int RecordingMetal::live(MetalKind kind) const { return counters_->live[size_t(kind)].load(); }

std::string RecordingMetal::describeBytes(const void* bytes, size_t length) {
    char text[48];
    std::snprintf(text, sizeof text, "<%zu bytes 0x%08" PRIx32 ">", length, bytes ? fnv1a(bytes, length) : 0u);
    return text;
}

MtlRef<MtlBuffer> RecordingMetal::newBuffer(size_t length, uint32_t options) {
    const std::string call = "newBufferWithLength(" + std::to_string(length) + ", " + std::to_string(options) + ")";
    if (refusedBuffers_ > 0 || length == 0) {
        if (refusedBuffers_ > 0) --refusedBuffers_;
        refuse(call + ": no buffer");
        return {};
    }
    auto buffer = MtlRef<Buffer>::adopt(new Buffer(counters_, nextName(MetalKind::Buffer), length));
    write(call + " -> " + buffer->name());
    return buffer;
}

MtlRef<MtlBuffer> RecordingMetal::newBuffer(const void* bytes, size_t length, uint32_t options) {
    const std::string call = "newBufferWithBytes(" + describeBytes(bytes, length) + ", " + std::to_string(length) +
                             ", " + std::to_string(options) + ")";
    if (refusedBuffers_ > 0 || length == 0 || !bytes) {
        if (refusedBuffers_ > 0) --refusedBuffers_;
        refuse(call + ": no buffer");
        return {};
    }
    auto buffer = MtlRef<Buffer>::adopt(new Buffer(counters_, nextName(MetalKind::Buffer), length));
    std::memcpy(buffer->contents(), bytes, length);
    write(call + " -> " + buffer->name());
    return buffer;
}

MtlRef<MtlTexture> RecordingMetal::newTexture(const MtlTextureDescriptor& d) {
    const std::string call = "newTextureWithDescriptor(" + descriptorText(d) + ")";
    const char* why = nullptr;
    uint32_t fullLevels = 1;
    for (uint32_t side = std::max(d.width, d.height); side > 1; side >>= 1) ++fullLevels;
    if (metalPixelLayout(d.pixelFormat, 1, 1).rows == 0) why = "no such pixel format";
    else if (d.width == 0 || d.height == 0) why = "an empty texture";
    else if (int(d.width) > profile_.maxTextureSize || int(d.height) > profile_.maxTextureSize) why = "larger than the device's maximum";
    else if (d.mipmapLevelCount == 0 || d.mipmapLevelCount > fullLevels) why = "more levels than the size has";
    else if (d.textureType == mtl::kTextureTypeCube && d.width != d.height) why = "a cube with faces that are not square";
    else if (d.textureType == mtl::kTextureType2DArray && (d.arrayLength == 0 || d.arrayLength > 2048)) why = "no such array length";
    if (why) {
        refuse(call + ": " + why);
        return {};
    }
    auto texture = MtlRef<Texture>::adopt(new Texture(this, counters_, nextName(MetalKind::Texture), d));
    write(call + " -> " + texture->name());
    return texture;
}

MtlRef<MtlSamplerState> RecordingMetal::newSamplerState(const MtlSamplerDescriptor& d) {
    auto state = MtlRef<RecordingMetalSamplerState>::adopt(
        new RecordingMetalSamplerState(counters_, nextName(MetalKind::SamplerState), d));
    char text[160];
    std::snprintf(text, sizeof text, "newSamplerState(min %u, mag %u, mip %u, address %u %u %u, compare %u, anisotropy %u)",
                  d.minFilter, d.magFilter, d.mipFilter, d.rAddressMode, d.sAddressMode, d.tAddressMode,
                  d.compareFunction, d.maxAnisotropy);
    write(std::string(text) + " -> " + state->name());
    return state;
}

MtlRef<MtlDepthStencilState> RecordingMetal::newDepthStencilState(const MtlDepthStencilDescriptor& d) {
    auto state = MtlRef<RecordingMetalDepthStencilState>::adopt(
        new RecordingMetalDepthStencilState(counters_, nextName(MetalKind::DepthStencilState), d));
    char text[200];
    std::snprintf(text, sizeof text,
                  "newDepthStencilState(depth %u write %d, front %u %u %u %u %u %u, back %u %u %u %u %u %u)",
                  d.depthCompareFunction, int(d.depthWriteEnabled), d.frontFace.compareFunction,
                  d.frontFace.stencilFailure, d.frontFace.depthFailure, d.frontFace.depthStencilPass,
                  d.frontFace.readMask, d.frontFace.writeMask, d.backFace.compareFunction, d.backFace.stencilFailure,
                  d.backFace.depthFailure, d.backFace.depthStencilPass, d.backFace.readMask, d.backFace.writeMask);
    write(std::string(text) + " -> " + state->name());
    return state;
}

MtlRef<MtlCommandQueue> RecordingMetal::newCommandQueue() {
    auto queue = MtlRef<RecordingMetalQueue>::adopt(
        new RecordingMetalQueue(MtlRef<RecordingMetal>::retain(this), counters_));
    lastQueue_ = queue.get();
    write("newCommandQueue() -> " + nextName(MetalKind::CommandQueue));
    return queue;
}

MtlRef<MtlLayer> RecordingMetal::makeLayer() { return MtlRef<MtlLayer>::adopt(new RecordingMetalLayer(this)); }

// --- Libraries and pipelines ----------------------------------------------------------

void RecordingMetal::setCompiler(Compiler compiler) {
    std::lock_guard<std::mutex> hold(queueLock_);
    compiler_ = compiler ? std::move(compiler) : Compiler(&RecordingMetal::defaultCompile);
}

RecordingMetal::CompileOutcome RecordingMetal::defaultCompile(const std::string& source) {
    CompileOutcome outcome;
    for (const char* name : {"vertexFunction", "fragmentFunction"}) {
        if (source.find(std::string(name) + "(") != std::string::npos) outcome.functions.push_back(name);
    }
    return outcome;
}

MtlRef<MtlLibrary> RecordingMetal::compile(const std::string& source, MtlError& error, bool async) {
    Compiler compiler;
    {
        std::lock_guard<std::mutex> hold(queueLock_);
        compiler = compiler_;
    }
    const CompileOutcome outcome = compiler(source);
    error.present = outcome.hasError || !outcome.library;
    error.text = outcome.errorText;
    MtlRef<MtlLibrary> library;
    if (outcome.library) library = MtlRef<MtlLibrary>::adopt(new FakeLibrary(counters_, outcome.functions));
    write(std::string(async ? "newLibraryWithSource(async, " : "newLibraryWithSource(") +
          describeBytes(source.data(), source.size()) + ") -> " + (library ? nextName(MetalKind::Library) : "null") +
          (error.present ? ", error" : ""));
    return library;
}

MtlRef<MtlLibrary> RecordingMetal::newLibrary(const std::string& source, MtlError& error) {
    return compile(source, error, false);
}

void RecordingMetal::newLibrary(const std::string& source, LibraryHandler handler) {
    write("newLibraryWithSource(completion) queued");
    MtlRef<RecordingMetal> self = MtlRef<RecordingMetal>::retain(this);
    enqueue([self, source, handler = std::move(handler)] {
        MtlError error;
        MtlRef<MtlLibrary> library = self->compile(source, error, true);
        handler(std::move(library), error);
    });
}

MtlRef<MtlRenderPipelineState> RecordingMetal::buildPipeline(const MtlRenderPipelineDescriptor& d, MtlError& error) {
    std::string why;
    if (!d.vertexFunction) why = "no vertex function";
    for (int i = 0; i < MtlVertexDescriptor::kSlots && why.empty(); ++i) {
        const MtlVertexAttributeDescriptor& a = d.vertexDescriptor.attributes[i];
        if (a.format == mtl::kVertexFormatInvalid) continue;
        if (i > mtl::kMaxBufferIndex) why = "vertex attribute " + std::to_string(i) + " above 30";
        else if (a.bufferIndex > uint32_t(mtl::kMaxBufferIndex)) why = "vertex buffer " + std::to_string(a.bufferIndex) + " above 30";
    }
    if (!why.empty()) {
        error.present = true;
        error.text = why;
        refuse("newRenderPipelineState: " + why);
        return {};
    }
    auto state = MtlRef<RecordingMetalPipelineState>::adopt(
        new RecordingMetalPipelineState(counters_, nextName(MetalKind::PipelineState), d));
    write("newRenderPipelineState(" + std::string(d.vertexFunction->name()) + ", " +
          (d.fragmentFunction ? d.fragmentFunction->name() : std::string("no fragment function")) + ", colour " +
          std::to_string(d.colorAttachments[0].pixelFormat) + ", depth " + std::to_string(d.depthAttachmentPixelFormat) +
          ", stencil " + std::to_string(d.stencilAttachmentPixelFormat) + ") -> " + state->name());
    return state;
}

MtlRef<MtlRenderPipelineState> RecordingMetal::newRenderPipelineState(const MtlRenderPipelineDescriptor& d,
                                                                      MtlError& error) {
    return buildPipeline(d, error);
}

void RecordingMetal::newRenderPipelineState(const MtlRenderPipelineDescriptor& d, PipelineHandler handler) {
    write("newRenderPipelineState(completion) queued");
    MtlRef<RecordingMetal> self = MtlRef<RecordingMetal>::retain(this);
    enqueue([self, d, handler = std::move(handler)] {
        MtlError error;
        MtlRef<MtlRenderPipelineState> state = self->buildPipeline(d, error);
        handler(std::move(state), error);
    });
}

bool RecordingMetal::supportsFamily(int family) const {
    if (family == mtl::kGpuFamilyDesktop) return profile_.desktopFamily;
    return family >= 0 && family < 32 && ((profile_.families >> family) & 1u);
}

bool RecordingMetal::supportsFeatureSet(int gpuFamily) const {
    return gpuFamily >= 0 && gpuFamily < 32 && ((profile_.featureSets >> gpuFamily) & 1u);
}

// --- Completions ---------------------------------------------------------------------

void RecordingMetal::enqueue(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> hold(queueLock_);
        queue_.push_back(std::move(job));
    }
    queueChanged_.notify_all();
}

void RecordingMetal::holdCompletions() {
    std::lock_guard<std::mutex> hold(queueLock_);
    held_ = true;
}

void RecordingMetal::letCompletionsRun() {
    {
        std::lock_guard<std::mutex> hold(queueLock_);
        held_ = false;
    }
    queueChanged_.notify_all();
}

void RecordingMetal::waitForCompletions() {
    std::unique_lock<std::mutex> hold(queueLock_);
    queueChanged_.wait(hold, [this] { return (queue_.empty() || held_) && running_ == 0; });
}

size_t RecordingMetal::queuedCompletions() const {
    std::lock_guard<std::mutex> hold(queueLock_);
    return queue_.size();
}

void RecordingMetal::runCompletions() {
    std::unique_lock<std::mutex> hold(queueLock_);
    for (;;) {
        queueChanged_.wait(hold, [this] { return stopping_ || (!held_ && !queue_.empty()); });
        if (queue_.empty()) {
            if (stopping_) return;
            continue;
        }
        std::function<void()> job = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        hold.unlock();
        job();
        job = nullptr;
        hold.lock();
        --running_;
        queueChanged_.notify_all();
    }
}

// --- Objects ---------------------------------------------------------------------------

RecordingMetal::Buffer::Buffer(std::shared_ptr<Counters> counters, std::string name, size_t length)
    : counters_(std::move(counters)), name_(std::move(name)), memory_(length, 0) {
    counters_->add(MetalKind::Buffer, 1);
}

RecordingMetal::Buffer::~Buffer() { counters_->add(MetalKind::Buffer, -1); }

RecordingMetal::Texture::Texture(RecordingMetal* device, std::shared_ptr<Counters> counters, std::string name,
                                 const MtlTextureDescriptor& descriptor)
    : device_(device), counters_(std::move(counters)), name_(std::move(name)), descriptor_(descriptor) {
    counters_->add(MetalKind::Texture, 1);
}

RecordingMetal::Texture::~Texture() { counters_->add(MetalKind::Texture, -1); }

uint32_t RecordingMetal::Texture::levelWidth(uint32_t level) const {
    return std::max(1u, level < 32 ? descriptor_.width >> level : 0u);
}

uint32_t RecordingMetal::Texture::levelHeight(uint32_t level) const {
    return std::max(1u, level < 32 ? descriptor_.height >> level : 0u);
}

uint32_t RecordingMetal::Texture::slices() const {
    if (descriptor_.textureType == mtl::kTextureTypeCube) return 6;
    if (descriptor_.textureType == mtl::kTextureType2DArray) return descriptor_.arrayLength;
    return 1;
}

std::vector<uint8_t>& RecordingMetal::Texture::memory(uint32_t level, uint32_t slice) {
    std::vector<uint8_t>& image = images_[{level, slice}];
    if (descriptor_.storageMode == mtl::kStorageModeMemoryless) {
        image.clear();
        return image;
    }
    const MetalPixelLayout full = metalPixelLayout(descriptor_.pixelFormat, levelWidth(level), levelHeight(level));
    if (image.size() != full.rowBytes * full.rows) image.assign(full.rowBytes * full.rows, 0);
    return image;
}

void RecordingMetal::Texture::clearTo(const MtlClearColor& c) {
    const auto byte = [](double v) { return uint8_t(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
    uint8_t pixel[4] = {byte(c.red), byte(c.green), byte(c.blue), byte(c.alpha)};
    const uint32_t format = descriptor_.pixelFormat;
    if (format == mtl::kPixelFormatBGRA8Unorm) std::swap(pixel[0], pixel[2]);
    const uint32_t bytes = pixelBytes(format);
    if (bytes == 0 || isDepthStencilFormat(format)) return;
    for (uint32_t slice = 0; slice < slices(); ++slice) {
        std::vector<uint8_t>& image = memory(0, slice);
        for (size_t i = 0; i + bytes <= image.size(); i += bytes) std::memcpy(&image[i], pixel, std::min(bytes, 4u));
    }
}

const std::vector<uint8_t>& RecordingMetal::Texture::image(uint32_t level, uint32_t slice) const {
    static const std::vector<uint8_t> none;
    const auto it = images_.find({level, slice});
    return it == images_.end() ? none : it->second;
}

void RecordingMetal::Texture::replaceRegion(const MtlRegion& region, uint32_t level, uint32_t slice, const void* bytes,
                                            size_t bytesPerRow, size_t bytesPerImage) {
    char call[200];
    std::snprintf(call, sizeof call, "replaceRegion(%s, {%u, %u, %u x %u}, level %u, slice %u, row %zu, image %zu",
                  name_.c_str(), region.x, region.y, region.width, region.height, level, slice, bytesPerRow,
                  bytesPerImage);
    const uint32_t w = levelWidth(level), h = levelHeight(level);
    const char* why = nullptr;
    if (!bytes) why = "no bytes";
    else if (descriptor_.storageMode == mtl::kStorageModeMemoryless) why = "memoryless storage";
    else if (isDepthStencilFormat(descriptor_.pixelFormat)) why = "a depth or stencil format";
    else if (level >= descriptor_.mipmapLevelCount) why = "no such level";
    else if (slice >= slices()) why = "no such slice";
    else if (region.width == 0 || region.height == 0 || region.depth != 1 || region.z != 0) why = "an empty region";
    else if (uint64_t(region.x) + region.width > w || uint64_t(region.y) + region.height > h) why = "outside the texture";
    MetalPixelLayout layout = metalPixelLayout(descriptor_.pixelFormat, region.width, region.height);
    if (!why && layout.pvrtc && bytesPerRow != 0) why = "PVRTC takes a row pitch of 0";
    if (!why && !layout.pvrtc && bytesPerRow < layout.rowBytes) why = "a row pitch shorter than a row";
    if (why) {
        device_->refuse(std::string(call) + "): " + why);
        return;
    }
    // The bytes Metal reads: every row of the region at the row pitch.
    std::vector<uint8_t>& image = memory(level, slice);
    const MetalPixelLayout full = metalPixelLayout(descriptor_.pixelFormat, w, h);
    const auto* source = static_cast<const uint8_t*>(bytes);
    if (layout.pvrtc) {
        std::memcpy(image.data(), source, std::min(layout.rowBytes, image.size()));
    } else {
        const MetalPixelLayout corner = metalPixelLayout(descriptor_.pixelFormat, region.x, region.y);
        // Compressed regions start on a block: the corner's rows of blocks.
        const uint32_t firstRow = pixelBytes(descriptor_.pixelFormat) ? region.y : corner.rows;
        for (uint32_t row = 0; row < layout.rows; ++row) {
            std::memcpy(image.data() + size_t(firstRow + row) * full.rowBytes + corner.rowBytes,
                        source + row * bytesPerRow, layout.rowBytes);
        }
    }
    device_->write(std::string(call) + ", " + describeBytes(bytes, layout.pvrtc ? layout.rowBytes
                                                                                   : (layout.rows - 1) * bytesPerRow + layout.rowBytes) + ")");
}

RecordingMetalPipelineState::RecordingMetalPipelineState(std::shared_ptr<RecordingMetal::Counters> counters,
                                                         std::string name, const MtlRenderPipelineDescriptor& d)
    : counters_(std::move(counters)), name_(std::move(name)), descriptor_(d) {
    counters_->add(MetalKind::PipelineState, 1);
    for (const MtlVertexAttributeDescriptor& a : d.vertexDescriptor.attributes) {
        if (a.format != mtl::kVertexFormatInvalid && a.bufferIndex < 64) vertexBuffers_ |= uint64_t(1) << a.bufferIndex;
    }
}

RecordingMetalPipelineState::~RecordingMetalPipelineState() { counters_->add(MetalKind::PipelineState, -1); }

RecordingMetalSamplerState::RecordingMetalSamplerState(std::shared_ptr<RecordingMetal::Counters> counters,
                                                       std::string name, const MtlSamplerDescriptor& d)
    : counters_(std::move(counters)), name_(std::move(name)), descriptor_(d) {
    counters_->add(MetalKind::SamplerState, 1);
}

RecordingMetalSamplerState::~RecordingMetalSamplerState() { counters_->add(MetalKind::SamplerState, -1); }

RecordingMetalDepthStencilState::RecordingMetalDepthStencilState(std::shared_ptr<RecordingMetal::Counters> counters,
                                                                 std::string name, const MtlDepthStencilDescriptor& d)
    : counters_(std::move(counters)), name_(std::move(name)), descriptor_(d) {
    counters_->add(MetalKind::DepthStencilState, 1);
}

RecordingMetalDepthStencilState::~RecordingMetalDepthStencilState() { counters_->add(MetalKind::DepthStencilState, -1); }

}  // namespace keld
