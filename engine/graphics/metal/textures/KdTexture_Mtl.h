#pragma once
// The Metal texture: the engine's format codes as Metal pixel formats, the
// texture made from a 2D or cube descriptor (a 2D array for kind 1;
// memoryless when it is only ever a render target), images uploaded with
// replaceRegion (RGB, luminance and luminance-alpha expanded to RGBA on the
// way), and the 32-bit sampler key the driver makes sampler states from.
//
// A code Metal cannot hold becomes the white fallback, a 16 x 16 opaque
// white RGBA8 texture of one level (logged once per texture): PVRTC that is
// not a square power of two, and the codes without a Metal format (0, S3TC
// 18-21, ATC 51-53, above 63). ETC1 (54) uploads as ETC2 RGB8, which reads
// ETC1 data unchanged; BPTC (22) as BC7 RGBA.

#include <cstdint>

#include "engine/graphics/metal/api/MetalApi.h"
#include "engine/graphics/objects/KdTexture.h"

namespace keld {

// The Metal pixel format of a format code; kPixelFormatInvalid for none.
uint32_t metalPixelFormat(int code);
// Bytes per row of an upload of a level `width` wide: one row of pixels, or
// of blocks for the compressed codes (ETC and EAC: ceil(w / 4) x 8, x 16 for
// 59 and 60); 0 for PVRTC, which Metal wants so.
uint32_t metalBytesPerRow(int code, uint32_t width);
// The Metal slice of a cube face 0-5 (the engine's -Y, +Y, -X, +X, +Z, -Z).
uint32_t metalCubeSlice(int face);

class KdTexture_Mtl : public KdTexture {
public:
    KdTexture_Mtl() = default;
    // Marks its framebuffers for attaching again and releases the texture.
    ~KdTexture_Mtl() override;

    // Appends the user; a texture without storage gets it now.
    void addFramebufferUser(KdFramebuffer* framebuffer) override;
    // A render-target-only texture left without users is released.
    void removeFramebufferUser(KdFramebuffer* framebuffer) override;
    // Colour codes: the screen's drawable is the storage.
    void useScreenStorage() override;
    void applyCompareMode() override { updateSamplerKey(); }
    void applyWrap() override { updateSamplerKey(); }
    void applyFilter() override { updateSamplerKey(); }
    void setupFormat() override;
    void uploadImage(const void* data, int level, int face, int layer, uint32_t byteCount) override;
    void allocateStorage() override;
    void deleteObject() override;

    // Memoryless storage a pass would load or store is made again with
    // default storage; true the first time this texture needed it.
    bool makeStored();
    bool isMemoryless() const {
        return texture_ && texture_->descriptor().storageMode == mtl::kStorageModeMemoryless;
    }

    uint32_t samplerKey() const { return samplerKey_; }
    MtlTexture* texture() const { return texture_.get(); }
    bool usesWhiteFallback() const { return whiteFallback_; }
    // The code the Metal texture holds (9 for the expanded ones).
    int storedCode() const { return storedCode_; }

protected:
    bool replacedByWhiteFallback() const override { return whiteFallback_; }

private:
    void updateSamplerKey();
    void createTexture();
    void leaveFramebuffers();

    uint32_t samplerKey_ = 0;
    MtlRef<MtlTexture> texture_;
    int storedCode_ = 0;
    bool expandRgb_ = false;
    bool expandLuminanceAlpha_ = false;
    bool expandLuminance_ = false;
    bool whiteFallback_ = false;
    bool fallbackLogged_ = false;
    // Kept in memory since a pass loaded or stored it.
    bool stored_ = false;
};

}  // namespace keld
