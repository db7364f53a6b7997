#include "game/projectiles/Projectile.h"

#include <cmath>
#include <string>

#include "engine/core/math/Random.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/scene/model/Model.h"
#include "framework/fighters/FighterProjectile.h"
#include "framework/weapons/GameWeapon.h"
#include "game/combat/SVModel.h"
#include "game/effects/EffectAnimations.h"
#include "game/projectiles/ProjectileKinds.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {

constexpr int32_t kArrowsAbility127 = 127;
constexpr int32_t kGraybeardUnitA = 1008;
constexpr int32_t kGraybeardUnitB = 1009;
constexpr int32_t kEngineerUnit1021 = 1021;
constexpr float kPiercingBombRadius = 24.0f;

constexpr int32_t kTrailWhite = 0xFFFFFF;
constexpr int32_t kTrailDefault = -1;

int32_t trailRed(int32_t rgb) { return rgb < 0 ? -1 : (rgb >> 16) & 0xFF; }
int32_t trailGreen(int32_t rgb) { return rgb < 0 ? -1 : (rgb >> 8) & 0xFF; }
int32_t trailBlue(int32_t rgb) { return rgb < 0 ? -1 : rgb & 0xFF; }

// Piece by piece as the trail calls take it: particle type, size, spacing,
// extra value, colour 0xRRGGBB (-1 the type's default).
void kindParticleTrail(Projectile& p, int32_t type, float size, float spacing, float extra, int32_t rgb) {
    p.addParticleTrail(type, trailRed(rgb), trailGreen(rgb), trailBlue(rgb), size, spacing, extra);
}

// A drawn trail of the kind, its colour 0xRRGGBB (-1 the kind's default).
void kindDrawnTrail(Projectile& p, int32_t kind, int32_t rgb, float width) {
    p.addTrail(kind, trailRed(rgb), trailGreen(rgb), trailBlue(rgb), width);
}

}  // namespace

Projectile::Projectile(GameWeapon* firing) : Game3DProjectile(firing) {
    className_ = "Projectile";
    firingWeapon.reset(firing);
    // The game's kinds switch on what they need.
    radius = projectile_kinds::kDefaultRadius;
    followGround = false;
    collideWithGround = false;
    faceDirection = false;
    hasShadow = false;
    flatHitTest = false;
    sweepAgainstMesh = false;
    applyKind();
}

Projectile::~Projectile() { firingWeapon.reset(); }

int32_t Projectile::tint() const {
    if (!hasColour()) return -1;
    const auto byte = [](float v) { return int32_t(std::lround(std::fmin(std::fmax(v, 0.0f), 255.0f))); };
    return (byte(colour[0]) << 16) | (byte(colour[1]) << 8) | byte(colour[2]);
}

void Projectile::setColour(int32_t rgb) {
    if (rgb < 0) {
        colour[0] = colour[1] = colour[2] = -1.0f;
        return;
    }
    colour[0] = float(trailRed(rgb));
    colour[1] = float(trailGreen(rgb));
    colour[2] = float(trailBlue(rgb));
}

void Projectile::applyKind() {
    const ProjectileKind* row = projectileKind(typeId);
    if (!row) return;
    if (row->model) addChild(new Model(row->model));
    if (row->scale != 1.0f || row->scaleZ != 1.0f) setScale(row->scale, row->scale, row->scaleZ);
    if (row->hitRadius == projectile_kinds::kBombRadius) {
        radius = weapon && weapon->shootThrough != 0.0f ? kPiercingBombRadius : 0.0f;
    } else {
        radius = row->hitRadius;
    }
    flyBy = (row->flags & projectile_kinds::kFlyBy) != 0;
    collideWithGround = (row->flags & projectile_kinds::kLands) != 0;
    faceDirection = (row->flags & projectile_kinds::kFacesFlight) != 0;
    hasShadow = (row->flags & projectile_kinds::kShadow) != 0;
    sweepAgainstMesh = (row->flags & projectile_kinds::kSweptHit) != 0;
    followGround = (row->flags & projectile_kinds::kFollowsGround) != 0;
    flatHitTest = (row->flags & projectile_kinds::kFlatHit) != 0;
    setColour(row->colour);
    explosionEffect = row->explosion;
    explosionSize = row->explosionSize;

    // Low effects space the marked trails twice as far and draw the plain ones.
    const bool low = gameState().profileInt("effectsSetting") < 1;
    const float k = low ? 2.0f : 1.0f;
    const int32_t t = low ? 1 : 0;
    const float s = scaleX;
    applyKindTrails(k, t, s);
    if (typeId == 20) addSlashWave();
}

