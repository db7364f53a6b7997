#pragma once
// A texture the GL driver binds without any storage behind it: the test sets
// its kind, its readiness and the GL texture name it stands for.

#include "engine/graphics/gl/objects/KdTexture_Gl.h"

namespace keld::test {

struct GlTestTexture : KdTexture_Gl {
    GlTestTexture(uint8_t textureKind, GLuint glTextureName, bool ready) : name(glTextureName) {
        kind = textureKind;
        levels = 1;
        uploadedImages = ready ? uint8_t(faceCount()) : 0;
    }
    GLuint glName() const override { return name; }

    GLuint name;
};

}  // namespace keld::test
