#pragma once
// The API-neutral texture: size, format, levels, sampler modes, readiness and
// the framebuffers that use it as an attachment. Back ends derive from it and
// keep the storage, which they create on first use. Material states and
// texture sets name textures by their 16-bit registry id; id 0 is the default
// texture the driver makes first.

#include <cstdint>
#include <vector>

#include "engine/graphics/objects/ObjectRegistry.h"

namespace keld {

class KdFramebuffer;

class KdTexture {
public:
    // Kinds.
    static constexpr uint8_t kKindUnset = 255;
    static constexpr uint8_t kKind2D = 0;
    static constexpr uint8_t kKind2DArray = 1;
    static constexpr uint8_t kKindCube = 2;
    // Usage flags.
    static constexpr uint32_t kUsageSampled = 1;
    static constexpr uint32_t kUsageRenderTarget = 2;
    // Wrap and filter modes.
    static constexpr uint8_t kWrapClamp = 1;
    static constexpr uint8_t kWrapRepeat = 2;
    static constexpr uint8_t kFilterNearest = 1;
    static constexpr uint8_t kFilterLinear = 2;
    static constexpr uint8_t kFilterTrilinear = 3;
    static constexpr uint8_t kFilterAnisotropic = 4;
    // The formats the render targets use.
    static constexpr uint8_t kFormatR8 = 1;
    static constexpr uint8_t kFormatRgb8 = 8;
    static constexpr uint8_t kFormatRgba8 = 9;
    static constexpr uint8_t kFormatRgba8Uint = 10;
    static constexpr uint8_t kFormatDepthStencil = 61;
    static constexpr uint8_t kFormatDepth = 62;

    KdTexture();
    // Leaves every framebuffer that still uses it, then frees its id.
    virtual ~KdTexture();
    KdTexture(const KdTexture&) = delete;
    KdTexture& operator=(const KdTexture&) = delete;

    // --- Base behaviour -------------------------------------------------
    // Stored unless locked or unchanged, then applyWrap / applyFilter.
    virtual void setWrapMode(uint8_t mode);
    virtual void setFilterMode(uint8_t mode);
    // Set or clear the multisample flag; a change drops existing storage.
    virtual void enableMultisample();
    virtual void disableMultisample();
    // Describes the storage: when anything differs, existing storage is
    // released, the values stored, both locks cleared; cube maps and render
    // targets get linear filtering locked, render targets also clamping
    // locked; then setupFormat. A cube map whose faces are not square is
    // refused (refuseSetup) before setupFormat.
    virtual void setup(uint32_t usageFlags, uint8_t kind, uint8_t format, uint16_t width, uint16_t height,
                       uint8_t levels, uint16_t layers);
    // A new size: drops uploaded storage when it changed.
    virtual void resize(uint16_t width, uint16_t height);
    // Under the graphics lock: checks the upload, then uploadImage and
    // counts it. A negative layer counts as 0; `byteCount` is 0 for an
    // uncompressed image of the level's size. Refused (logged, nothing
    // uploaded, not counted): no driver, a texture not set up, no image, a
    // level, face or layer the texture does not have, a compressed format
    // the device lacks or whose byte count is not the level's, fewer bytes
    // than the level has, a format that takes no uploads, and what the back
    // end refuses besides. Levels above 0 of a texture replaced by the white
    // fallback are ignored and not counted; a 2D array's level counts once,
    // with its last layer.
    virtual void upload(const void* data, int level, int face, int layer, uint32_t byteCount);
    // Under the graphics lock: drops the storage and the upload count.
    virtual void release();
    virtual void addFramebufferUser(KdFramebuffer* framebuffer);
    virtual void removeFramebufferUser(KdFramebuffer* framebuffer);
    // Render targets only: counts one image and allocates the storage under
    // the graphics lock. Nothing for a texture without a kind.
    virtual void allocateRenderTarget();

    // --- Back end -------------------------------------------------------
    // Takes the view's drawable as storage (screen framebuffers).
    virtual void useScreenStorage() = 0;
    virtual void applyCompareMode() = 0;
    virtual void applyWrap() = 0;
    virtual void applyFilter() = 0;
    virtual void setupFormat() = 0;
    virtual void uploadImage(const void* data, int level, int face, int layer, uint32_t compressedSize) = 0;
    virtual void allocateStorage() = 0;
    virtual void deleteObject() = 0;

    // Levels are set and every level of every face uploaded (6 faces for a
    // cube map).
    bool isReady() const;
    int faceCount() const { return kind == kKindCube ? 6 : 1; }
    // The first call applies the compare mode; later calls do nothing.
    void applyCompareModeOnce();
    const std::vector<KdFramebuffer*>& framebufferUsers() const { return users_; }

    static ObjectRegistry<KdTexture>& registry();
    // The registry entry of a texture id; null when free.
    static KdTexture* find(uint32_t id) { return registry().find(id); }
    // The driver's default texture (id 0) and its blank 32 x 32 texture,
    // made on first request; null without a driver.
    static KdTexture* defaultTexture();
    static KdTexture* blankTexture();

    const uint16_t registryId;
    uint16_t layers = 0;
    uint8_t levels = 0;  // 0 = no storage yet
    uint8_t format = 0;
    uint8_t widthNotPowerOfTwo = 0;
    uint8_t heightNotPowerOfTwo = 0;
    uint8_t discreteAlpha = 0;
    uint8_t isDefault = 0;
    uint8_t wrapLocked = 0;
    uint8_t filterLocked = 0;
    uint8_t compareModeApplied = 0;
    uint8_t multisample = 0;
    uint8_t screenStorage = 0;
    uint8_t uploadedImages = 0;
    uint8_t kind = kKindUnset;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t usageFlags = 0;
    uint8_t wrapMode = kWrapRepeat;
    uint8_t filterMode = kFilterLinear;

protected:
    // Back end: the texture became the white fallback (one level, code 9).
    virtual bool replacedByWhiteFallback() const { return false; }
    // Back end: whether the device samples a compressed code (14-60); the
    // driver's answers in the base.
    virtual bool deviceHasCompressedCode(int code) const;
    // Back end: why it refuses an upload the common checks let through, or
    // null.
    virtual const char* backEndUploadRefusal(int level, int face, int layer) const { return nullptr; }
    bool acceptsUpload(const void* data, int level, int face, int layer, uint32_t byteCount) const;

    // A description no device can hold: logged, and the texture left without
    // a kind or levels, so that nothing is uploaded or allocated for it and
    // it never becomes ready. The size, format and usage stay as asked.
    void refuseSetup(const char* why);

private:
    void derivePowerOfTwoFlags();

    std::vector<KdFramebuffer*> users_;
};

// The texture of an id (the registry entry); null when free.
inline KdTexture* textureForId(uint32_t id) { return KdTexture::find(id); }

}  // namespace keld
