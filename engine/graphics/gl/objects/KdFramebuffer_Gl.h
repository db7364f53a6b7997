#pragma once
// The GL framebuffer. So far it keeps only the base's state: attaching,
// passes and the end-of-pass work come with the GL framebuffer code.

#include "engine/graphics/objects/KdFramebuffer.h"

namespace keld {

class KdFramebuffer_Gl : public KdFramebuffer {
public:
    explicit KdFramebuffer_Gl(int32_t kind) : KdFramebuffer(kind) {}

    void attachTextures() override {}
    void detachTextures() override {}
    void beginPass(bool keepDepth) override {}
};

}  // namespace keld
