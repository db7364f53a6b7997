#include "game/effects/sky/SunRing.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object/GlobalEvents.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/scene/Camera.h"
#include "framework/fighters/BattleWorld.h"
#include "game/effects/sky/ScreenGlow.h"
#include "game/effects/sky/SunEffect.h"

namespace keld {

SunRing::SunRing(SunEffect* sunEffect, float scale) : ringScale(finiteOrZero(scale)) {
    className_ = "SunRing";
    sun.reset(sunEffect);
    ringSprite.reset(makeRingSprite());
    GlobalEvents::addEventListener(GlobalEvents::POST_UPDATE, SpecificFunctor(this, &SunRing::onPostUpdate));
}

SunRing::~SunRing() {
    if (Sprite* ring = ringSprite.get()) ring->destroy(true);
    GlobalEvents::removeEventListener(GlobalEvents::POST_UPDATE, SpecificFunctor(this, &SunRing::onPostUpdate));
    ringSprite.reset();
    sun.reset();
}

void SunRing::onPostUpdate(Event*) { update(); }

void SunRing::update() {
    Sprite* ring = ringSprite.get();
    if (!ring) return;
    SunEffect* s = sun.get();
    if (s && (!s->isInView() || s->isOccluded())) {
        setGlowAlpha(*ring, 0.0f);
        return;
    }
    IBattleWorld* world = currentBattleWorld();
    Camera* camera = world ? world->camera() : nullptr;
    if (!camera) {
        setGlowAlpha(*ring, 0.0f);
        return;
    }
    camera->updateMatrices();
    const Vector3 q = localToGlobal(nullptr, false, 0.0f, 0.0f, 0.0f);
    if (!s && !camera->isPointVisible(q.x, q.y, q.z)) {
        setGlowAlpha(*ring, 0.0f);
        return;
    }
    const Vector2 p = camera->worldToScreen(true, q.x, q.y, q.z);
    const Vector2 screen = uiScreenSize();
    const float dx = p.x - screen.x * 0.5f, dy = p.y - screen.y * 0.5f;
    const float side = 0.25f * std::min(screen.x, screen.y);
    const float d = side > 0.0f ? std::sqrt(dx * dx + dy * dy) / side : 0.0f;
    keepCentred(*ring);
    setGlowPosition(*ring, p.x, p.y);
    setGlowScale(*ring, ringScale * std::max(0.2f, d));
    setGlowAlpha(*ring, glowAlphaAt(d, 0.07f, 0.25f));
}

}  // namespace keld
