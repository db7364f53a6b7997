// The projectile rains of Firestorm, Ice Rain, Lightning Storm and Barrage:
// one projectile per launch, dropped from high above a point drawn around
// the effect point, the next launch scheduled while the count lasts.
#include <array>
#include <string>

#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/string/Strings.h"
#include "engine/scene/model/Model.h"
#include "engine/sound/SoundManager.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/projectiles/Game3DProjectile.h"
#include "game/abilities/SVAbility.h"
#include "game/services/IBattleServices.h"

namespace keld {

namespace {

constexpr float kRainDropHeight = 1000.0f;
constexpr int32_t kRainBarrage = 129;

// How one ability rains: the fall time's range, the sideways spread by
// "param2", the delay before the fall, the interval to the next launch and
// the projectile model (-1 keeps the ability's own).
struct RainRow {
    int32_t abilityId;
    bool spreads;
    bool falls;
    float delay;
    float nextLow, nextHigh;
    int32_t projectileModel;
};

constexpr std::array<RainRow, 4> kRainRows = {{
    {100, true, true, 0.0f, 0.4f, 0.6f, 6},
    {101, false, true, 0.0f, 0.4f, 0.6f, 8},
    {112, false, false, 0.1f, 0.8f, 1.0f, 17},
    {kRainBarrage, true, true, 0.0f, 0.2f, 0.3f, -1},
}};

const RainRow* rainRowOf(int32_t id) {
    for (const RainRow& row : kRainRows) {
        if (row.abilityId == id) return &row;
    }
    return nullptr;
}

// A linear tween of one coordinate of the projectile back to the value.
void rainTween(GameProjectile* projectile, float* value, float end, float seconds, float delay) {
    Animation* a = AnimationTemplated<FloatPositionTransform>::allocate();
    a->setAnimationTarget(projectile);
    a->setValueAddress(value);
    globalAnimator().addAnimation(a, 0, 1, seconds, end, delay);
}

std::string rainSound(int32_t id) {
    switch (id) {
        case 100:
            return "magic-fireball-shot.wav";
        case 101:
            return "ice-magic-spell" + intToString(localRandomInt(1, 2)) + ".wav";
        case 112:
            return "thunder4.wav";
        default:
            return "bow-release" + intToString(localRandomInt(1, 2)) + ".wav";
    }
}

}  // namespace

void SVAbility::startRain(Game3DModel* body) {
    setStat("counter", getStat("param1"));
    IBattleWorld* world = currentBattleWorld();
    const Vector3 aim = world ? world->getAimPoint(body) : Vector3{body->x, body->y, body->z};
    effectPoint = {aim.x, aim.y, aim.z};
    effectPointSet = true;
    onLaunch();
}

void SVAbility::onLaunch() {
    const RainRow* row = rainRowOf(abilityId());
    if (!row) return;
    // Lightning falls around the caster wherever it stands now.
    std::array<float, 3> p = effectPoint;
    if (row->abilityId == 112) {
        if (auto* body = dynamic_cast<Game3DModel*>(getOwnerModel())) p = {body->x, body->y, body->z};
    }
    const PointXZ ring = randomPointInRing(true, getStat("param2"), 0.0f);
    p[0] += ring.x;
    p[2] += ring.z;
    float fall = randomFloat(0.6f, 1.0f);
    if (row->abilityId == 101) fall *= randomFloat(1.25f, 1.6f);
    if (!row->falls) fall = 0.0f;
    const float spread = row->spreads ? getStat("param2") : 0.0f;
    const float dx = randomFloat(-spread, spread);
    const float dz = randomFloat(-spread, spread);

    IBattleWorld* world = currentBattleWorld();
    if (Model* ground = world ? world->groundModel() : nullptr) {
        const float start[3] = {p[0], p[1] + kRainDropHeight, p[2]};
        const float down[3] = {0.0f, -1.0f, 0.0f};
        float hit[3] = {0.0f, 0.0f, 0.0f};
        if (ground->raycast(start, down, hit, false, nullptr, -1, true) >= 0.0f) p[1] = hit[1];
    }

    if (row->projectileModel != -1) projectileRef = row->projectileModel;
    Object* made = battleServices().createProjectile(this);
    if (auto* projectile = dynamic_cast<GameProjectile*>(made)) {
        projectile->setPosition(p[0] + dx, p[1] + kRainDropHeight, p[2] + dz);
        projectile->flightMode = GameProjectile::kAnimated;
        projectile->collideWithGround = true;
        projectile->radius = row->abilityId == kRainBarrage ? projectile->radius * 2.0f : 0.0f;
        rainTween(projectile, &projectile->x, p[0], fall, row->delay);
        rainTween(projectile, &projectile->y, p[1], fall, row->delay);
        rainTween(projectile, &projectile->z, p[2], fall, row->delay);
        if (auto* dropped = dynamic_cast<Game3DProjectile*>(projectile)) {
            dropped->addToWorld();
        } else if (world) {
            world->addPauseProofEffect(projectile);
        }
    } else if (made) {
        // Nothing this rain can drop.
        made->destroy(true);
    }
    // The ability's own attack launches no projectile.
    if (row->abilityId != kRainBarrage) projectileRef = -1;

    setStat("counter", getStat("counter") - 1.0f);
    if (getStat("counter") > 0.0f) {
        delayCall(SpecificFunctor(this, &SVAbility::onLaunch), nullptr, randomFloat(row->nextLow, row->nextHigh));
    }
    SoundManager::playAt(rainSound(row->abilityId), p[0], p[1], p[2]);
}

}  // namespace keld
