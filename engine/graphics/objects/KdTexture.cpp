#include "engine/graphics/objects/KdTexture.h"

#include <algorithm>

#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/TextureFormatCodes.h"
#include "engine/graphics/objects/TextureSet.h"

namespace keld {

namespace {

bool isPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

}  // namespace

ObjectRegistry<KdTexture>& KdTexture::registry() {
    static auto* r = new ObjectRegistry<KdTexture>("KdTexture");
    return *r;
}

KdTexture::KdTexture() : registryId(registry().add(this)) {}

KdTexture::~KdTexture() {
    // A framebuffer must never keep an attachment that is gone.
    while (!users_.empty()) users_.back()->forgetTexture(this);
    registry().remove(registryId, this);
}

void KdTexture::setWrapMode(uint8_t mode) {
    if (wrapLocked || mode == wrapMode) return;
    wrapMode = mode;
    applyWrap();
}

void KdTexture::setFilterMode(uint8_t mode) {
    if (filterLocked || mode == filterMode) return;
    filterMode = mode;
    applyFilter();
}

void KdTexture::enableMultisample() {
    if (multisample) return;
    multisample = 1;
    if (levels != 0) release();
}

void KdTexture::disableMultisample() {
    if (!multisample) return;
    multisample = 0;
    if (levels != 0) release();
}

void KdTexture::setup(uint32_t flags, uint8_t newKind, uint8_t newFormat, uint16_t newWidth, uint16_t newHeight,
                      uint8_t newLevels, uint16_t newLayers) {
    if (flags == usageFlags && newKind == kind && newFormat == format && newWidth == width && newHeight == height &&
        newLevels == levels && newLayers == layers) {
        return;
    }
    if (levels != 0) release();
    usageFlags = flags;
    kind = newKind;
    format = newFormat;
    width = newWidth;
    height = newHeight;
    levels = newLevels;
    layers = newLayers;
    derivePowerOfTwoFlags();
    wrapLocked = 0;
    filterLocked = 0;
    if (newKind == kKindCube && newWidth != newHeight) return refuseSetup("the faces of a cube map are square");
    const bool renderTarget = (flags & kUsageRenderTarget) != 0;
    if (newKind == kKindCube || renderTarget) {
        filterMode = kFilterLinear;
        filterLocked = 1;
    }
    if (renderTarget) {
        wrapMode = kWrapClamp;
        wrapLocked = 1;
    }
    setupFormat();
}

void KdTexture::refuseSetup(const char* why) {
    KELD_LOG_ERROR("texture %u: set-up of kind %d, format %d, %d x %d, %d levels, %d layers refused: %s",
                   unsigned(registryId), int(kind), int(format), int(width), int(height), int(levels), int(layers),
                   why);
    kind = kKindUnset;
    levels = 0;
    uploadedImages = 0;
}

void KdTexture::resize(uint16_t newWidth, uint16_t newHeight) {
    if ((newWidth != width || newHeight != height) && uploadedImages != 0) {
        release();
        uploadedImages = 0;
    }
    width = newWidth;
    height = newHeight;
    derivePowerOfTwoFlags();
}

bool KdTexture::deviceHasCompressedCode(int code) const {
    const KdGraphicsDriver* driver = graphicsDriver();
    return driver && driver->supportsCompressedCode(code);
}

bool KdTexture::acceptsUpload(const void* data, int level, int face, int layer, uint32_t byteCount) const {
    const char* why = nullptr;
    const int w = std::max(width >> std::clamp(level, 0, 15), 1);
    const int h = std::max(height >> std::clamp(level, 0, 15), 1);
    const KdGraphicsDriver* driver = graphicsDriver();
    if (!driver) why = "no graphics driver";
    else if (kind == kKindUnset || levels == 0) why = "the texture is not set up";
    else if (!data) why = "no image";
    else if (level < 0 || level >= levels) why = "no such level";
    else if (kind == kKindCube && width != height) why = "the faces of a cube map are square";
    else if (kind == kKindCube ? face < 0 || face >= 6 : face != 0) why = "no such face";
    else if (kind == kKind2DArray ? layer >= std::max<int>(layers, 1) : layer != 0) why = "no such layer";
    else if (isCompressedUploadCode(format) && !isDepthOrStencilCode(format) &&
             !deviceHasCompressedCode(format)) {
        why = "the device has no such compressed format";
    } else if (isCompressedUploadCode(format)) {
        const int64_t expected = textureUploadByteCount(format, w, h);
        if (expected < 0 || int64_t(byteCount) != expected) why = "the byte count is not the level's";
    } else if (textureSourcePixelBytes(format) == 0) {
        why = "the format takes no uploads";
    } else if (byteCount != 0 && int64_t(byteCount) < textureUploadByteCount(format, w, h)) {
        why = "fewer bytes than the level has";
    }
    if (!why) why = backEndUploadRefusal(level, face, layer);
    if (!why) return true;
    KELD_LOG_ERROR("texture %u: upload of format %d level %d (%d x %d), face %d, layer %d, %u bytes refused: %s",
                   unsigned(registryId), int(format), level, w, h, face, layer, unsigned(byteCount), why);
    return false;
}

void KdTexture::upload(const void* data, int level, int face, int layer, uint32_t byteCount) {
    GraphicsLockGuard hold;
    if (layer < 0) layer = 0;
    // The white fallback has one level; the file's others are not counted.
    const bool fallback = replacedByWhiteFallback();
    if (fallback && level > 0) return;
    // The fallback's white image replaces the caller's bytes, whose count
    // is the compressed level's: only the level, face and layer are checked.
    if (!acceptsUpload(data, level, face, layer, fallback ? 0 : byteCount)) return;
    uploadImage(data, level, face, layer, byteCount);
    // A 2D array's level arrives layer by layer and counts once, with its
    // last layer: readiness counts levels times faces.
    if (kind == kKind2DArray && layer + 1 < std::max<int>(layers, 1)) return;
    if (uploadedImages < 255) ++uploadedImages;
}

void KdTexture::release() {
    GraphicsLockGuard hold;
    uploadedImages = 0;
    deleteObject();
}

void KdTexture::addFramebufferUser(KdFramebuffer* framebuffer) {
    if (framebuffer && std::find(users_.begin(), users_.end(), framebuffer) == users_.end()) {
        users_.push_back(framebuffer);
    }
}

void KdTexture::removeFramebufferUser(KdFramebuffer* framebuffer) {
    users_.erase(std::remove(users_.begin(), users_.end(), framebuffer), users_.end());
}

void KdTexture::allocateRenderTarget() {
    if (!(usageFlags & kUsageRenderTarget) || kind == kKindUnset) return;
    GraphicsLockGuard hold;
    if (uploadedImages < 255) ++uploadedImages;
    allocateStorage();
}

bool KdTexture::isReady() const { return levels != 0 && uploadedImages == levels * faceCount(); }

void KdTexture::applyCompareModeOnce() {
    if (compareModeApplied) return;
    compareModeApplied = 1;
    applyCompareMode();
}

void KdTexture::derivePowerOfTwoFlags() {
    widthNotPowerOfTwo = isPowerOfTwo(width) ? 0 : 1;
    heightNotPowerOfTwo = isPowerOfTwo(height) ? 0 : 1;
}

KdTexture* KdTexture::defaultTexture() {
    KdGraphicsDriver* driver = graphicsDriver();
    return driver ? driver->defaultTexture() : nullptr;
}

KdTexture* KdTexture::blankTexture() {
    KdGraphicsDriver* driver = graphicsDriver();
    return driver ? driver->blankTexture() : nullptr;
}

// --- TextureSet ----------------------------------------------------------

ObjectRegistry<TextureSet>& TextureSet::registry() {
    static auto* r = new ObjectRegistry<TextureSet>("TextureSet");
    return *r;
}

TextureSet::TextureSet() : registryId(registry().add(this)) {}

TextureSet::~TextureSet() { registry().remove(registryId, this); }

KdTexture* TextureSet::texture(int slot) const {
    if (slot < 0 || slot >= kSlots) return nullptr;
    return KdTexture::find(textureIds[slot]);
}

}  // namespace keld
