#pragma once
// The particle records. Both are plain pool blocks linked into their
// system's list through the ParticleLink they start with.
//
// A simple Particle keeps its twelve values (width ... scaleZ) and its twelve
// rates (widthRate ... scaleRateZ) in the same order, so one update adds rate
// i to value i. An AdvancedParticle has no rates: every float from width to
// blue is driven by its own array of ParticleAnimation tweens.

#include <cstddef>
#include <cstdint>

namespace keld {

struct ParticleLink {
    ParticleLink* prev;
    ParticleLink* next;
};

struct Particle : ParticleLink {
    static constexpr int kValueCount = 12;

    // The twelve values, in rate order.
    float width;
    float height;
    float alpha;
    float x, y, z;
    float rotationX, rotationY, rotationZ;  // degrees
    float scaleX, scaleY, scaleZ;
    uint8_t red, green, blue;
    uint8_t dead;  // released by the next update
    uint8_t userByte;
    uint8_t billboardMode;
    uint8_t rotationOrder;
    uint16_t type;
    uint16_t userShort;
    uint16_t frame;
    float age;  // seconds
    float pivotX, pivotY, pivotZ;
    float userData[3];
    // The twelve rates, in value order.
    float widthRate, heightRate, alphaRate;
    float velocityX, velocityY, velocityZ;
    float rotationRateX, rotationRateY, rotationRateZ;
    float scaleRateX, scaleRateY, scaleRateZ;

    Particle* nextParticle() const { return static_cast<Particle*>(next); }
    Particle* prevParticle() const { return static_cast<Particle*>(prev); }
};

struct ParticleAnimation;

// Bits of AdvancedParticle::flags.
enum : uint8_t {
    kParticleRotationOrderMask = 0x07,
    kParticleBillboardShift = 3,
    kParticleBillboardMask = 0x38,
    kParticleEmitterBit = 0x40,
    kParticleDeadBit = 0x80,
};

struct AdvancedParticle : ParticleLink {
    float width;
    float height;
    float alpha;
    float age;  // seconds; advanced by the animation evaluation
    float x, y, z;
    float rotationX, rotationY, rotationZ;  // degrees
    float scaleX, scaleY, scaleZ;
    float pivotX, pivotY, pivotZ;
    float alignToMotion;
    float frame;  // its integer part picks the texture frame
    float trailCounter;
    float red, green, blue;  // 0 to 255
    uint16_t type;
    uint16_t updateCount;  // animation evaluations so far
    uint8_t trailType;
    uint8_t sortGroup;
    uint8_t flags;  // bits 0-2 rotation order, 3-5 billboard mode, 6 emitter's, 7 dead
    uint8_t animationCount;
    uint8_t pendingCount;  // leading records of `animations` not started yet
    uint8_t animationCapacity;  // 0, 8, 16, 32, 64 or 128
    ParticleAnimation* animations;

    AdvancedParticle* nextParticle() const { return static_cast<AdvancedParticle*>(next); }
    AdvancedParticle* prevParticle() const { return static_cast<AdvancedParticle*>(prev); }
    bool isDead() const { return (flags & kParticleDeadBit) != 0; }
};

// Sets the billboard mode bits of a particle's flags, the other bits kept.
inline void setParticleBillboard(AdvancedParticle* p, int32_t mode) {
    p->flags = uint8_t((p->flags & ~kParticleBillboardMask) |
                       ((uint32_t(mode) << kParticleBillboardShift) & kParticleBillboardMask));
}

// The float of an AdvancedParticle an animation drives: its index counted in
// floats from `width` (the floats stand back to back up to `blue`).
enum class ParticleField : uint8_t {
    Width, Height, Alpha, Age,
    X, Y, Z,
    RotationX, RotationY, RotationZ,
    ScaleX, ScaleY, ScaleZ,
    PivotX, PivotY, PivotZ,
    AlignToMotion, Frame, TrailCounter,
    Red, Green, Blue,
};
inline constexpr int kParticleFieldCount = int(ParticleField::Blue) + 1;

// The field's float in a particle.
inline float* particleField(AdvancedParticle* p, ParticleField field) {
    return reinterpret_cast<float*>(reinterpret_cast<std::byte*>(&p->width) + sizeof(float) * size_t(field));
}

}  // namespace keld
