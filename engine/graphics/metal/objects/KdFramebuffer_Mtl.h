#pragma once
// The Metal framebuffer. Its attachments join their textures' user lists
// (which gives render targets their storage) when they changed; its passes
// and the encoder they own come with the command side.

#include "engine/graphics/objects/KdFramebuffer.h"

namespace keld {

class KdFramebuffer_Mtl : public KdFramebuffer {
public:
    explicit KdFramebuffer_Mtl(int32_t kind) : KdFramebuffer(kind) {}

    // With at least one attachment and the attachments changed: each colour
    // attachment, then the depth attachment, gains this user.
    void attachTextures() override;
    // Each colour attachment loses this user; the attachments count as
    // changed.
    void detachTextures() override;
    void beginPass(bool keepDepth) override {}
};

}  // namespace keld
