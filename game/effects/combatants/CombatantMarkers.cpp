#include "game/effects/combatants/CombatantMarkers.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Easing.h"
#include "engine/core/math/Random.h"
#include "engine/display/Layer3D.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/scene/model/Model.h"
#include "framework/behaviour/Behavior.h"
#include "framework/fighters/Game3DModel.h"
#include "game/effects/EffectAnimations.h"
#include "game/effects/auras/AuraEffect.h"
#include "game/effects/spawn/SpawnEffects.h"

namespace keld {

namespace {

constexpr float kMarkerFade = 0.25f;
constexpr float kOverlayAlpha = 0.35f;
constexpr float kOverlaySide = 999999.0f;
constexpr int32_t kOverlayColour = 0xA8B2C4;
// Stencil-mask options: the combatant cuts its shape out of the overlay.
constexpr uint32_t kMaskOptions = 0x10000;
constexpr uint32_t kMaskModes = 1;

struct MarkerLook {
    const char* texture;
    const char* prefix;
    int32_t colour;
    float widest;
    float perRadius;
    bool spins;
};
constexpr MarkerLook kTargetLook{"reticle", "markTarget", 0xFFFF00, 60.0f, 2.0f, true};
constexpr MarkerLook kDisarmLook{"disarm", "disarm", 0xFFFFFF, 50.0f, 1.5f, false};

bool markable(Game3DModel* combatant) { return combatant && !combatant->dead && effectsLayer3D(); }

// The markers made here and still named, held weakly in the order made: a
// removal looks through these, not through every child of the effects layer
// (each combatant's clean-up removes its markers, marked or not).
std::vector<TypedReference<DisplayObject>>& namedMarkers() {
    static auto* markers = new std::vector<TypedReference<DisplayObject>>();
    return *markers;
}

void dropGoneMarkers() {
    std::erase_if(namedMarkers(), [](const TypedReference<DisplayObject>& m) { return !m.get(); });
}

void spinMarker(DisplayObject* object, float degreesPerTick) {
    auto* a = AnimationTemplated<FloatRotationTransform>::allocate();
    a->setAnimationTarget(object);
    a->setValueAddress(&object->rotationZ);
    a->setContinuous(degreesPerTick);
    globalAnimator().addAnimation(a, kEaseLinear, 1, 1.0f, 0.0f, 0.0f);
}

void followCentre(DisplayObject* object, Game3DModel* combatant) {
    Behavior::follow(object, combatant, combatant->centerOffset[0], combatant->centerOffset[1],
                     combatant->centerOffset[2], 0.0f, 0.0f, 0.0f);
}

// Fades in to the object's alpha now, and out after the duration, the
// fade-out named by the combatant and removing it.
void fadeInAndOut(DisplayObject* object, Game3DModel* combatant, float duration) {
    const float shown = object->alpha;
    object->alpha = 0.0f;
    animateObjectAlpha(object, shown, kMarkerFade, kEaseQuadOut, 0.0f);
    if (Animation* out = animateObjectAlpha(object, 0.0f, kMarkerFade, kEaseQuadOut, std::max(duration, 0.0f))) {
        out->setName(combatant->getIdString());
        out->setRemoveTargetWhenDone(true);
    }
}

void addMarker(const MarkerLook& look, Game3DModel* combatant, float duration) {
    Layer3D* layer = effectsLayer3D();
    if (!markable(combatant) || !finiteValues({duration, combatant->radius})) return;
    auto* sprite = new Sprite(look.texture, 0.0f, 0.0f);
    const float natural = sprite->width;
    // A missing texture has no width to scale by.
    if (!(natural > 0.0f) || !std::isfinite(natural)) {
        sprite->destroy();
        return;
    }
    sprite->setName(look.prefix + combatant->getIdString());
    sprite->setOnTop(true);
    sprite->setIgnoreLighting(true);
    sprite->setColorHex(look.colour);
    const float scale = std::min(look.widest, look.perRadius * combatant->radius) / natural * 1.1f;
    sprite->setScale(scale, scale, scale);
    sprite->setPivotAlign(6, 6, -1);
    sprite->setBillboardMode(2);
    layer->addChild(sprite);
    dropGoneMarkers();
    namedMarkers().emplace_back(sprite);
    followCentre(sprite, combatant);
    if (look.spins) spinMarker(sprite, localRandomFloat(1.0f, 3.0f));
    fadeInAndOut(sprite, combatant, duration);
}

void removeMarkers(const char* prefix, Game3DModel* combatant) {
    Layer3D* layer = effectsLayer3D();
    if (!combatant || !layer) return;
    dropGoneMarkers();
    std::vector<TypedReference<DisplayObject>>& markers = namedMarkers();
    if (markers.empty()) return;
    const std::string name = prefix + combatant->getIdString();
    for (size_t i = 0; i < markers.size();) {
        DisplayObject* object = markers[i].get();
        if (!object || object->parent != layer || object->getName() != name) {
            ++i;
            continue;
        }
        // Nameless, it fades out and is found no more.
        markers.erase(markers.begin() + std::ptrdiff_t(i));
        object->setName(std::string());
        if (Animation* out = animateObjectAlpha(object, 0.0f, kMarkerFade, kEaseQuadOut, 0.0f)) {
            out->setRemoveTargetWhenDone(true);
        }
    }
}

// The body's foot points dirt1, dirt2, ... in order.
int32_t footPointCount(Game3DModel* combatant) {
    int32_t n = 0;
    while (combatant->hasAttachPoint("dirt" + std::to_string(n + 1))) ++n;
    return n;
}

void scaleRockTo(DisplayObject* rock, float to, float delay, bool last, const std::string& name) {
    for (int axis = 0; axis < 3; ++axis) {
        Animation* a = animateObjectScale(rock, axis, to, kMarkerFade, kEaseQuadOut, delay);
        if (!a) continue;
        a->setName(name);
        if (last && axis == 2) a->setRemoveTargetWhenDone(true);
    }
}

}  // namespace

void addTargetMarker(Game3DModel* combatant, float duration) { addMarker(kTargetLook, combatant, duration); }

void removeTargetMarker(Game3DModel* combatant) { removeMarkers(kTargetLook.prefix, combatant); }

void addDisarmMarker(Game3DModel* combatant, float duration) { addMarker(kDisarmLook, combatant, duration); }

void removeDisarmMarker(Game3DModel* combatant) { removeMarkers(kDisarmLook.prefix, combatant); }

void addWorldOverlay(Game3DModel* combatant, float duration) {
    Layer3D* layer = effectsLayer3D();
    if (!markable(combatant) || !std::isfinite(duration)) return;
    auto* overlay = new Sprite();
    overlay->setUntextured(true);
    overlay->setName("worldOverlay" + combatant->getIdString());
    overlay->width = kOverlaySide;
    overlay->height = kOverlaySide;
    overlay->onDimensionsChanged();
    overlay->setColorHex(kOverlayColour);
    overlay->alpha = kOverlayAlpha;
    overlay->setOnTop(true);
    overlay->setIgnoreLighting(true);
    overlay->setCullMode(1, true);
    overlay->setPivotAlign(6, 6, -1);
    overlay->setBillboardMode(2);
    overlay->setMask(combatant, kMaskOptions, kMaskModes);
    layer->addChild(overlay);
    followCentre(overlay, combatant);
    fadeInAndOut(overlay, combatant, duration);

    auto* aura = new AuraEffect(2.0f);
    aura->height = 0.0f;
    aura->onDimensionsChanged();
    aura->setCullMode(1, true);
    aura->releaseOnFinish = true;
    const char* names[] = {"a1", "a2", "a3"};
    const float sizes[] = {0.3f, 0.4f, 0.5f};
    for (int i = 0; i < 3; ++i) aura->addAura(names[i], 11, 255, 255, 255, sizes[i], duration, -1.0f, 0.0f);
    aura->play(0.0f);
    layer->addChild(aura);
    followCentre(aura, combatant);
}

void addSteadfastRocks(Game3DModel* combatant, float duration) {
    Layer3D* layer = effectsLayer3D();
    if (!markable(combatant) || !std::isfinite(duration)) return;
    const std::string id = combatant->getIdString();
    const int32_t n = std::max(1, footPointCount(combatant));
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t shape = localRandomInt(1, 3);
        auto* rock = new Model("detail_rocks.rkm2");
        // A missing model has no width to scale by.
        if (!(rock->width > 0.0f) || !std::isfinite(rock->width)) {
            rock->destroy();
            return;
        }
        rock->setName("steadFast" + id);
        rock->setCastsShadows(true, false);
        rock->setReceivesShadows(true, false);
        const float scale = combatant->width / rock->width * localRandomFloat(1.1f, 1.3f);
        rock->rotationY = localRandomFloat(0.0f, 360.0f);
        rock->setAllMeshesVisible(false);
        rock->setMeshVisible(std::to_string(shape), true);
        layer->addChild(rock);
        const std::string foot = "dirt" + std::to_string(i);
        if (combatant->hasAttachPoint(foot)) Behavior::followPoint(rock, combatant, foot, 0.0f, 0.0f, 0.0f);
        else Behavior::follow(rock, combatant, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        rock->setScale(0.0f, 0.0f, 0.0f);
        scaleRockTo(rock, scale, 0.0f, false, id);
        scaleRockTo(rock, 0.0f, std::max(duration, 0.0f), true, id);
    }
    const Vector3 at = combatant->getPosition();
    spawnDirtExplosionEffect(false, at.x, at.y, at.z, 0.04f * combatant->radius, 0.0f);
}

void removeSteadfastRocks(Game3DModel* combatant) {
    Layer3D* layer = effectsLayer3D();
    if (!combatant || !layer) return;
    const std::string name = "steadFast" + combatant->getIdString();
    while (DisplayObject* rock = layer->getChildByName(name)) {
        rock->setName(std::string());
        scaleRockTo(rock, 0.0f, 0.0f, true, std::string());
    }
}

}  // namespace keld