void Projectile::applyKindTrails(float k, int32_t t, float s) {
    const int32_t own = tint();
    switch (typeId) {
        case 0:
            kindParticleTrail(*this, 4, 4.0f, 2.0f, 1.0f, kTrailDefault);
            break;
        case 1:
        case 2:
        case 4:
        case 19:
            applyArrowRules(k, t, s);
            break;
        case 3:
        case 16:
            kindParticleTrail(*this, 11, 3.0f, 3.0f * k, 1.0f, own);
            kindDrawnTrail(*this, 0, own, 20.0f);
            break;
        case 5:
            kindParticleTrail(*this, t, 6.0f * s, 3.0f * s * k, s, kTrailDefault);
            break;
        case 6:
            kindParticleTrail(*this, 4, 7.2f, 3.6f * k, 1.92f, 0x444444);
            kindDrawnTrail(*this, 2, kTrailDefault, 24.0f);
            break;
        case 7:
            kindParticleTrail(*this, 11, 4.0f, 2.0f, 1.0f, own);
            break;
        case 8:
            kindParticleTrail(*this, 15, 4.0f, 2.0f * k, 1.0f, kTrailWhite);
            kindParticleTrail(*this, 9, 20.0f, 10.0f, 2.0f, kTrailWhite);
            break;
        case 9:
            kindParticleTrail(*this, 2, 8.0f, 4.0f, 2.0f, 0x35A11A);
            break;
        case 10:
            kindDrawnTrail(*this, 5, 0xAAAA44, 8.0f);
            break;
        case 11:
        case 13:
            kindParticleTrail(*this, 11, 8.0f, 4.0f, 1.0f, own);
            break;
        case 15:
        case 21:
            kindParticleTrail(*this, 2, 8.0f * s, 4.0f * s * k, s, typeId == 15 ? 0xCCCCCC : 0xBC957F);
            break;
        case 18: {
            const bool engineer = shooter && shooter->typeId == kEngineerUnit1021;
            if (engineer) {
                kindParticleTrail(*this, t, 12.0f, 4.0f * k, 2.0f, kTrailDefault);
            } else {
                kindParticleTrail(*this, 2, 12.0f, 4.0f * k, 2.0f, 0x2B2B2B);
            }
            break;
        }
        case 20:
            kindParticleTrail(*this, 9, 16.0f, 18.0f * k, 10.0f, kTrailWhite);
            kindParticleTrail(*this, 9, 16.0f, 18.0f * k, 10.0f, own);
            break;
        default:
            // 12 draws its flames in flight; 14 and 17 have none.
            break;
    }
}

void Projectile::applyArrowRules(float k, int32_t t, float s) {
    if (typeId == 2) hitSounds.push_back("ballista_hit.wav");
    auto* archer = dynamic_cast<SVModel*>(shooter);
    const bool plainArrow = typeId == 1 || typeId == 2;
    const bool elven = archer && (archer->abilityTable.count(kArrowsAbility127) > 0 ||
                                  archer->countStatModificationsFrom("elvenArrows") >= 1);
    if (!plainArrow || elven) {
        kindParticleTrail(*this, t, 5.0f * s, 2.5f * s * k, 0.0f, 0x8888FF);
    } else if (shooter && (shooter->countStatModificationsFrom("graybeard") >= 1 ||
                           shooter->typeId == kGraybeardUnitA || shooter->typeId == kGraybeardUnitB)) {
        kindParticleTrail(*this, t, 5.0f * s, 2.5f * s * k, 0.0f, kTrailDefault);
    } else if (typeId == 2 && gameState().profileInt("effectsSetting") > 0) {
        kindParticleTrail(*this, 4, 5.0f * s, 2.5f * s, 1.0f, kTrailDefault);
    }
    GameWeapon* fired = firingWeapon.get() ? firingWeapon.get() : weapon;
    if (fired && fired->hasStatModificationFrom("forestMagic")) {
        setColour(0x44FF44);
        explosionEffect = projectile_kinds::kEnergyExplosion;
        removeAllTrails();
        kindParticleTrail(*this, 17, 5.0f * s, 2.5f * s, 1.0f, tint());
    }
}

void Projectile::addSlashWave() {
    // One spin for the whole wave, from the local stream: a look.
    slashSpin = localRandomFloat(16.0f, 24.0f) * float(localRandomSign());
    for (int32_t i = 0; i < kSlashLayers; ++i) {
        const float f = 0.2f + 0.02f * float(i * i);
        auto* layer = new DisplayObject();
        layer->setPosition(0.0f, 0.0f, 48.0f - 8.0f * float(i));
        addChild(layer);
        for (int32_t half = 0; half < 2; ++half) {
            // The second of the pair turned a quarter about the vertical.
            DisplayObject* holder = layer;
            if (half == 1) {
                holder = new DisplayObject();
                holder->rotationY = 90.0f;
                layer->addChild(holder);
            }
            auto* sprite = new Sprite("special_slash", -1.0f, -1.0f);
            sprite->setColor(255, 255, 255, f);
            sprite->setIgnoreLighting(true);
            sprite->setPivotAlign(6, 6);
            sprite->setScale(2.0f * f, 3.0f * f, 2.0f * f);
            // Lying flat.
            sprite->rotationX = -90.0f;
            holder->addChild(sprite);
        }
        spinObject(layer, slashSpin);
        slashLayers.emplace_back(layer);
    }
}

void installProjectiles() {
    setFighterProjectileFactory([](GameWeapon* firing, Game3DModel* shooter, const Vector3& muzzle) {
        auto* p = new Projectile(firing);
        p->setPosition(muzzle.x, muzzle.y, muzzle.z);
        if (shooter && p->shooter != shooter) p->setSource(shooter);
        return &p->fighterView();
    });
}

}  // namespace keld
