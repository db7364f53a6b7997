// Reading a texture's pixels back on GL: level 0 through a scratch
// framebuffer, as RGBA8 with the picture's top row first (as image files
// store it; GL gives the bottom row first).

#include <algorithm>
#include <vector>

#include "engine/core/os/Log.h"
#include "engine/graphics/gl/driver/GraphicsDriver_Gl.h"
#include "engine/graphics/gl/framebuffers/KdFramebuffer_Gl.h"
#include "engine/graphics/gl/textures/KdTexture_Gl.h"

namespace keld {

namespace {

// Colour codes a framebuffer can hold and glReadPixels gives as RGBA8
// (integer and float formats need other read types).
bool readableAsRgba8(int code) {
    switch (code) {
        case 1: case 2: case 3: case 5: case 6: case 7: case 8: case 9: case 11: return true;
        default: return false;
    }
}

void flipRows(std::vector<uint8_t>& pixels, size_t rowBytes, size_t rows) {
    for (size_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(pixels.begin() + std::ptrdiff_t(top * rowBytes),
                         pixels.begin() + std::ptrdiff_t((top + 1) * rowBytes),
                         pixels.begin() + std::ptrdiff_t(bottom * rowBytes));
    }
}

}  // namespace

std::vector<uint8_t> GraphicsDriver_Gl::readTexturePixels(KdTexture* texture) {
    if (!texture || texture->width == 0 || texture->height == 0) return {};
    const size_t width = texture->width;
    const size_t height = texture->height;
    const auto* glTexture = dynamic_cast<const GlTexture*>(texture);
    // A texture that never had a format or storage reads as nothing drawn.
    if (texture->format == 0 || !glTexture || glTexture->glName() == 0) {
        return std::vector<uint8_t>(width * height * 4, 0);
    }
    if (!readableAsRgba8(texture->format) || texture->kind != KdTexture::kKind2D || texture->multisample) return {};
    const auto* own = dynamic_cast<const KdTexture_Gl*>(texture);
    const bool renderBuffer = own && own->isRenderBuffer();
    GlFunctions& g = gl();
    GLuint scratch = 0;
    g.glGenFramebuffers(1, &scratch);
    bindFramebuffer(scratch);
    if (renderBuffer) {
        g.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, glTexture->glName());
    } else {
        g.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, glTexture->glName(), 0);
    }
    std::vector<uint8_t> pixels;
    const GLenum status = g.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        pixels.resize(width * height * 4);
        g.glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        flipRows(pixels, width * 4, height);
    } else {
        KELD_LOG_ERROR("texture %u of format %d cannot be read back (framebuffer status 0x%04X)",
                       unsigned(texture->registryId), int(texture->format), unsigned(status));
    }
    const auto* bound = dynamic_cast<const KdFramebuffer_Gl*>(KdFramebuffer::current());
    bindFramebuffer(bound ? bound->glName() : 0);
    g.glDeleteFramebuffers(1, &scratch);
    return pixels;
}

}  // namespace keld
