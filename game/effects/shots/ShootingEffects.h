#pragma once
// Every shot of a battle in one long-lived effect: muzzle flashes, tracers,
// energy and orb bolts, beams, travelling bolts, arcs and gun smoke. A shot
// is built from crossed pairs: two quads along the shot's direction, one
// turned a quarter about it, so the ribbon shows from every side. Bolts
// carry a point light that rides at the centre of their particle and goes
// with it (release, clearing, or the effect's end). It runs from its
// creation and stays when empty; nothing it draws feeds back into a battle.
//
// Sources: ShootingEffects.cpp (construction, the drawing operations),
// ShootingEffectsMotion.cpp (each type's integration, the bolt lights).

#include <cstdint>
#include <vector>

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Reference.h"
#include "engine/particles/Effect.h"

namespace keld {

class Light;

class ShootingEffects : public Effect {
public:
    // Particle types; each gets its defaults in addParticle.
    enum Type : uint16_t {
        kFlashLayer = 0,
        kNone = 1,
        kTracer = 2,
        kBoltBody = 3,
        kBoltHead = 4,
        kOrb = 5,
        kBeam = 6,
        kTravellingBolt = 7,
        kFadingBeam = 8,
        kSegment = 9,
        kSmokeStreak = 10,
        kSmokePuff = 11,
        kSlowFadeBeam = 12,
    };
    static constexpr int kTypeCount = 13;

    struct BoltLight {
        TypedReference<Light> light;
        Particle* particle = nullptr;
    };

    explicit ShootingEffects(float size);
    // The lights of the bolts still flying go with the effect.
    ~ShootingEffects() override;

    Particle* addParticle(int type) override;
    void integrateParticle(Particle* p, int32_t index) override;
    // A particle's bolt light goes with it.
    void releaseParticle(Particle* p) override;

    // Colours are 0-255 (held to it); A the from point, B the to point.
    void muzzleFlash(int32_t r, int32_t g, int32_t b, const Vector3& from, const Vector3& toward, float flashSize);
    void tracer(const Vector3& from, const Vector3& to, float minLength, float maxLength, float thickness, float speed);
    void energyBolt(const Vector3& from, const Vector3& to, float minLength, float maxLength, float thickness,
                    float speed);
    void orbBolt(const Vector3& from, const Vector3& to, float minLength, float maxLength, float thickness,
                 float speed);
    void fadingBeam(int32_t r, int32_t g, int32_t b, const Vector3& from, const Vector3& to, float thickness,
                    float alpha, float duration);
    void beam(int32_t r, int32_t g, int32_t b, const Vector3& from, const Vector3& to, float thickness, float alpha,
              float holdTime);
    void slowFadeBeam(int32_t r, int32_t g, int32_t b, const Vector3& from, const Vector3& to, float thickness,
                      float alpha, float holdTime);
    void travellingBolt(int32_t r, int32_t g, int32_t b, const Vector3& from, const Vector3& to, float length,
                        float thickness, float alpha, float travelTime);
    void segmentedBeam(int32_t r, int32_t g, int32_t b, const Vector3& from, const Vector3& to, float thickness,
                       float alpha, float holdTime);
    void smokeBurst(int32_t r, int32_t g, int32_t b, int32_t endR, int32_t endG, int32_t endB, bool withStreak,
                    const Vector3& from, const Vector3& to, float reach, float puffSize);

    // The light's position for its particle: the particle's centre turned
    // by its rotations, relative to the effect.
    static Vector3 particleCentre(const Particle& p);

    float flashDuration = 1.0f;
    std::vector<BoltLight> boltLights;

    // The shot from A to B: direction, length and the pair's angles. Not
    // usable when the ends are equal or not finite.
    struct Path {
        Vector3 from{};
        Vector3 unit{};
        float length = 0.0f;
        float yaw = 0.0f;
        float pitch = 0.0f;
        bool usable = false;
    };
    static Path pathOf(const Vector3& from, const Vector3& to);

private:
    // The first of a crossed pair at `at` (its twin, turned, follows it);
    // null when refused. Width, height, colour and alpha are the caller's,
    // set on the first before calling pairUp.
    Particle* addPair(int type, const Path& path, const Vector3& at);
    // Copies the first of a pair into its turned twin; null when refused.
    Particle* pairUp(Particle* first, const Path& path);
    // A light of the colour riding on `p` (none outside a 3D layer).
    void attachLight(Particle* p, uint8_t r, uint8_t g, uint8_t b);
    void destroyLightOf(Particle* p);
    void moveLightOf(const Particle* p);
    // The sliding streak of a tracer or bolt: width w given, slide from len.
    void slide(Particle* first, float pathLength, float len, float speed);
    void spanningBeam(int type, uint8_t r, uint8_t g, uint8_t b, const Path& path, float thickness, float alpha,
                      float holdTime);
    void integrateFlashLayer(Particle* p, float k);
    void integrateTravellingBolt(Particle* p);
    void integrateSmoke(Particle* p, float k);

    float flashDamping_ = 0.8f;
    float flashDampingK_ = -1.0f;
};

}  // namespace keld
