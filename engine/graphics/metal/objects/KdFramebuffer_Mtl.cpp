#include "engine/graphics/metal/objects/KdFramebuffer_Mtl.h"

#include "engine/graphics/objects/KdTexture.h"

namespace keld {

void KdFramebuffer_Mtl::attachTextures() {
    if (!needsCreate || (colorAttachmentCount == 0 && !depthAttachment())) return;
    for (int i = 0; i < kColorAttachments; ++i) {
        if (KdTexture* texture = colorAttachment(i)) texture->addFramebufferUser(this);
    }
    if (KdTexture* depth = depthAttachment()) depth->addFramebufferUser(this);
    needsCreate = 0;
}

void KdFramebuffer_Mtl::detachTextures() {
    for (int i = 0; i < kColorAttachments; ++i) {
        if (KdTexture* texture = colorAttachment(i)) texture->removeFramebufferUser(this);
    }
    needsCreate = 1;
}

}  // namespace keld
