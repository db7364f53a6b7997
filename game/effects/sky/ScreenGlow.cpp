#include "game/effects/sky/ScreenGlow.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/display/Layer.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/graphics/providers/UIBounds.h"

namespace keld {

namespace {

constexpr const char* kRingTexture = "rainbow_ring";
constexpr float kGlowSortDistance = 100.0f;
constexpr int kGlowCentre = 6;

}  // namespace

Layer* glowLayer2D() {
    KeldApplication* app = KeldApplication::current();
    return app ? dynamic_cast<Layer*>(app->sceneLayer2D()) : nullptr;
}

Camera* glowCamera3D() {
    KeldApplication* app = KeldApplication::current();
    Layer* layer = app ? dynamic_cast<Layer*>(app->sceneLayer3D()) : nullptr;
    return layer ? layer->camera : nullptr;
}

Vector2 uiScreenSize() {
    if (const IUIBounds* bounds = uiBounds()) return {bounds->getScreenWidth(), bounds->getScreenHeight()};
    return {stageWidth(), stageHeight()};
}

float finiteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

float glowAlphaAt(float d, float floor, float peak) {
    if (d <= 1.0f) return std::max(floor, peak * d);
    const float rest = std::max(0.0f, 2.0f - d);
    return peak * rest * rest;
}

Sprite* makeRingSprite() {
    Layer* layer = glowLayer2D();
    if (!layer) return nullptr;
    auto* ring = new Sprite(kRingTexture, 0.0f, 0.0f);
    ring->alpha = 0.0f;
    ring->setBillboardMode(2);
    ring->setPivotAlign(kGlowCentre, kGlowCentre);
    ring->sortDepthFixed = kGlowSortDistance;
    ring->setIgnoreLighting(true);
    layer->addChildAt(ring, 0);
    return ring;
}

void setGlowAlpha(DisplayObject& object, float alpha) {
    if (object.alpha == alpha) return;
    object.alpha = alpha;
    object.invalidateAnimated(AnimatedProperty::Alpha);
}

void setGlowScale(DisplayObject& object, float scale) {
    if (object.scaleX == scale && object.scaleY == scale && object.scaleZ == scale) return;
    object.setScale(scale, scale, scale);
}

void setGlowPosition(DisplayObject& object, float x, float y) {
    if (object.x == x && object.y == y) return;
    object.setPosition(x, y, object.z);
}

void keepCentred(DisplayObject& object) {
    if (object.pivotX == object.width * 0.5f && object.pivotY == object.height * 0.5f) return;
    object.setPivotAlign(kGlowCentre, kGlowCentre);
}

}  // namespace keld
