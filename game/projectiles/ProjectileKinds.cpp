#include "game/projectiles/ProjectileKinds.h"

#include <array>
#include <cstddef>

namespace keld {

namespace projectile_kinds {
namespace {

constexpr const char* kArrowModel = "projectile_arrow.rkm2";
constexpr const char* kBombModel = "projectile_bomb.rkm2";
constexpr uint8_t kArrowFlags = kFlyBy | kLands | kFacesFlight | kShadow | kSweptHit;
constexpr uint8_t kBoltFlags = kFacesFlight | kShadow | kSweptHit;
constexpr uint8_t kBallFlags = kFacesFlight | kShadow;
constexpr uint8_t kBombFlags = kLands | kShadow;
constexpr uint8_t kGroundFlags = kFollowsGround | kFlatHit | kFacesFlight;

// Kinds 0 to 21 in order.
constexpr std::array<ProjectileKind, 22> kKinds = {{
    {0, nullptr, 1.0f, 1.0f, 18.0f, kLands, -1, kExplosionAtImpact, 0.0f},
    {1, kArrowModel, 1.0f, 1.0f, 12.0f, kArrowFlags, -1, kExplosionAtImpact, 0.0f},
    {2, kArrowModel, 1.5f, 2.0f, 12.0f, kArrowFlags, -1, kExplosionAtImpact, 0.0f},
    {3, nullptr, 1.0f, 1.0f, 24.0f, kBoltFlags, 0xAAAAFF, kEnergyExplosion, 0.0f},
    {4, kArrowModel, 1.0f, 1.0f, 12.0f, kArrowFlags, -1, kExplosionAtImpact, 0.0f},
    {5, kBombModel, 1.0f, 1.0f, kBombRadius, kBombFlags, -1, kExplosionAtImpact, 0.0f},
    {6, nullptr, 1.0f, 1.0f, 24.0f, kBallFlags, -1, kExplosionAtImpact, 0.5f},
    {7, kBombModel, 1.0f, 1.0f, 0.0f, kBombFlags, 0xAAAAFF, kEnergyExplosion, 0.0f},
    {8, nullptr, 1.0f, 1.0f, 24.0f, kBallFlags, -1, kSnowExplosion, 0.5f},
    {9, nullptr, 1.0f, 1.0f, 24.0f, kBallFlags, -1, kPoisonExplosion, 0.5f},
    {10, nullptr, 1.0f, 1.0f, 24.0f, kGroundFlags, -1, kExplosionAtImpact, 0.0f},
    {11, nullptr, 1.0f, 1.0f, 24.0f, 0, 0xFFFFFF, kNoExplosion, 0.0f},
    {12, nullptr, 1.0f, 1.0f, 24.0f, kGroundFlags, -1, kExplosionAtImpact, 0.0f},
    {13, nullptr, 1.0f, 1.0f, 24.0f, 0, 0xC47FC4, kNoExplosion, 0.0f},
    {14, nullptr, 1.0f, 1.0f, 24.0f, 0, 0xA5B4D3, kNoExplosion, 0.0f},
    {15, kBombModel, 2.0f, 2.0f, kBombRadius, kBombFlags, -1, kDirtExplosion, 0.0f},
    {16, nullptr, 1.0f, 1.0f, 24.0f, kBoltFlags, 0x66FF66, kEnergyExplosion, 0.0f},
    {17, nullptr, 1.0f, 1.0f, 24.0f, 0, 0xE9E9B3, kNoExplosion, 0.0f},
    {18, kBombModel, 0.75f, 0.75f, 24.0f, kFlyBy | kSweptHit, -1, kExplosionAtImpact, 0.0f},
    {19, kArrowModel, 1.5f, 2.0f, 12.0f, kArrowFlags, -1, kExplosionAtImpact, 0.0f},
    // The slash wave: its sprites instead of a model.
    {20, nullptr, 1.0f, 1.0f, 44.0f, kFollowsGround | kFacesFlight | kShadow, 0xAACBF4, kExplosionAtImpact, 0.0f},
    {21, kBombModel, 2.0f, 2.0f, kBombRadius, kBombFlags, -1, kDirtExplosion, 0.0f},
}};

}  // namespace
}  // namespace projectile_kinds

const ProjectileKind* projectileKind(int32_t kind) {
    const auto& rows = projectile_kinds::kKinds;
    if (kind < 0 || kind >= int32_t(rows.size())) return nullptr;
    return &rows[size_t(kind)];
}

}  // namespace keld
