#include "game/effects/sky/TorchLightBloom.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/object/GlobalEvents.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/scene/Camera.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/Game3DModel.h"
#include "game/effects/GameEffect.h"
#include "game/effects/sky/LightBloomSprite.h"
#include "game/effects/sky/ScreenGlow.h"

namespace keld {

namespace {

constexpr uint32_t kTorchBloomColour = 0xFF9900;
// The glow is full within 90 % of this many sizes of the hero, gone at it.
constexpr float kTorchReach = 2500.0f;

// 1 near the hero, 0 beyond the reach, linear over its last tenth.
float torchDistanceFade(const Vector3& torch, const Vector3& hero, float size) {
    const float dx = torch.x - hero.x, dy = torch.y - hero.y, dz = torch.z - hero.z;
    const float gap = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float reach = kTorchReach * size;
    const float q = reach > 0.0f ? gap / reach : gap > 0.0f ? std::numeric_limits<float>::infinity() : 0.0f;
    if (q < 0.9f) return 1.0f;
    return std::max(0.0f, 1.0f - (q - 0.9f) / 0.1f);
}

}  // namespace

TorchLightBloom::TorchLightBloom(float size) : bloomSize(GameEffect::validSize(size)) {
    className_ = "TorchLightBloom";
    if (Sprite* bloom = createLightBloomSprite(kTorchBloomColour, false, bloomSize, 0.0f)) {
        addChild(bloom);
        bloomSprite.reset(bloom);
    }
    ringSprite.reset(makeRingSprite());
    GlobalEvents::addEventListener(GlobalEvents::POST_UPDATE, SpecificFunctor(this, &TorchLightBloom::onPostUpdate));
}

TorchLightBloom::~TorchLightBloom() {
    if (Sprite* ring = ringSprite.get()) ring->destroy(true);
    GlobalEvents::removeEventListener(GlobalEvents::POST_UPDATE,
                                      SpecificFunctor(this, &TorchLightBloom::onPostUpdate));
    ringSprite.reset();
}

void TorchLightBloom::onPostUpdate(Event*) { update(); }

void TorchLightBloom::hide() {
    if (Sprite* bloom = bloomSprite.get()) setGlowAlpha(*bloom, 0.0f);
    if (Sprite* ring = ringSprite.get()) setGlowAlpha(*ring, 0.0f);
}

void TorchLightBloom::update() {
    IBattleWorld* world = currentBattleWorld();
    Camera* camera = world ? world->camera() : nullptr;
    if (!camera) {
        hide();
        return;
    }
    camera->updateMatrices();
    const Vector3 q = localToGlobal(nullptr, false, 0.0f, 0.0f, 0.0f);
    if (!camera->isPointVisible(q.x, q.y, q.z)) {
        hide();
        return;
    }
    Game3DModel* hero = world->controlledCharacter();
    const float f = hero ? torchDistanceFade(q, hero->localToGlobal(nullptr, false, 0.0f, 0.0f, 0.0f), bloomSize) : 1.0f;

    const Vector2 p = camera->worldToScreen(true, q.x, q.y, q.z);
    const Vector2 screen = uiScreenSize();
    const float dx = p.x - screen.x * 0.5f, dy = p.y - screen.y * 0.5f;
    const float r = std::sqrt(dx * dx + dy * dy);
    if (Sprite* bloom = bloomSprite.get()) {
        keepCentred(*bloom);
        const float e = screen.x > 0.0f ? 1.0f - r / (screen.x * 0.5f) : 0.0f;
        setGlowScale(*bloom, bloomSize * std::max(0.5f, e));
        setGlowAlpha(*bloom, std::max(0.25f, 0.5f * e) * f);
    }
    if (Sprite* ring = ringSprite.get()) {
        const float side = 0.25f * std::min(screen.x, screen.y);
        const float d = side > 0.0f ? r / side : 0.0f;
        keepCentred(*ring);
        setGlowPosition(*ring, p.x, p.y);
        setGlowScale(*ring, bloomSize * std::max(0.25f, d));
        setGlowAlpha(*ring, f * glowAlphaAt(d, 0.05f, 0.1f));
    }
}

}  // namespace keld
