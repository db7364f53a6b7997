#pragma once
// The transform base of every display object: position, scale, Euler
// rotation in degrees with a rotation order, pivot, the flags word shared
// with DisplayObject, the rotation basis read from the sine table and the
// world matrix storage. Setters only store, flag, queue and mark; the
// per-frame flush (DisplayObject::flushInvalidations) rebuilds what was
// queued, and each layer's world pass makes the marked objects' world
// matrices again. Only DisplayObject derives from it.

#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/display/IntrusiveList.h"

namespace keld {

class DisplayObject;
class LayerFrameStore;

// Bits of Object3D::flags.
enum Object3DFlags : uint32_t {
    kFlagPivot = 0x1,                 // pivot is not zero
    kFlagVisibleThread = 0x2,         // threaded into the visible thread
    kFlagDrawable = 0x4,              // has something to draw
    kFlagHasChildren = 0x8,
    kFlagBillboard = 0x10,            // faces the camera
    kFlagBillboardUpright = 0x20,     // turns about the vertical axis only
    kFlagIn3DLayer = 0x40,
    kFlagRotationDirty = 0x80,        // basis must be rebuilt
    kFlagSinCosX = 0x100,             // sine and cosine of an angle must be re-read
    kFlagSinCosY = 0x200,
    kFlagSinCosZ = 0x400,
    kFlagModel = 0x800,
    kFlagLocalTransform = 0x1000,     // set by every transform setter, never cleared
    kFlagWorldNotIdentity = 0x2000,
    kFlagUnitScale = 0x4000,          // unitScale and unitOffset in use
    kFlagPivotAppliesToChildren = 0x8000,
    kFlagClip = 0x10000,
    kFlagObscured = 0x20000,
    kFlagDrawFirst = 0x40000,
    kFlagCustomMatrix = 0x80000,
};

// Bits of Object3D::worldMarks, kept by the world pass.
enum WorldMarks : uint8_t {
    kWorldMoved = 0x1,         // world inputs announced changed since the last world pass
    kSubtreeMoved = 0x2,       // a descendant is kWorldMoved or kWorldMadeEachPass
    kWorldMadeEachPass = 0x4,  // made by every pass (a custom matrix, a camera-facing pivot)
};

inline constexpr uint32_t kFlagsRotationChanged =
    kFlagLocalTransform | kFlagRotationDirty | kFlagSinCosX | kFlagSinCosY | kFlagSinCosZ;  // 0x1780

class Object3D : public EventDispatcher {
public:
    ~Object3D() override;

    // --- Position (sets kFlagLocalTransform, queues nothing) ----------------
    void setPosition(float px, float py, float pz);
    void setPositionVec(const Vector3& v) { setPosition(v.x, v.y, v.z); }
    void setPositionVec2(const Vector2& v) { setPosition(v.x, v.y, 0.0f); }
    void copyPositionFrom(const Object3D& other) { setPosition(other.x, other.y, other.z); }
    void translate(float dx, float dy, float dz) { setPosition(x + dx, y + dy, z + dz); }
    void translateVec(const Vector3& d) { translate(d.x, d.y, d.z); }
    // Moves by `distance` along the direction to the point (not clamped at
    // it); nothing when the point is the position.
    void moveTowards(float tx, float ty, float tz, float distance);

    // --- Rotation (queued on the rotation list) ------------------------------
    void setRotation(float rx, float ry, float rz);
    void setRotationVec(const Vector3& v) { setRotation(v.x, v.y, v.z); }
    void copyRotationFrom(const Object3D& other) { setRotation(other.rotationX, other.rotationY, other.rotationZ); }
    void rotateBy(float drx, float dry, float drz) { setRotation(rotationX + drx, rotationY + dry, rotationZ + drz); }
    void setRotationZ(float rz);

    // --- Scale (queued on the cumulative list) -------------------------------
    void setScale(float sx, float sy, float sz);
    void copyScaleFrom(const Object3D& other) { setScale(other.scaleX, other.scaleY, other.scaleZ); }
    void scaleBy(float f) { setScale(scaleX * f, scaleY * f, scaleZ * f); }

    // Sets kFlagPivot when a component reaches 0.001 in magnitude, clears it
    // otherwise; kFlagLocalTransform is left alone.
    void setPivot(float px, float py, float pz);

