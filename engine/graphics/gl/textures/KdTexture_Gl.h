#pragma once
// The GL texture: every use of the renderer's texture on OpenGL ES 2 and 3.
// Sampled textures get their GL texture on the first upload (immutable
// storage on ES 3, except the luminance codes 3 and 5); render targets get a
// texture, or a render buffer when they are never sampled (4 samples when
// multisampled), from the first framebuffer that uses them; screen textures
// may take the platform's drawable. Sampler parameters are cached and set
// only on change. A depth-stencil texture on a device without packed
// depth-stencil is a depth texture with a stencil companion (code 63).
//
// Bad input stops here: a set-up GL cannot hold (a format without an entry
// for the running version, luminance as a 2D array) is refused; the base
// refuses the uploads no back end takes, and a 2D array's on ES 2.

#include <cstdint>

#include "engine/graphics/gl/objects/GlTexture.h"
#include "engine/graphics/gl/textures/GlFormatTables.h"

namespace keld {

class KdTexture_Gl : public GlTexture {
public:
    KdTexture_Gl() = default;
    // Destroys the stencil companion, then deleteObject.
    ~KdTexture_Gl() override;

    GLuint glName() const override { return name_; }

    // Keeps the base's user list (the base clears a dying texture out of its
    // framebuffers through it); allocates render-target storage when there
    // is no GL object yet, unless the platform owns the storage.
    void addFramebufferUser(KdFramebuffer* framebuffer) override;
    // The framebuffer forgets the GL object it had attached; a render buffer
    // left without users is released.
    void removeFramebufferUser(KdFramebuffer* framebuffer) override;
    // Colour codes become screen buffers; the platform may own the storage.
    // Storage made before is released, to be made again the screen's way.
    void useScreenStorage() override;
    void applyCompareMode() override;
    void applyWrap() override;
    void applyFilter() override;
    void setupFormat() override;
    void uploadImage(const void* data, int level, int face, int layer, uint32_t byteCount) override;
    void allocateStorage() override;
    void deleteObject() override;

    // The stencil companion made for this texture, or null.
    KdTexture_Gl* stencilCompanion() const;
    // The stencil companion registered at a texture registry index; null
    // beyond the registry.
    static KdTexture_Gl* stencilCompanionAt(uint32_t registryIndex);

    const GlFormat& glFormat() const { return entry_; }
    bool isRenderBuffer() const { return renderBuffer_; }
    bool hasScreenColor() const { return screenColor_; }
    bool hasExternalStorage() const { return external_; }
    bool hasStencilCompanion() const { return hasStencilCompanion_; }
    bool usesWhiteFallback() const { return fallback_; }
    // The GL target the texture binds to (2D, 2D array or cube map).
    GLenum target() const;

private:
    void createObject();
    void bindOnUnit0();
    void makeStencilCompanion();
    void destroyStencilCompanion();
    bool replacedByWhiteFallback() const override { return fallback_; }
    // 2D arrays need OpenGL ES 3.
    const char* backEndUploadRefusal(int level, int face, int layer) const override;

    bool screenColor_ = false;
    bool external_ = false;
    bool nameExisted_ = false;
    bool renderBuffer_ = false;
    bool hasStencilCompanion_ = false;
    uint8_t wrapS_ = 0;  // 0 not set, 1 clamp, 2 repeat
    uint8_t wrapT_ = 0;
    GLuint name_ = 0;
    GlFormat entry_;
    uint8_t filter_ = 0;   // 0 not set or other, 1 nearest, 2 linear, 3 trilinear
    uint8_t compare_ = 0;  // 0 not set, 1 off, 2 on
    bool anisotropy_ = false;
    bool fallback_ = false;
};

}  // namespace keld
