#pragma once
// What the GL driver reads of a texture when it binds one: the base's kind
// and readiness, and the GL texture object. Every texture the GL factory
// makes implements it.

#include "engine/graphics/gl/GlFunctions.h"
#include "engine/graphics/objects/KdTexture.h"

namespace keld {

class GlTexture : public KdTexture {
public:
    // The GL texture object; 0 while the texture has no storage.
    virtual GLuint glName() const = 0;
};

}  // namespace keld