    // Rebuilds the basis from the angles whose sine bits are set (a billboard
    // first turns toward its layer's camera) and clears the dirty bits.
    void updateRotationMatrix();
    // The basis rows after updateRotationMatrix: -row 2, row 1, row 0.
    Vector3 getForwardVector();
    Vector3 getUpVector();
    Vector3 getRightVector();

    // --- Direction ------------------------------------------------------------
    virtual Vector3 getPosition() const { return {x, y, z}; }
    virtual void setDirectionFromTo(float fromX, float fromY, float fromZ, float toX, float toY, float toZ);
    virtual void lookAtVec(const Vector3& target) { lookAt(target.x, target.y, target.z); }
    virtual void lookAt(float tx, float ty, float tz);
    virtual void setDirectionVec(const Vector3& d) { setDirection(d.x, d.y, d.z); }
    // Angles that face along the direction (rotationZ 0); nothing for a
    // direction shorter than 0.0001.
    virtual void setDirection(float dx, float dy, float dz);
    virtual Vector3 getLookAtRotationVec(const Vector3& target) { return getLookAtRotation(target.x, target.y, target.z); }
    // The angles lookAt would give; the object keeps its own but is queued.
    virtual Vector3 getLookAtRotation(float tx, float ty, float tz);

    // Reads "x" "y" "z", "rotationX/Y/Z", "scaleX/Y/Z" and "scaleAll" (each
    // only when present with a non-empty text).
    void applyAttributes(const Data& node) override;
    // The attribute keys of display objects: applyAttributes, subclasses' included.
    void setProperties(const Data& node) override { applyAttributes(node); }

    // World matrix (column-major 4 x 4) followed by the three normal rows the
    // renderer writes: one 28-float block.
    // The block lies in the object or, while a layer's packed thread holds
    // the object, in that layer's store beside its neighbours' blocks.
    float* worldMatrix() { return world_; }
    const float* worldMatrix() const { return world_; }
    float* normalRows() { return world_ + 16; }
    static constexpr int kWorldBlockFloats = 28;

    // The store whose slot holds the block (null: the object's own).
    LayerFrameStore* worldBlockStore() const { return worldStore_; }
    int32_t worldBlockSlot() const { return worldSlot_; }
    // Moves the block into a store's slot (the store's side of packing).
    void placeWorldBlock(LayerFrameStore* store, int32_t slot, float* block) {
        std::memcpy(block, world_, sizeof transform_);
        world_ = block;
        worldStore_ = store;
        worldSlot_ = slot;
    }
    // Moves the block back into the object (the store's side of leaving).
    void takeBackWorldBlock() {
        std::memcpy(transform_, world_, sizeof transform_);
        world_ = transform_;
        worldStore_ = nullptr;
        worldSlot_ = -1;
    }

    // Queues the invalidation target on the rotation or the cumulative list.
    void queueRotation();
    void queueCumulative();

    // --- Fields -------------------------------------------------------------
    ListLinks<Object3D> rotationInvalidatedListObject;
    ListLinks<Object3D> cumulativeInvalidatedListObject;
    // The object the setters queue.
    Object3D* invalidationTarget = nullptr;
    float rotationX = 0.0f, rotationY = 0.0f, rotationZ = 0.0f;
    float rotationSin[3] = {0.0f, 0.0f, 0.0f};
    float rotationCos[3] = {1.0f, 1.0f, 1.0f};
    // Bone matrices of skinned subclasses.
    std::unique_ptr<float[]> skinningMatrices;
    float pivotWeightSelf = 1.0f, pivotWeightChildren = 0.0f;
    // The angle movement code reads and turns as the heading.
    float* headingAngle = &rotationZ;
    // 0-5: the order of the elementary rotations (see updateRotationMatrix).
    int32_t rotationOrder = 0;

    // What the world matrix is made of comes first, with the matrix right
    // after it: the world pass reads them together. Code that writes one of
    // these fields (x to axisFactorZ, or a flag the matrix reads) rather
    // than through a setter calls markWorldMoved() after it.
    uint32_t flags = kFlagVisibleThread;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f, scaleZ = 1.0f;
    float pivotX = 0.0f, pivotY = 0.0f, pivotZ = 0.0f;
    // Row by row: right, up, back.
    float rotationMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float inverseUnitScale = 1.0f;
    float unitScale = 1.0f;
    float unitOffset = 0.0f;
    float axisFactorX = 1.0f, axisFactorY = 1.0f, axisFactorZ = 1.0f;
    // The walk's links (DisplayObject's tree) and the stamps, right after the
    // inputs: the world pass and the render walk read them together.
    DisplayObject* parent = nullptr;
    DisplayObject* visibleNext = nullptr;
    DisplayObject* visibleLast = nullptr;
    // Changes whenever the world matrix is made again (0: never made, as
    // for a root the walk does not visit); children compare it with the
    // parent stamp they were made from.
    uint64_t worldStamp = 0;
    // World position from which children are placed.
    float childAnchor[3] = {0.0f, 0.0f, 0.0f};
    // WorldMarks.
    uint8_t worldMarks = 0;

