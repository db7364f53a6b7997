// Hit feedback of the fighter: the point on its body that the effects of
// one update share, blood, the spark toward the viewer and the floating
// numbers. Only the point touches the synchronised stream, and it is picked
// at the same moments whether or not this device draws any effects.

#include <climits>
#include <cmath>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/string/Strings.h"
#include "engine/display/text/TextField.h"
#include "engine/particles/SingleParticleEffects.h"
#include "engine/scene/Camera.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/FighterEffects.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/weapons/GameWeapon.h"

namespace keld {

namespace {

bool noPointYet(const float p[3]) { return p[0] == 0.0f && p[1] == 0.0f && p[2] == 0.0f; }

// Seconds times the frame rate as a frame count; NaN and negatives are 0.
int32_t framesOf(float seconds) {
    const float frames = seconds * frameRate();
    if (!(frames > 0.0f)) return 0;
    return frames >= 10000.0f ? 10000 : int32_t(frames);
}

}  // namespace

void Game3DModel::pickHitEffectPoint() {
    const Vector3 c = getCenterPosition();
    hitEffectPoint[0] = c.x;
    hitEffectPoint[1] = c.y;
    hitEffectPoint[2] = c.z;
    // Binding order: x, y, z.
    hitEffectPoint[0] += randomFloat(-radius / 4.0f, radius / 4.0f);
    hitEffectPoint[1] += randomFloat(-centerOffset[1] / 4.0f, centerOffset[1] / 4.0f);
    hitEffectPoint[2] += randomFloat(-radius / 4.0f, radius / 4.0f);
}

void Game3DModel::bleed(int32_t) {
    if (bleedCooldownFrames > 0 || bleedAmount == 0.0f) return;
    // Picked with or without a blood system: the synchronised draws must not
    // hang on whether this device shows blood.
    if (noPointYet(hitEffectPoint)) pickHitEffectPoint();
    if (Effect* blood = sharedBloodEffects) {
        fighterEffects().emitBlood(blood, int32_t(bleedParticleCount), hitEffectPoint[0], hitEffectPoint[1],
                                   hitEffectPoint[2], bleedSize, bleedColor[0], bleedColor[1], bleedColor[2],
                                   bleedAmount, -1.0f);
    }
    bleedCooldownFrames = framesOf(bleedInterval);
}

Vector3 Game3DModel::hitPointTowardViewer() const {
    float d[3] = {0.0f, 0.0f, 0.0f};
    IBattleWorld* world = currentBattleWorld();
    if (Camera* camera = world ? world->camera() : nullptr) {
        const Vector3 c = camera->getPosition();
        d[0] = c.x - hitEffectPoint[0];
        d[1] = c.y - hitEffectPoint[1];
        d[2] = c.z - hitEffectPoint[2];
    }
    float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length == 0.0f) length = 1.0f;
    return Vector3{hitEffectPoint[0] + d[0] / length * radius, hitEffectPoint[1] + d[1] / length * radius,
                   hitEffectPoint[2] + d[2] / length * radius};
}

void Game3DModel::showHitSpark(GameWeapon* weapon) {
    if (isReleased()) return;
    if (weapon && weapon->useKind == GameWeapon::kAuraWeapon) return;
    if (noPointYet(hitEffectPoint)) pickHitEffectPoint();
    SingleParticleEffects* fx = sharedSparkEffects;
    if (!fx) return;

    const Vector3 p = hitPointTowardViewer();
    const float px = p.x;
    const float py = p.y;
    const float pz = p.z;

    const int32_t style = weapon ? weapon->hitSparkStyle : -1;
    if (style == 1) {
        fx->spawnBurst(25, 1, 255, 255, 255, 120.0f, px, py, pz, 8.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    } else if (style == 0) {
        fx->spawnBurst(25, 3, 255, 255, 255, 180.0f, px, py, pz, 8.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    } else {
        // A glow's hold time is its first user value.
        if (Particle* glow = fx->spawnParticle(20, 255, 255, 204, 24.0f, px, py, pz, 0.0f, 0.0f, 0.0f)) {
            glow->alpha = 0.75f;
            glow->userData[0] = 0.0f;
        }
        if (Particle* glow = fx->spawnParticle(21, 255, 255, 255, 14.4f, px, py, pz, 0.0f, 0.0f, 0.0f)) {
            glow->userData[0] = 0.0f;
        }
        fx->spawnBurst(14, 32, 255, 255, 255, 0.6f, px, py, pz, 6.0f, 0.0f, 0.0f, 0.0f, 1.0f);
        fx->spawnExplosion(11, 8, 255, 255, 255, 6.0f, px, py, pz, -3.0f, -3.0f, -3.0f, 0.0f, 3.0f, 3.0f, 3.0f, 3.0f,
                           1.0f);
    }
}

TextField* Game3DModel::showDamageNumber(const std::string& style, float amount, float delay) {
    // |NaN| or |inf| has no whole number to show.
    if (amount == 0.0f || !std::isfinite(amount)) return nullptr;
    const float magnitude = std::fabs(amount);
    int32_t n = magnitude >= float(INT_MAX) ? INT_MAX : int32_t(magnitude);
    if (n == 0) n = 1;
    TextField* t = spawnFloatingText(intToString(n), style.empty() ? floatingTextStyle : style, delay);
    if (!t) return nullptr;
    t->setColorHex(int32_t(amount < 0.0f ? damageNumberColor : healNumberColor), -1.0f);
    return t;
}

TextField* Game3DModel::spawnFloatingText(const std::string& text, const std::string& style, float delay) {
    if (!parent) return nullptr;
    const std::string& styleName = style.empty() ? floatingTextStyle : style;
    auto* t = new TextField(styleName, 10, 8, 9);
    if (styleName.empty()) {
        // A text field's glyph colour is its tint: black text on a white
        // tint is a black tint.
        t->setAlign(6, -1);
        t->setFont("Arial.ttf", 12, 8, 9);
        t->setColorHex(0x000000, 1.0f);
    }
    t->width = 2.0f;
    t->setText(text);
    t->setBillboardMode(2);
    t->setPivotAlign(6, 6, -1);
    t->setIgnoreLighting(true);
    t->setOnTop(true);
    t->setScale(0.5f, 0.5f, 0.5f);
    parent->addChild(t);

    const Vector3 c = getCenterPosition();
    const float jx = localRandomFloat(-6.0f, 6.0f);
    const float jy = localRandomFloat(-6.0f, 6.0f);
    const float jz = localRandomFloat(-6.0f, 6.0f);
    t->setPosition(c.x + damageNumberOffset[0] + jx, c.y + damageNumberOffset[1] + jy,
                   c.z + damageNumberOffset[2] + jz);

    if (delay > 0.0f) {
        t->alpha = 0.0f;
        animateAlpha(t, 0, 1, frameStep(), 1.0f, delay);
    }
    animateProperty(t, &t->y, t->y + centerOffset[1] * localRandomFloat(0.6f, 0.8f), 1.0f, 2, delay,
                    AnimatedProperty::Position);
    if (Animation* fade = animateAlpha(t, 4, 0, 0.5f, 0.0f, delay + 0.5f)) fade->setRemoveTargetWhenDone(true);
    return t;
}

}  // namespace keld
