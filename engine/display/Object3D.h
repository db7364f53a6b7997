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

// The flags a world matrix is made from (the parent's reach the child
// through the parent's stamp).
inline constexpr uint32_t kWorldMatrixFlags = kFlagPivot | kFlagHasChildren | kFlagBillboard | kFlagLocalTransform |
                                              kFlagUnitScale | kFlagPivotAppliesToChildren | kFlagCustomMatrix;

inline constexpr uint32_t kFlagsRotationChanged =
    kFlagLocalTransform | kFlagRotationDirty | kFlagSinCosX | kFlagSinCosY | kFlagSinCosZ;  // 0x1780

// An object's world block and what it was made from, four cache lines: the
// world matrix (line 0) and the normal rows the renderer writes (line 1),
// then the stamps, the child anchor and the inputs the matrix was last made
// from (lines 2 and 3), which the world pass reads without the object. It
// lies in the object or in a slot of the store of the layer whose packed
// thread holds the object.
struct WorldBlock {
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float normalRows[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    float spare[4] = {};
    // The object's worldStamp, and the parent's it was made from (~0: to
    // be made whatever the inputs).
    uint64_t stamp = 0;
    uint64_t parentStamp = ~uint64_t(0);
    // The object's childAnchor as made.
    float anchor[3] = {0.0f, 0.0f, 0.0f};
    // The flags the matrix read, with kFlagWorldNotIdentity as it was made.
    uint32_t flags = 0;
    // x to axisFactorZ as they were when the matrix was made.
    float inputs[24] = {};
};
static_assert(sizeof(WorldBlock) == 256, "four cache lines a block");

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
    float* worldMatrix() { return block_->matrix; }
    const float* worldMatrix() const { return block_->matrix; }
    float* normalRows() { return block_->matrix + 16; }
    static constexpr int kWorldBlockFloats = 28;

    // The store whose slot holds the block (null: the object's own).
    LayerFrameStore* worldBlockStore() const { return worldStore_; }
    int32_t worldBlockSlot() const { return worldSlot_; }
    // Moves the block, with what it was made from, into a store's slot (the
    // store's side of packing).
    void placeWorldBlock(LayerFrameStore* store, int32_t slot, WorldBlock* block) {
        std::memcpy(static_cast<void*>(block), block_, sizeof(WorldBlock));
        block_ = block;
        worldStore_ = store;
        worldSlot_ = slot;
    }
    // Moves the block back into the object (the store's side of leaving).
    void takeBackWorldBlock() {
        std::memcpy(static_cast<void*>(&ownBlock_), block_, sizeof(WorldBlock));
        block_ = &ownBlock_;
        worldStore_ = nullptr;
        worldSlot_ = -1;
    }
    const WorldBlock& worldBlock() const { return *block_; }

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

    // What the world matrix is made of: code that writes one of these
    // fields (x to axisFactorZ, or a flag the matrix reads) rather than
    // through a setter calls markWorldMoved() after it. The world pass reads
    // them only for an object marked so: the others' matrices are made from
    // the inputs their block keeps.
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f, scaleZ = 1.0f;
    float pivotX = 0.0f, pivotY = 0.0f, pivotZ = 0.0f;
    // Row by row: right, up, back.
    float rotationMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float inverseUnitScale = 1.0f;
    float unitScale = 1.0f;
    float unitOffset = 0.0f;
    float axisFactorX = 1.0f, axisFactorY = 1.0f, axisFactorZ = 1.0f;

private:
    // The block while no store holds it.
    WorldBlock ownBlock_;

public:
    // Changes whenever the world matrix is made again (0: never made, as
    // for a root the walk does not visit); children compare it with the
    // parent stamp they were made from.
    uint64_t worldStamp = 0;
    // World position from which children are placed.
    float childAnchor[3] = {0.0f, 0.0f, 0.0f};

private:
    int32_t worldSlot_ = -1;
    WorldBlock* block_ = &ownBlock_;
    LayerFrameStore* worldStore_ = nullptr;

public:
    // The walks' links (DisplayObject's tree), then what every walk reads
    // of every object, last (DisplayObject's walk fields follow): the flags
    // and the marks.
    DisplayObject* parent = nullptr;
    DisplayObject* visibleNext = nullptr;
    DisplayObject* visibleLast = nullptr;
    uint32_t flags = kFlagVisibleThread;
    // WorldMarks.
    uint8_t worldMarks = 0;

    // The next world matrix update recomputes, whatever it compares equal
    // (for code that wrote the matrix or an input it does not compare).
    void invalidateWorldMatrix() {
        block_->parentStamp = ~uint64_t(0);
        markWorldMoved();
    }
    // For a matrix written by hand: children recompute from it.
    void markWorldMatrixChanged() {
        worldStamp = block_->stamp = nextWorldStamp();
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

// Bitwise: a NaN input compares equal to itself, -0 and 0 differ.
inline bool sameWorldInputs(const float* a, const float* b) {
    uint32_t differ = 0;
    for (int i = 0; i < Object3D::kWorldInputCount; ++i) {
        uint32_t u, v;
        std::memcpy(&u, a + i, sizeof u);
        std::memcpy(&v, b + i, sizeof v);
        differ |= u ^ v;
    }
    return differ == 0;
}

inline bool Object3D::worldInputsStale(uint64_t parentStamp, uint32_t flagMask) const {
    const WorldBlock& seen = *block_;
    if (parentStamp != seen.parentStamp || ((flags ^ seen.flags) & flagMask) != 0) return true;
    return !sameWorldInputs(worldInputs(), seen.inputs);
}

inline bool Object3D::worldInputsChanged(uint64_t parentStamp, uint32_t flagMask) {
    if (!worldInputsStale(parentStamp, flagMask)) return false;
    WorldBlock& seen = *block_;
    std::memcpy(seen.inputs, worldInputs(), sizeof seen.inputs);
    seen.flags = (seen.flags & ~flagMask) | (flags & flagMask);
    seen.parentStamp = parentStamp;
    return true;
}

// Fills the basis rows for a rotation order from the three sines and
// cosines (x, y, z); false for an order outside 0-5.
bool rotationBasis(int order, const float sin[3], const float cos[3], float rows[9]);

}  // namespace keld
