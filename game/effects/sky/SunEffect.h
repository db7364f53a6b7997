#pragma once
// The battle's sun. In the world, a halo of three large camera-facing
// particles on the sun, turning slowly each its own way; on the screen, in
// an overlay first in the application's 2D layer, a glare (a tinted core,
// an optional radial glow and horizontal streak), an optional screen halo,
// and a chain of ten flares along the line from the sun through the screen
// centre, built when the sun comes on screen and faded out when it leaves.
// The sun sits on a circle of `distance` around the effect by the time of
// day, and fades as a whole toward `targetAlpha` (0 while the battle world
// reports it occluded). It never gates, emits or finishes by itself: it
// lives until the battle world releases it. Every draw is from the local
// stream.
//
// Sources: SunEffect.cpp (construction, trigger, particles, operations),
// SunEffectScreen.cpp (the per-frame steps: position, flares, layout).

#include <cstdint>
#include <vector>

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Reference.h"
#include "engine/particles/Effect.h"

namespace keld {

class Animation;
class Camera;
class DisplayObject;
class Event;
class Sprite;

class SunEffect : public Effect {
public:
    enum Type : uint16_t { kHalo = 0, kSparkle = 1 };
    static constexpr int kFlareCount = 10;

    // Size S and intensity (the flares' alpha factor); a size that is not
    // finite or below 0 is 0.
    SunEffect(float size, float intensity);
    ~SunEffect() override;

    Particle* addParticle(int type) override;
    void integrateParticle(Particle* p, int32_t index) override;
    // The sun's own steps (SunEffectScreen.cpp), then the particles.
    void updateSystem() override;
    // The overlay and its sprites (with a 2D layer), then the world halo.
    void trigger() override;
    bool isInView() const override { return flareOnScreen != 0; }

    // Stores a change; the target alpha 0 while occluded, 1 otherwise.
    void setOccluded(bool on);
    bool isOccluded() const { return occluded != 0; }
    // The effect's own world position while `distance` is 0; otherwise
    // sunOffset, in world coordinates with `world`.
    Vector3 getSunPosition(bool world);
    // A new style fades the chain out in 0.1 s and empties the lists; the
    // next chain is built in it.
    void setFlareStyle(int32_t style);
    virtual void onFlareChainHook() {}
    // Empties both lists, the sprites left alone.
    void clearFlareLists();
    // The overlay's "deleted" listener.
    void onOverlayDeleted(int32_t value);

    // --- Fields ---------------------------------------------------------------
    Vector3 sunOffset{0.0f, 0.0f, 0.0f};
    uint8_t flareOnScreen = 0;
    uint8_t occluded = 0;
    int32_t frameCounter = 0;
    TypedReference<Sprite> glareSprite;
    TypedReference<Sprite> glareCore;
    TypedReference<Sprite> haloSprite;
    std::vector<TypedReference<Sprite>> flareSprites;
    std::vector<float> flareJitter;
    uint8_t withGlow = 0;
    uint8_t withGlare = 1;
    uint8_t withStreak = 1;
    uint8_t withHaloSprite = 1;
    uint8_t withFlareChain = 1;
    uint8_t withTintedFlares = 1;
    int32_t flareStyle = 0;
    float hour = 10.0f;
    float distance = 0.0f;
    float targetAlpha = 1.0f;
    float glareScale = 1.0f;
    float flareSpriteScale = 1.0f;
    float haloScale = 1.0f;
    float alphaRate = 0.25f;
    TypedReference<DisplayObject> overlay;

private:
    // The per-frame steps of SunEffectScreen.cpp.
    void placeSun();
    Vector3 sunWorldPoint();
    void buildFlareChain();
    void fadeFlareChainOut();
    Sprite* makeFlare(int index);
    void layOut(const Vector3& world, Camera& camera);
    void easeAlpha();
    void showOverlay(const Vector3& world, Camera& camera);
    // The overlay and its sprites, made by the trigger.
    void makeOverlay();
    void makeGlare(DisplayObject& container);
    // The earlier overlay, gone with its sprites.
    void dropOverlay();
    // A sprite of the sun's sheet showing `cell`.
    Sprite* sheetSprite(int cell);
    // Fades a flare out and releases it at the end; the animation.
    static Animation* fadeFlareOut(Sprite* flare, float seconds);
    void onFlareFadeDone(Event* event);
};

}  // namespace keld
