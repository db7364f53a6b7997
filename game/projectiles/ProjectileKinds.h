#pragma once
// The projectile kinds 0 to 21: what a kind looks like and how it flies
// (model and scale, hit radius, flight flags, colour, explosion). The
// trails, which depend on the effects setting and the shooter, are the
// projectile's own (Projectile::applyKindTrails). A kind without a row
// keeps the defaults.

#include <cstdint>

namespace keld {

namespace projectile_kinds {
// Flight flags.
constexpr uint8_t kFlyBy = 1;
constexpr uint8_t kLands = 2;
constexpr uint8_t kFacesFlight = 4;
constexpr uint8_t kShadow = 8;
constexpr uint8_t kSweptHit = 16;
constexpr uint8_t kFollowsGround = 32;
constexpr uint8_t kFlatHit = 64;
// Hit radius of the bombs: 24 for a weapon that shoots through, else 0.
constexpr float kBombRadius = -1.0f;
constexpr float kDefaultRadius = 12.0f;
// Explosion kinds.
constexpr int32_t kNoExplosion = -2;
constexpr int32_t kExplosionAtImpact = -1;
constexpr int32_t kFireExplosion = 1000;
constexpr int32_t kEnergyExplosion = 1001;
constexpr int32_t kSnowExplosion = 1002;
constexpr int32_t kPoisonExplosion = 1003;
constexpr int32_t kDirtExplosion = 1004;
}  // namespace projectile_kinds

struct ProjectileKind {
    int32_t kind;
    // Null: no model.
    const char* model;
    float scale;
    float scaleZ;
    float hitRadius;
    uint8_t flags;
    // 0xRRGGBB, -1 none.
    int32_t colour;
    int32_t explosion;
    float explosionSize;
};

// The row of the kind; null for a kind outside 0-21.
const ProjectileKind* projectileKind(int32_t kind);

}  // namespace keld
