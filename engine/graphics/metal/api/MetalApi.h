#pragma once
// Our interface to Metal: abstract classes in the shape of the calls the
// Metal back end makes, with Metal's enum values as plain numbers and its
// descriptors as plain structs. Nothing here is Apple's: no device exists on
// this machine, so the back end runs against a recording fake
// (engine/graphics/metal/recording). Objects are reference counted as on the
// platform: a `new...` call hands over one reference, which an MtlRef holds.
// A call on a null object does nothing there; our code checks for null
// where it relies on that.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace keld {

// --- Reference counting -------------------------------------------------------

class MtlObject {
public:
    MtlObject() = default;
    virtual ~MtlObject() = default;
    MtlObject(const MtlObject&) = delete;
    MtlObject& operator=(const MtlObject&) = delete;

    void retain() { refs_.fetch_add(1, std::memory_order_relaxed); }
    void release() {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    int referenceCount() const { return refs_.load(std::memory_order_relaxed); }

private:
    std::atomic<int> refs_{1};
};

// Holds one reference: copies retain, destruction and reset release.
template <typename T>
class MtlRef {
public:
    MtlRef() = default;
    MtlRef(std::nullptr_t) {}
    // Takes over the reference a `new...` call handed out.
    static MtlRef adopt(T* object) {
        MtlRef ref;
        ref.object_ = object;
        return ref;
    }
    // Adds a reference of its own.
    static MtlRef retain(T* object) {
        if (object) object->retain();
        return adopt(object);
    }
    MtlRef(const MtlRef& other) : object_(other.object_) {
        if (object_) object_->retain();
    }
    MtlRef(MtlRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <typename U>
    MtlRef(MtlRef<U> other) : object_(other.detach()) {}
    MtlRef& operator=(MtlRef other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~MtlRef() { reset(); }

    void reset() {
        if (T* object = std::exchange(object_, nullptr)) object->release();
    }
    // Gives up the reference without releasing it.
    T* detach() { return std::exchange(object_, nullptr); }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    friend bool operator==(const MtlRef& a, const MtlRef& b) { return a.object_ == b.object_; }
    friend bool operator==(const MtlRef& a, std::nullptr_t) { return a.object_ == nullptr; }

private:
    T* object_ = nullptr;
};

// --- Metal's numbers ----------------------------------------------------------

namespace mtl {

// MTLPixelFormat.
inline constexpr uint32_t kPixelFormatInvalid = 0;
inline constexpr uint32_t kPixelFormatA8Unorm = 1;
inline constexpr uint32_t kPixelFormatR8Unorm = 10;
inline constexpr uint32_t kPixelFormatR16Float = 25;
inline constexpr uint32_t kPixelFormatB5G6R5Unorm = 40;
inline constexpr uint32_t kPixelFormatABGR4Unorm = 42;
inline constexpr uint32_t kPixelFormatRG16Float = 65;
inline constexpr uint32_t kPixelFormatRGBA8Unorm = 70;
inline constexpr uint32_t kPixelFormatRGBA8Uint = 73;
inline constexpr uint32_t kPixelFormatBGRA8Unorm = 80;
inline constexpr uint32_t kPixelFormatRGB10A2Unorm = 90;
inline constexpr uint32_t kPixelFormatRG32Uint = 103;
inline constexpr uint32_t kPixelFormatBC7RGBAUnorm = 152;
inline constexpr uint32_t kPixelFormatPvrtcRgb2 = 160;
inline constexpr uint32_t kPixelFormatPvrtcRgb4 = 162;
inline constexpr uint32_t kPixelFormatPvrtcRgba2 = 164;
inline constexpr uint32_t kPixelFormatPvrtcRgba4 = 166;
inline constexpr uint32_t kPixelFormatEacRgba8 = 178;
inline constexpr uint32_t kPixelFormatEacRgba8Srgb = 179;
inline constexpr uint32_t kPixelFormatEtc2Rgb8 = 180;
inline constexpr uint32_t kPixelFormatEtc2Rgb8Srgb = 181;
inline constexpr uint32_t kPixelFormatEtc2Rgb8A1 = 182;
inline constexpr uint32_t kPixelFormatEtc2Rgb8A1Srgb = 183;
inline constexpr uint32_t kPixelFormatAstc4x4Srgb = 186;
inline constexpr uint32_t kPixelFormatAstc12x12Srgb = 200;
inline constexpr uint32_t kPixelFormatAstc4x4Ldr = 204;
inline constexpr uint32_t kPixelFormatAstc12x12Ldr = 218;
inline constexpr uint32_t kPixelFormatDepth32Float = 252;
inline constexpr uint32_t kPixelFormatStencil8 = 253;
inline constexpr uint32_t kPixelFormatDepth32FloatStencil8 = 260;

// MTLTextureType, MTLTextureUsage, MTLStorageMode.
inline constexpr uint32_t kTextureType2D = 2;
inline constexpr uint32_t kTextureType2DArray = 3;
inline constexpr uint32_t kTextureTypeCube = 5;
inline constexpr uint32_t kTextureUsageShaderRead = 1;
inline constexpr uint32_t kTextureUsageRenderTarget = 4;
inline constexpr uint32_t kStorageModeShared = 0;
inline constexpr uint32_t kStorageModePrivate = 2;
inline constexpr uint32_t kStorageModeMemoryless = 3;

// Sampler descriptor values.
inline constexpr uint32_t kSamplerMinMagFilterNearest = 0;
inline constexpr uint32_t kSamplerMinMagFilterLinear = 1;
inline constexpr uint32_t kSamplerMipFilterNotMipmapped = 0;
inline constexpr uint32_t kSamplerMipFilterLinear = 2;
inline constexpr uint32_t kSamplerAddressClampToEdge = 0;
inline constexpr uint32_t kSamplerAddressRepeat = 2;

// MTLCompareFunction (0 never ... 7 always), MTLStencilOperation.
inline constexpr uint32_t kCompareFunctionLessEqual = 3;
inline constexpr uint32_t kCompareFunctionAlways = 7;
inline constexpr uint32_t kStencilOperationKeep = 0;
inline constexpr uint32_t kStencilOperationZero = 1;
inline constexpr uint32_t kStencilOperationReplace = 2;
inline constexpr uint32_t kStencilOperationIncrementClamp = 3;
inline constexpr uint32_t kStencilOperationDecrementClamp = 4;
inline constexpr uint32_t kStencilOperationInvert = 5;
inline constexpr uint32_t kStencilOperationIncrementWrap = 6;
inline constexpr uint32_t kStencilOperationDecrementWrap = 7;

// MTLBlendFactor, MTLBlendOperation.
inline constexpr uint32_t kBlendFactorZero = 0;
inline constexpr uint32_t kBlendFactorOne = 1;
inline constexpr uint32_t kBlendFactorSourceAlpha = 4;
inline constexpr uint32_t kBlendFactorOneMinusSourceAlpha = 5;
inline constexpr uint32_t kBlendOperationAdd = 0;
inline constexpr uint32_t kBlendOperationReverseSubtract = 2;

// MTLVertexFormat.
inline constexpr uint32_t kVertexFormatInvalid = 0;
inline constexpr uint32_t kVertexFormatUChar2 = 1;
inline constexpr uint32_t kVertexFormatChar2 = 4;
inline constexpr uint32_t kVertexFormatUChar2Normalized = 7;
inline constexpr uint32_t kVertexFormatChar2Normalized = 10;
inline constexpr uint32_t kVertexFormatUShort2 = 13;
inline constexpr uint32_t kVertexFormatShort2 = 16;
inline constexpr uint32_t kVertexFormatUShort2Normalized = 19;
inline constexpr uint32_t kVertexFormatShort2Normalized = 22;
inline constexpr uint32_t kVertexFormatFloat = 28;
inline constexpr uint32_t kVertexFormatFloat2 = 29;
inline constexpr uint32_t kVertexFormatFloat3 = 30;
inline constexpr uint32_t kVertexFormatFloat4 = 31;
inline constexpr uint32_t kVertexFormatInt2 = 33;
inline constexpr uint32_t kVertexFormatUInt2 = 37;
inline constexpr uint32_t kVertexStepFunctionPerVertex = 1;
inline constexpr uint32_t kVertexStepFunctionPerInstance = 2;

// Limits of argument tables and vertex descriptors.
inline constexpr int kMaxBufferIndex = 30;
inline constexpr int kMaxVertexAttributes = 31;
inline constexpr int kMaxColorAttachments = 8;

// The GPU families our interface asks about: the Apple families by number
// (1-9) and the desktop family.
inline constexpr int kGpuFamilyDesktop = 1001;

}  // namespace mtl

// --- Descriptors --------------------------------------------------------------

struct MtlTextureDescriptor {
    uint32_t textureType = mtl::kTextureType2D;
    uint32_t pixelFormat = mtl::kPixelFormatRGBA8Unorm;
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t mipmapLevelCount = 1;
    uint32_t arrayLength = 1;
    uint32_t usage = mtl::kTextureUsageShaderRead;
    uint32_t storageMode = mtl::kStorageModeShared;

    // As Metal's 2D and cube descriptor shorthands make them: a full mipmap
    // chain when mipmapped, else one level.
    static MtlTextureDescriptor texture2D(uint32_t pixelFormat, uint32_t width, uint32_t height, bool mipmapped);
    static MtlTextureDescriptor textureCube(uint32_t pixelFormat, uint32_t size, bool mipmapped);
};

struct MtlSamplerDescriptor {
    uint32_t minFilter = mtl::kSamplerMinMagFilterNearest;
    uint32_t magFilter = mtl::kSamplerMinMagFilterNearest;
    uint32_t mipFilter = mtl::kSamplerMipFilterNotMipmapped;
    uint32_t rAddressMode = mtl::kSamplerAddressClampToEdge;
    uint32_t sAddressMode = mtl::kSamplerAddressClampToEdge;
    uint32_t tAddressMode = mtl::kSamplerAddressClampToEdge;
    uint32_t compareFunction = 0;
    uint32_t maxAnisotropy = 1;
    friend bool operator==(const MtlSamplerDescriptor&, const MtlSamplerDescriptor&) = default;
};

struct MtlStencilDescriptor {
    uint32_t compareFunction = mtl::kCompareFunctionAlways;
    uint32_t stencilFailure = mtl::kStencilOperationKeep;
    uint32_t depthFailure = mtl::kStencilOperationKeep;
    uint32_t depthStencilPass = mtl::kStencilOperationKeep;
    uint32_t readMask = 0xFF;
    uint32_t writeMask = 0xFF;
    friend bool operator==(const MtlStencilDescriptor&, const MtlStencilDescriptor&) = default;
};

struct MtlDepthStencilDescriptor {
    uint32_t depthCompareFunction = mtl::kCompareFunctionAlways;
    bool depthWriteEnabled = false;
    MtlStencilDescriptor frontFace;
    MtlStencilDescriptor backFace;
    friend bool operator==(const MtlDepthStencilDescriptor&, const MtlDepthStencilDescriptor&) = default;
};

class MtlFunction;

struct MtlColorAttachmentDescriptor {
    uint32_t pixelFormat = mtl::kPixelFormatInvalid;
    bool blendingEnabled = false;
    uint32_t sourceRgbBlendFactor = mtl::kBlendFactorOne;
    uint32_t sourceAlphaBlendFactor = mtl::kBlendFactorOne;
    uint32_t destinationRgbBlendFactor = mtl::kBlendFactorZero;
    uint32_t destinationAlphaBlendFactor = mtl::kBlendFactorZero;
    uint32_t rgbBlendOperation = mtl::kBlendOperationAdd;
    uint32_t alphaBlendOperation = mtl::kBlendOperationAdd;
};

struct MtlVertexAttributeDescriptor {
    uint32_t format = mtl::kVertexFormatInvalid;
    uint32_t offset = 0;
    uint32_t bufferIndex = 0;
};

struct MtlVertexBufferLayoutDescriptor {
    uint32_t stride = 0;
    uint32_t stepFunction = mtl::kVertexStepFunctionPerVertex;
    uint32_t stepRate = 1;
};

// Indices the draws use run past Metal's tables here so that a descriptor
// can hold what the device refuses; the device checks the limits.
struct MtlVertexDescriptor {
    static constexpr int kSlots = 64;
    MtlVertexAttributeDescriptor attributes[kSlots];
    MtlVertexBufferLayoutDescriptor layouts[kSlots];
};

struct MtlRenderPipelineDescriptor {
    MtlRef<MtlFunction> vertexFunction;
    MtlRef<MtlFunction> fragmentFunction;  // null: none
    MtlColorAttachmentDescriptor colorAttachments[mtl::kMaxColorAttachments];
    uint32_t depthAttachmentPixelFormat = mtl::kPixelFormatInvalid;
    uint32_t stencilAttachmentPixelFormat = mtl::kPixelFormatInvalid;
    MtlVertexDescriptor vertexDescriptor;
};

struct MtlRegion {
    uint32_t x = 0, y = 0, z = 0;
    uint32_t width = 0, height = 0, depth = 1;
};

// A compile or build error; `present` with a library is a warning.
struct MtlError {
    bool present = false;
    std::string text;
};

// --- Objects ----------------------------------------------------------------

class MtlBuffer : public MtlObject {
public:
    virtual void* contents() = 0;
    virtual size_t length() const = 0;
};

class MtlTexture : public MtlObject {
public:
    virtual const MtlTextureDescriptor& descriptor() const = 0;
    virtual void replaceRegion(const MtlRegion& region, uint32_t level, uint32_t slice, const void* bytes,
                               size_t bytesPerRow, size_t bytesPerImage) = 0;
};

class MtlFunction : public MtlObject {
public:
    virtual const std::string& name() const = 0;
};

class MtlLibrary : public MtlObject {
public:
    // Null when the library has no function of that name.
    virtual MtlRef<MtlFunction> newFunction(std::string_view name) = 0;
};

class MtlSamplerState : public MtlObject {};
class MtlDepthStencilState : public MtlObject {};
class MtlRenderPipelineState : public MtlObject {};

// --- The command side -----------------------------------------------------------

namespace mtl {
// MTLLoadAction, MTLStoreAction.
inline constexpr uint32_t kLoadActionDontCare = 0;
inline constexpr uint32_t kLoadActionLoad = 1;
inline constexpr uint32_t kLoadActionClear = 2;
inline constexpr uint32_t kStoreActionDontCare = 0;
inline constexpr uint32_t kStoreActionStore = 1;
inline constexpr uint32_t kStoreActionMultisampleResolve = 2;
// MTLCullMode, MTLWinding, MTLPrimitiveType, MTLIndexType.
inline constexpr uint32_t kCullModeNone = 0;
inline constexpr uint32_t kCullModeFront = 1;
inline constexpr uint32_t kCullModeBack = 2;
inline constexpr uint32_t kWindingCounterClockwise = 1;
inline constexpr uint32_t kPrimitiveTypePoint = 0;
inline constexpr uint32_t kPrimitiveTypeLine = 1;
inline constexpr uint32_t kPrimitiveTypeLineStrip = 2;
inline constexpr uint32_t kPrimitiveTypeTriangle = 3;
inline constexpr uint32_t kPrimitiveTypeTriangleStrip = 4;
inline constexpr uint32_t kIndexTypeUInt16 = 0;
inline constexpr uint32_t kIndexTypeUInt32 = 1;
// Argument table limits and the inline-bytes limit.
inline constexpr int kMaxTextureIndex = 30;
inline constexpr int kMaxSamplerIndex = 15;
inline constexpr size_t kMaxInlineBytes = 4096;
}  // namespace mtl

struct MtlViewport {
    double originX = 0, originY = 0, width = 0, height = 0, znear = 0, zfar = 1;
    friend bool operator==(const MtlViewport&, const MtlViewport&) = default;
};

struct MtlScissorRect {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const MtlScissorRect&, const MtlScissorRect&) = default;
};

struct MtlClearColor {
    double red = 0, green = 0, blue = 0, alpha = 1;
};

struct MtlRenderPassAttachment {
    MtlRef<MtlTexture> texture;
    MtlRef<MtlTexture> resolveTexture;
    uint32_t loadAction = mtl::kLoadActionDontCare;
    uint32_t storeAction = mtl::kStoreActionDontCare;
};

struct MtlRenderPassDescriptor {
    MtlRenderPassAttachment colorAttachments[4];
    MtlClearColor clearColors[4];
    MtlRenderPassAttachment depthAttachment;
    double clearDepth = 1.0;
    MtlRenderPassAttachment stencilAttachment;
    uint32_t clearStencil = 0;
    uint32_t renderTargetArrayLength = 0;
};

struct MtlOrigin {
    uint32_t x = 0, y = 0, z = 0;
};
struct MtlSize {
    uint32_t width = 0, height = 0, depth = 1;
};

class MtlRenderCommandEncoder : public MtlObject {
public:
    virtual void setRenderPipelineState(MtlRenderPipelineState* state) = 0;
    virtual void setCullMode(uint32_t mode) = 0;
    virtual void setFrontFacingWinding(uint32_t winding) = 0;
    virtual void setDepthStencilState(MtlDepthStencilState* state) = 0;
    virtual void setStencilReferenceValue(uint32_t value) = 0;
    virtual void setViewport(const MtlViewport& viewport) = 0;
    virtual void setViewports(const MtlViewport* viewports, size_t count) = 0;
    virtual void setScissorRect(const MtlScissorRect& rect) = 0;
    virtual void setScissorRects(const MtlScissorRect* rects, size_t count) = 0;
    virtual void setVertexTexture(MtlTexture* texture, uint32_t index) = 0;
    virtual void setFragmentTexture(MtlTexture* texture, uint32_t index) = 0;
    virtual void setFragmentSamplerState(MtlSamplerState* sampler, uint32_t index) = 0;
    virtual void setVertexBuffer(MtlBuffer* buffer, size_t offset, uint32_t index) = 0;
    virtual void setVertexBufferOffset(size_t offset, uint32_t index) = 0;
    virtual void setFragmentBuffer(MtlBuffer* buffer, size_t offset, uint32_t index) = 0;
    virtual void setFragmentBufferOffset(size_t offset, uint32_t index) = 0;
    virtual void setVertexBytes(const void* bytes, size_t length, uint32_t index) = 0;
    virtual void setFragmentBytes(const void* bytes, size_t length, uint32_t index) = 0;
    virtual void drawPrimitives(uint32_t type, size_t vertexStart, size_t vertexCount, size_t instanceCount) = 0;
    virtual void drawIndexedPrimitives(uint32_t type, size_t indexCount, uint32_t indexType, MtlBuffer* indexBuffer,
                                       size_t indexBufferOffset, size_t instanceCount) = 0;
    virtual void endEncoding() = 0;
};

class MtlBlitCommandEncoder : public MtlObject {
public:
    // The whole of one texture into another of the same size and format.
    virtual void copyFromTexture(MtlTexture* source, MtlTexture* destination) = 0;
    virtual void copyFromTexture(MtlTexture* source, uint32_t slice, uint32_t level, MtlOrigin origin, MtlSize size,
                                 MtlBuffer* destination, size_t offset, size_t bytesPerRow, size_t bytesPerImage) = 0;
    virtual void endEncoding() = 0;
};

class MtlDrawable : public MtlObject {
public:
    virtual MtlTexture* texture() = 0;
};

class MtlCommandBuffer : public MtlObject {
public:
    virtual MtlRef<MtlRenderCommandEncoder> renderCommandEncoder(const MtlRenderPassDescriptor& descriptor) = 0;
    virtual MtlRef<MtlBlitCommandEncoder> blitCommandEncoder() = 0;
    virtual void presentDrawable(MtlDrawable* drawable) = 0;
    virtual void commit() = 0;
    virtual void waitUntilCompleted() = 0;
};

class MtlCommandQueue : public MtlObject {
public:
    virtual MtlRef<MtlCommandBuffer> commandBuffer() = 0;
};

class MtlDevice;

// The view's layer (CAMetalLayer's part the back end uses).
class MtlLayer : public MtlObject {
public:
    virtual void setDevice(MtlDevice* device) = 0;
    virtual void setPixelFormat(uint32_t format) = 0;
    virtual void setFramebufferOnly(bool only) = 0;
    virtual void setDrawableSize(uint32_t width, uint32_t height) = 0;
    // Null when no drawable is to be had now.
    virtual MtlRef<MtlDrawable> nextDrawable() = 0;
};

class MtlDevice : public MtlObject {
public:
    using LibraryHandler = std::function<void(MtlRef<MtlLibrary> library, const MtlError& error)>;
    using PipelineHandler = std::function<void(MtlRef<MtlRenderPipelineState> state, const MtlError& error)>;

