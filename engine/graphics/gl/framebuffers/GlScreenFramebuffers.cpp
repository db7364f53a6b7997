// The GL driver's screen framebuffers: the base makes them with their render
// targets; the platform then says whether it owns their storage, and their
// textures take the screen's storage.

#include "engine/app/OSPlugin.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/gl/driver/GraphicsDriver_Gl.h"
#include "engine/graphics/objects/KdTexture.h"

namespace keld {

void GraphicsDriver_Gl::createScreenFramebuffers(int count, uint8_t colorFormat, uint8_t depthFormat) {
    KdGraphicsDriver::createScreenFramebuffers(count, colorFormat, depthFormat);
    GraphicsLockGuard hold;
    OSPlugin* platform = OSPlugin::current();
    for (int i = 0; i < screenFramebufferCount(); ++i) {
        KdFramebuffer* framebuffer = screenFramebuffer(i);
        KdTexture* color = framebuffer->colorAttachment(0);
        const bool platformOwned = platform && color && platform->ownsTextureStorage(color);
        framebuffer->platformDrawable = platformOwned ? 1 : 0;
        if (platformOwned) framebuffer->needsCreate = 0;
        if (color) color->useScreenStorage();
        if (KdTexture* depth = framebuffer->depthAttachment()) depth->useScreenStorage();
    }
}

}  // namespace keld
