#pragma once
// A texture the GL driver binds without any storage code behind it: the
// test sets its kind, its readiness and the GL texture name it stands for.

#include "engine/graphics/gl/objects/GlTexture.h"

namespace keld::test {

struct GlTestTexture : GlTexture {
    GlTestTexture(uint8_t textureKind, GLuint glTextureName, bool ready) : name(glTextureName) {
        kind = textureKind;
        levels = 1;
        uploadedImages = ready ? uint8_t(faceCount()) : 0;
    }
    GLuint glName() const override { return name; }
    void useScreenStorage() override {}
    void applyCompareMode() override {}
    void applyWrap() override {}
    void applyFilter() override {}
    void setupFormat() override {}
    void uploadImage(const void*, int, int, int, uint32_t) override {}
    void allocateStorage() override {}
    void deleteObject() override {}

    GLuint name;
};

}  // namespace keld::test
