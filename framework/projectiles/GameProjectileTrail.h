#pragma once
// One trail of a projectile, or its beam: what to draw and in which colours.
// The drawing itself is the projectile's.

#include <cstdint>
#include <string>

namespace keld {

class GameProjectileTrail {
public:
    virtual ~GameProjectileTrail() = default;

    // 0-7 drawn kinds, -1 a particle trail of particleType; a beam's 100 or 101.
    int32_t kind = -1;
    // Kind -1: the particle type (-1 none). Kind 6: -1 until its first flash.
    int32_t particleType = -1;
    // 0-255.
    float color[3] = {0.0f, 0.0f, 0.0f};
    // -1 in the first component: none.
    float secondaryColor[3] = {-1.0f, -1.0f, -1.0f};
    float width = 0.0f;
    // Kind 5: length between ribbon points; kind 7: the line's size factor.
    float spacing = 0.0f;
    float extra = 0.0f;
    // Kinds 3, 4, 5; empty = the default.
    std::string texture;

    bool hasSecondaryColor() const { return secondaryColor[0] != -1.0f; }
};

}  // namespace keld
