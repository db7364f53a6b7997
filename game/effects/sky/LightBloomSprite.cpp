#include "game/effects/sky/LightBloomSprite.h"

#include "engine/data/Profile.h"
#include "engine/display/sprite/Sprite.h"
#include "game/effects/sky/ScreenGlow.h"

namespace keld {

namespace {

constexpr const char* kLightBloomTexture = "lightbloom";
constexpr float kBloomSortDistance = 100.0f;

}  // namespace

Sprite* createLightBloomSprite(uint32_t colour, bool force, float scale, float alpha) {
    const Profile* profile = Profile::current();
    if (!force && profile && profile->graphicsQuality == 0) return nullptr;
    auto* bloom = new Sprite(kLightBloomTexture, 0.0f, 0.0f);
    bloom->setColorHex(int32_t(colour & 0xFFFFFFu));
    bloom->setBillboardMode(2);
    bloom->setPivotAlign(6, 6, -1);
    const float s = finiteOrZero(scale);
    bloom->setScale(s, s, s);
    bloom->alpha = finiteOrZero(alpha);
    bloom->sortDepthFixed = kBloomSortDistance;
    bloom->setIgnoreLighting(true);
    return bloom;
}

}  // namespace keld