    // Shared storage (options 0) unless told otherwise.
    virtual MtlRef<MtlBuffer> newBuffer(size_t length, uint32_t options) = 0;
    virtual MtlRef<MtlBuffer> newBuffer(const void* bytes, size_t length, uint32_t options) = 0;
    virtual MtlRef<MtlTexture> newTexture(const MtlTextureDescriptor& descriptor) = 0;
    virtual MtlRef<MtlSamplerState> newSamplerState(const MtlSamplerDescriptor& descriptor) = 0;
    virtual MtlRef<MtlDepthStencilState> newDepthStencilState(const MtlDepthStencilDescriptor& descriptor) = 0;
    virtual MtlRef<MtlCommandQueue> newCommandQueue() = 0;
    // A library from source, synchronously (a library with an error present
    // is one with warnings) or with a handler that runs on a thread of the
    // device's own.
    virtual MtlRef<MtlLibrary> newLibrary(const std::string& source, MtlError& error) = 0;
    virtual void newLibrary(const std::string& source, LibraryHandler handler) = 0;
    virtual MtlRef<MtlRenderPipelineState> newRenderPipelineState(const MtlRenderPipelineDescriptor& descriptor,
                                                                  MtlError& error) = 0;
    virtual void newRenderPipelineState(const MtlRenderPipelineDescriptor& descriptor, PipelineHandler handler) = 0;

    // An Apple family 1-9 or mtl::kGpuFamilyDesktop (asked from version 13).
    virtual bool supportsFamily(int family) const = 0;
    // The feature set "GPU family n, version 1".
    virtual bool supportsFeatureSet(int gpuFamily) const = 0;
    virtual bool supportsBcTextureCompression() const = 0;
    virtual bool areRasterOrderGroupsSupported() const = 0;
    // The operating system's major version.
    virtual int osMajorVersion() const = 0;
};

// The device the platform layer made; null where there is none (as on
// this machine, unless a test installs the fake).
void setPlatformMetalDevice(MtlRef<MtlDevice> device);
MtlDevice* platformMetalDevice();

}  // namespace keld