    // The next world matrix update recomputes, whatever it compares equal
    // (for code that wrote the matrix or an input it does not compare).
    void invalidateWorldMatrix() {
        worldFlagsSeen_ = ~0u;
        markWorldMoved();
    }
    // For a matrix written by hand: children recompute from it.
    void markWorldMatrixChanged() {
        worldStamp = nextWorldStamp();
        markWorldMoved();
    }
    // Tells the world pass (DisplayObject::updateWorldMatrices) that an input
    // of this object's world matrix changed: the setters, the flush, animated
    // values and tree changes call it. Code that writes an input field
    // directly calls it too: the pass skips unmarked subtrees unread, so an
    // unannounced write is not drawn (builds that verify the marks stop
    // there, naming the object's class).
    void markWorldMoved() {
        if (worldMarks & kWorldMoved) return;
        worldMarks |= kWorldMoved;
        markAncestorsMoved();
    }
    static uint64_t nextWorldStamp() { return ++worldStampCounter_; }

    // The number of floats from x to axisFactorZ: what a world matrix is
    // made of besides the flags, the custom matrix and the parent.
    static constexpr int kWorldInputCount = 24;
    const float* worldInputs() const { return &x; }

    // True when the world matrix is not what its inputs make any more: an
    // input, a flag it reads or the parent's matrix changed since it was
    // made (nothing is remembered).
    bool worldInputsStale(uint64_t parentStamp, uint32_t flagMask) const;

protected:
    // True (and the inputs remembered) when the world matrix must be made
    // again: an input, a flag it reads or the parent's matrix changed.
    bool worldInputsChanged(uint64_t parentStamp, uint32_t flagMask);
    // kSubtreeMoved up the parents, to the first that has it.
    void markAncestorsMoved();

private:
    // What the world matrix was last made from: the stamps beside the links,
    // the inputs right after them.
    uint64_t parentStampSeen_ = ~uint64_t(0);
    uint32_t worldFlagsSeen_ = ~0u;
    float worldInputsSeen_[kWorldInputCount] = {};
    float* world_ = transform_;
    LayerFrameStore* worldStore_ = nullptr;
    int32_t worldSlot_ = -1;
    float transform_[kWorldBlockFloats] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                                           1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    static uint64_t worldStampCounter_;

public:
    using RotationList = IntrusiveList<Object3D, &Object3D::rotationInvalidatedListObject>;
    using CumulativeList = IntrusiveList<Object3D, &Object3D::cumulativeInvalidatedListObject>;
    // The process-wide invalidation lists.
    static RotationList rotationInvalidatedObjects;
    static CumulativeList cumulativeInvalidatedList;

protected:
    Object3D();
};

inline bool Object3D::worldInputsStale(uint64_t parentStamp, uint32_t flagMask) const {
    if (parentStamp != parentStampSeen_ || (flags & flagMask) != worldFlagsSeen_) return true;
    // Bitwise: a NaN input compares equal to itself, -0 and 0 differ.
    const float* in = worldInputs();
    uint32_t differ = 0;
    for (int i = 0; i < kWorldInputCount; ++i) {
        uint32_t a, b;
        std::memcpy(&a, in + i, sizeof a);
        std::memcpy(&b, worldInputsSeen_ + i, sizeof b);
        differ |= a ^ b;
    }
    return differ != 0;
}

inline bool Object3D::worldInputsChanged(uint64_t parentStamp, uint32_t flagMask) {
    if (!worldInputsStale(parentStamp, flagMask)) return false;
    const uint32_t seenFlags = flags & flagMask;
    std::memcpy(worldInputsSeen_, worldInputs(), sizeof worldInputsSeen_);
    worldFlagsSeen_ = seenFlags;
    parentStampSeen_ = parentStamp;
    return true;
}

// Fills the basis rows for a rotation order from the three sines and
// cosines (x, y, z); false for an order outside 0-5.
bool rotationBasis(int order, const float sin[3], const float cos[3], float rows[9]);

}  // namespace keld
