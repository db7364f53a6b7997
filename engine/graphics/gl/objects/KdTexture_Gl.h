#pragma once
// The GL texture. So far it keeps only the base's state and has no GL
// storage (glName() is 0, so the driver binds it like no texture); uploads
// and sampler state come with the GL texture code.

#include "engine/graphics/gl/objects/GlTexture.h"

namespace keld {

class KdTexture_Gl : public GlTexture {
public:
    GLuint glName() const override { return name_; }

    void useScreenStorage() override {}
    void applyCompareMode() override {}
    void applyWrap() override {}
    void applyFilter() override {}
    void setupFormat() override {}
    void uploadImage(const void*, int, int, int, uint32_t) override {}
    void allocateStorage() override {}
    void deleteObject() override {}

private:
    GLuint name_ = 0;
};

}  // namespace keld
