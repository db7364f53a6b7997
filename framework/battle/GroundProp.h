#pragma once
// Ground decoration records of the battle world: one kind of prop (grass,
// stones ...) with its density and radius, and the props scattered of it
// around the controlled character. Plain values: copying a kind copies its
// records, whose display objects are then shared, and dropping a record
// never touches its display object (the world layer owns those as its
// children).

#include <cstdint>
#include <vector>

namespace keld {

class DisplayObject;

// One placed prop.
struct GroundPropObject {
    GroundPropObject() = default;
    GroundPropObject(float x, float y, float z) : position{x, y, z} {}
    GroundPropObject(const GroundPropObject&) = default;
    GroundPropObject(GroundPropObject&&) = default;
    GroundPropObject& operator=(const GroundPropObject&) = default;
    GroundPropObject& operator=(GroundPropObject&&) = default;
    virtual ~GroundPropObject() = default;

    // The height has been taken from the ground.
    bool grounded = false;
    float position[3] = {0.0f, 0.0f, 0.0f};
    // The shown model, null while the prop shows nothing.
    DisplayObject* object = nullptr;
};

// One decoration kind and its props.
struct GroundPropData {
    // Records a kind holds at most: the count per ring grows with the density.
    static constexpr int32_t kMaxProps = 4096;

    GroundPropData() = default;
    GroundPropData(const GroundPropData&) = default;
    GroundPropData(GroundPropData&&) = default;
    GroundPropData& operator=(const GroundPropData&) = default;
    GroundPropData& operator=(GroundPropData&&) = default;
    virtual ~GroundPropData() = default;

    // The game's kind number, handed to the game's prop hooks.
    int32_t kind = 0;
    // Props per unit of ring width.
    float density = 0.0f;
    // Rings that end within this distance get no new props; nearer props fade.
    float innerDistance = 0.0f;
    // Radius of the decorated area.
    float range = 0.0f;
    // Radius of a prop's bounding sphere for the view test.
    float cullRadius = 100.0f;
    // Centre of the rings; (0, 0, 0) while none has been made.
    float centre[3] = {0.0f, 0.0f, 0.0f};
    float lastCameraPosition[3] = {0.0f, 0.0f, 0.0f};
    std::vector<GroundPropObject> props;

    // Bookkeeping of the per-frame pass. The character position of the last
    // pass (valid while `passed`): a character standing off the ring grid
    // under a still camera needs no pass either.
    float passCharacterPosition[3] = {0.0f, 0.0f, 0.0f};
    bool passed = false;
    // Logged once that props were dropped at kMaxProps.
    bool propsCut = false;
    // No record before this index holds a hidden (pooled) object.
    uint32_t firstPooled = 0;
};

}  // namespace keld
