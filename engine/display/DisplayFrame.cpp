// DisplayObject's per-frame side: visibility and the visible thread, hidden
// states, cumulative alpha and scale, the flush, billboards, cull modes,
// world matrices and the render visit. The flush runs from the application's
// pre-draw hook; hidden states follow every input-mode change.
#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>

#include "WorldMarksCheck.h"
#include "engine/app/Device.h"
#include "engine/app/RendererHooks.h"
#include "engine/core/math/Matrix.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Log.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/KdUniformBuffer.h"

namespace keld {

// --- Visibility ----------------------------------------------------------------

void DisplayObject::setVisible(int32_t counter) {
    if (counter == visibilityCounter) return;
    visibilityCounter = counter;
    refreshVisibility();
}

void DisplayObject::show() {
    if (visibilityCounter++ == 0) refreshVisibility();
}

void DisplayObject::hide() {
    if (visibilityCounter-- == 1) refreshVisibility();
}

void DisplayObject::addHiddenReason(uint32_t bit) {
    if (hiddenReasons & bit) return;
    hiddenReasons |= bit;
    refreshVisibility();
}

void DisplayObject::removeHiddenReason(uint32_t bit) {
    if (!(hiddenReasons & bit)) return;
    hiddenReasons &= ~bit;
    refreshVisibility();
}

void DisplayObject::setHiddenStates(uint32_t mask) {
    hiddenStates = (hiddenStates & ~5u) | mask | (mask != 0 ? 4u : 0u);
    onDisplayStateChanged();
}

void DisplayObject::onDisplayStateChanged() {
    const int mode = Device::inputMode();
    const bool hiddenInMode = mode >= 0 && mode < 32 && ((hiddenStates >> mode) & 1u);
    const bool hidden = (hiddenReasons & 1u) != 0;
    if (hiddenInMode && !hidden) {
        hiddenReasons |= 1u;
        refreshVisibility();
    } else if (!hiddenInMode && hidden) {
        hiddenReasons &= ~1u;
        refreshVisibility();
    }
}

void DisplayObject::refreshVisibility() {
    const bool hidden = visibilityCounter < 1 || hiddenReasons != 0 || alphaByte == 0 ||
                        !(std::fabs(cumulativeScale) >= 0.0001f) || effectiveClipRect.width == 0xFFFF;
    // Always culled with its subtree (not a model or primitive): out of the thread.
    const bool culledOut = cullMode == 2 && cullSubtree == 1;
    if (hidden || culledOut) {
        if (flags & kFlagVisibleThread) {
            unlinkVisible();
            flags &= ~uint32_t(kFlagVisibleThread);
        }
        return;
    }
    if (flags & kFlagVisibleThread) return;
    flags |= kFlagVisibleThread;
    if (parent) insertVisible();
}

bool DisplayObject::isVisibleInHierarchy() const {
    float product = 1.0f;
    for (const DisplayObject* o = this; o; o = o->parent) {
        if (o->visibilityCounter < 1 || o->hiddenReasons != 0 || o->cullMode == 2) return false;
        product *= o->alpha;
    }
    // NaN counts as hidden too.
    return product > 0.0f;
}

// --- Cumulative values -----------------------------------------------------------

namespace {

void applyCumulative(DisplayObject& o, float parentScale, float parentAlpha) {
    const float ax = std::fabs(o.scaleX), ay = std::fabs(o.scaleY), az = std::fabs(o.scaleZ);
    const float smallest = std::min({ax, ay, az});
    const float largest = std::max({ax, ay, az});
    const float scale = smallest - 0.0001f < 0.0f ? 0.0f : parentScale * largest;
    o.cumulativeScale = o.cumulativeScaleCopy = scale;
    o.cumulativeAlpha = o.alpha * parentAlpha;
    // NaN and negative alphas count as 0.
    const float scaled = o.cumulativeAlpha * 255.0f;
    const int n = scaled > 0.0f ? int(std::min(scaled, 256.0f)) : 0;
    o.alphaByte = uint8_t(n < 4 ? 0 : n > 251 ? 255 : n);
    o.refreshVisibility();
}

}  // namespace

void DisplayObject::updateCumulative() {
    if (!parent) {
        applyCumulative(*this, 1.0f, 1.0f);
        return;
    }
    applyCumulative(*this, parent->cumulativeScale, parent->cumulativeAlpha);
}

void DisplayObject::updateCumulativeRoot() { applyCumulative(*this, 1.0f, 1.0f); }

// --- Flush -------------------------------------------------------------------------

void DisplayObject::flushInvalidations() {
    if (!cumulativeInvalidatedList.empty()) {
        cumulativeInvalidatedList.drain([](Object3D* queued) {
            auto* o = static_cast<DisplayObject*>(queued);
            DisplayObject* start = o;
            if (!o->parent) {
                o->updateCumulativeRoot();
                if (o->subtreeLast == o) return;
                start = o->preorderNext;
            }
            DisplayObject* const last = o->subtreeLast;
            for (DisplayObject* n = start; n; n = n->preorderNext) {
                n->updateCumulative();
                if (n == last) break;
            }
        });
    }
    if (!rotationInvalidatedObjects.empty()) {
        rotationInvalidatedObjects.drain([](Object3D* o) { o->updateRotationMatrix(); });
    }
    if (!dimensionsInvalidatedList.empty()) {
        dimensionsInvalidatedList.drain([](DisplayObject* o) { o->onDimensionsChanged(); });
    }
    for (DisplayObject* o = billboardList.head(); o; o = BillboardList::next(o)) o->updateRotationMatrix();
}

// --- Billboards and culling -----------------------------------------------------------

void DisplayObject::setBillboardMode(int mode) {
    if (mode == billboardMode) return;
    billboardMode = mode;
    markWorldMoved();
    if (mode == 0) {
        flags &= ~uint32_t(kFlagBillboard);
        billboardList.remove(this);
        return;
    }
    if (mode == 1) {
        flags |= kFlagBillboard | kFlagBillboardUpright;
    } else {
        rotationX = 0.0f;
        rotationY = 0.0f;
        queueRotation();
        flags |= kFlagBillboard | kFlagLocalTransform | kFlagRotationDirty | kFlagSinCosX | kFlagSinCosY;
        flags &= ~uint32_t(kFlagBillboardUpright);
    }
    billboardList.append(this);
}

void DisplayObject::markCulled(int mode) {
    switch (mode) {
        case 0: cullFrame = 0; break;
        case 1:
            cullFrame = -1;
            culledThisFrame = 0;
            break;
        case 2:
            cullFrame = -1;
            culledThisFrame = 1;
            break;
        default: break;
    }
}

void DisplayObject::markSubtreeAlwaysCulled() {
    for (DisplayObject* n = this;; n = n->preorderNext) {
        n->cullFrame = -1;
        n->culledThisFrame = 1;
        if (n == subtreeLast) break;
    }
}

void DisplayObject::remarkSubtreeFromOwnModes() {
    DisplayObject* const last = subtreeLast;
    for (DisplayObject* n = this; n;) {
        if (n->cullMode == 2 && (n->cullSubtree & 1)) {
            n->markSubtreeAlwaysCulled();
            if (n->subtreeLast == last) break;
            n = n->subtreeLast->preorderNext;
            continue;
        }
        n->markCulled(n->cullMode);
        if (n == last) break;
        n = n->preorderNext;
    }
}

void DisplayObject::setCullMode(int mode, bool subtree) {
    const uint8_t newSubtree = uint8_t((cullSubtree & ~1u) | (subtree ? 1u : 0u));
    if (mode == cullMode && newSubtree == cullSubtree) return;
    const bool wasSubtreeCulled = cullMode == 2 && (cullSubtree & 1);
    cullMode = uint8_t(mode);
    cullSubtree = newSubtree;
    refreshVisibility();
    const bool isSubtreeCulled = cullMode == 2 && (cullSubtree & 1);
    if (isSubtreeCulled && !wasSubtreeCulled) {
        markSubtreeAlwaysCulled();
    } else if (wasSubtreeCulled && !isSubtreeCulled) {
        remarkSubtreeFromOwnModes();
    } else {
        markCulled(cullMode);
    }
}

void DisplayObject::setCullModeRecursive(int mode) {
    setCullMode(mode, true);
    PinnedChildren pinned(generations_);
    for (DisplayObject* child : pinned) child->setCullModeRecursive(mode);
}

// --- World matrix ------------------------------------------------------------------------

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

using WorldLanes = float __attribute__((vector_size(16)));

inline WorldLanes loadWorldLanes(const float* from) {
    WorldLanes lanes;
    std::memcpy(&lanes, from, sizeof lanes);
    return lanes;
}

inline void storeWorldLanes(float* to, WorldLanes lanes) { std::memcpy(to, &lanes, sizeof lanes); }

// The lines a world matrix is made from and written to: the inputs, the
// stamp, anchor, flags and links, and the walk's fields after them (the
// block is wherever its pointer says: not read ahead).
inline void prefetchWorldBlock(const DisplayObject* o) {
    const char* inputs = reinterpret_cast<const char*>(o->worldInputs());
    __builtin_prefetch(inputs);
    __builtin_prefetch(inputs + 64);
    const char* tail = reinterpret_cast<const char*>(&o->worldStamp);
    for (int offset = 0; offset < 192; offset += 64) __builtin_prefetch(tail + offset);
}

// The world pass: the object's head (its class) and its world block.
void prefetchWorldPass(const DisplayObject* o) {
    __builtin_prefetch(o);
    prefetchWorldBlock(o);
}

}  // namespace


namespace {

void abortOnUnannouncedWorldWrite(DisplayObject& object) {
    int status = 0;
    char* type = abi::__cxa_demangle(typeid(object).name(), nullptr, nullptr, &status);
    const DisplayObject* p = object.parent;
    KELD_LOG_ERROR(
        "a world-matrix input of a %s (class %s, name \"%s\", parent a %s) changed without markWorldMoved(): "
        "x, y, z, scale, pivot, rotationMatrix, unit scale, axis factors or a transform flag was written "
        "directly, so the world pass skipped it; write it through its setter or call markWorldMoved() after "
        "the write",
        status == 0 && type ? type : typeid(object).name(), object.getClassName().c_str(), object.getName().c_str(),
        p ? p->getClassName().c_str() : "none");
    std::free(type);
    std::abort();
}

}  // namespace

bool DisplayObject::worldPassMadeMatrices = false;
bool DisplayObject::worldPassesChecked = true;
bool DisplayObject::walkLoadsAhead = false;
DisplayObject::UnannouncedWorldWriteHandler DisplayObject::unannouncedWorldWrite = &abortOnUnannouncedWorldWrite;

void DisplayObject::updateWorldMatrix() {
    const DisplayObject* const p = parent;
    // A custom matrix is written through its pointer and a camera-facing
    // pivot follows the camera: neither is compared, both are made each time.
    const bool always = (flags & kFlagCustomMatrix) || (flags & (kFlagBillboard | kFlagPivot)) == (kFlagBillboard | kFlagPivot);
    if (always) {
        // The world pass comes back to it every time.
        worldMarks |= kWorldMadeEachPass;
        markAncestorsMoved();
    }
    if (!worldInputsChanged(p ? p->worldStamp : 0, kWorldMatrixFlags) && !always) return;
    uint32_t made = flags;
    makeWorldMatrix(worldMatrix(), childAnchor, made);
    noteWorldMatrixMade(made);
}

void DisplayObject::noteWorldMatrixMade(uint32_t madeFlags) {
    WorldBlock& block = const_cast<WorldBlock&>(worldBlock());
    worldStamp = block.stamp = nextWorldStamp();
    flags = (flags & ~uint32_t(kFlagWorldNotIdentity)) | (madeFlags & kFlagWorldNotIdentity);
    block.flags = (block.flags & ~uint32_t(kFlagWorldNotIdentity)) | (madeFlags & kFlagWorldNotIdentity);
    std::memcpy(block.anchor, childAnchor, sizeof block.anchor);
    // The renderer uploads the block again (no frame number is -1).
    if (matrixBuffer) matrixBuffer->frameStamp = -1;
}

WorldParentView DisplayObject::worldParentView(const DisplayObject* p) {
    static const float kNoInputs[kWorldInputCount] = {0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0,
                                                      0, 0, 1, 1, 1, 0, 1, 1, 1};
    static const float kNoAnchor[3] = {0.0f, 0.0f, 0.0f};
    if (!p) return {0u, kIdentity, kNoInputs, kNoAnchor};
    return {p->flags, p->worldMatrix(), p->worldInputs(), p->childAnchor};
}

void DisplayObject::makeWorldMatrix(float* w, float childAnchor[3], uint32_t& worldFlags) const {
    const bool custom = (flags & kFlagCustomMatrix) && customMatrix;
    composeWorldMatrix(flags, worldInputs(), custom ? customMatrix.get() : nullptr, layer, worldParentView(parent), w,
                       childAnchor, worldFlags);
}

void DisplayObject::composeWorldMatrix(uint32_t flags, const float* in, const float* customMatrix, const Layer* layer,
                                       const WorldParentView& p, float* w, float childAnchor[3],
                                       uint32_t& worldFlags) {
    // The inputs in their order from x (Object3D::worldInputs).
    const float x = in[0], y = in[1], z = in[2];
    const float scaleX = in[3], scaleY = in[4], scaleZ = in[5];
    const float pivotX = in[6], pivotY = in[7], pivotZ = in[8];
    const float* const rotationMatrix = in + 9;
    const float inverseUnitScale = in[18], u = in[19], o = in[20];
    const float factor[3] = {in[21], in[22], in[23]};
    const uint32_t parentFlags = p.flags;
    const float* const pw = p.matrix;
    // The parent's inverse unit scale, unit offset and axis factors.
    const float parentInverse = p.inputs[18], parentOffset = p.inputs[20];
    const float* const parentFactor = p.inputs + 21;
    const bool ownUnit = (flags & kFlagUnitScale) != 0;

    if (customMatrix) {
        float m[16];
        std::copy(customMatrix, customMatrix + 16, m);
        const float scale[3] = {scaleX, scaleY, scaleZ};
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 4; ++r) m[c * 4 + r] *= scale[c];
        const float pi = parentInverse;
        const float pf[3] = {parentFactor[0], parentFactor[1], parentFactor[2]};
        const float po = parentOffset;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) m[c * 4 + r] *= pi * pf[r];
        m[12] -= po;
        m[13] -= po;
        m[14] -= po;
        multiplyMatrix4(w, m, pw);
        childAnchor[0] = w[12], childAnchor[1] = w[13], childAnchor[2] = w[14];
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 4; ++r) w[c * 4 + r] *= u;
        for (int r = 0; r < 3; ++r) w[12 + r] += o * (w[r] + w[4 + r] + w[8 + r]);
        worldFlags |= kFlagWorldNotIdentity;
    } else if (flags & kFlagLocalTransform) {
        // The parent's axes (with its axis factors) or, below an identity
        // parent, the unit axes.
        const bool parentPlaced = (parentFlags & kFlagWorldNotIdentity) != 0;
        // Four lanes a column (the fourth unused): each lane makes the same
        // products and sums in the same order as one row would alone.
        WorldLanes basis[3];
        float pi = 1.0f;
        WorldLanes anchor = {0.0f, 0.0f, 0.0f, 0.0f};
        if (parentPlaced) {
            for (int j = 0; j < 3; ++j) basis[j] = loadWorldLanes(pw + j * 4) * parentFactor[j];
            pi = parentInverse;
            anchor = WorldLanes{p.anchor[0], p.anchor[1], p.anchor[2], 0.0f};
        } else {
            basis[0] = WorldLanes{1.0f, 0.0f, 0.0f, 0.0f};
            basis[1] = WorldLanes{0.0f, 1.0f, 0.0f, 0.0f};
            basis[2] = WorldLanes{0.0f, 0.0f, 1.0f, 0.0f};
        }
        float b[4];
        storeWorldLanes(b, pi * (basis[0] * x + basis[1] * y + basis[2] * z) + anchor);
        const float k = pi * u;
        const float scale[3] = {scaleX, scaleY, scaleZ};
        float col[3][4];
        for (int j = 0; j < 3; ++j) {
            const float* row = rotationMatrix + j * 3;
            const float s = scale[j] * factor[j] * k;
            storeWorldLanes(col[j], (basis[0] * row[0] + basis[1] * row[1] + basis[2] * row[2]) * s);
        }
        const bool facesCamera = (flags & kFlagBillboard) && (flags & kFlagPivot) && layer;
        const float pivot[3] = {pivotX, pivotY, facesCamera ? 0.0f : pivotZ};
        const bool pivotToChildren = (flags & kFlagPivotAppliesToChildren) && (flags & kFlagHasChildren);
        const float i = inverseUnitScale;
        float t[3] = {b[0], b[1], b[2]};
        if (ownUnit || !parentPlaced) {
            // The pivot with its axis factors; the unit offset after it.
            if (flags & kFlagPivot) {
                for (int j = 0; j < 3; ++j) {
                    const float w_j = pivot[j] * i * factor[j];
                    for (int r = 0; r < 3; ++r) t[r] -= col[j][r] * w_j;
                }
            }
            const bool anchorAtPivot = (flags & kFlagPivot) && pivotToChildren;
            for (int r = 0; r < 3; ++r) childAnchor[r] = anchorAtPivot ? t[r] : b[r];
            if (ownUnit) {
                for (int r = 0; r < 3; ++r) t[r] += o * (col[0][r] + col[1][r] + col[2][r]);
            }
        } else if (flags & kFlagPivot) {
            for (int j = 0; j < 3; ++j) {
                const float w_j = pivot[j] * i;
                for (int r = 0; r < 3; ++r) t[r] -= col[j][r] * w_j;
            }
            for (int r = 0; r < 3; ++r) childAnchor[r] = pivotToChildren ? t[r] : b[r];
        } else {
            for (int r = 0; r < 3; ++r) childAnchor[r] = b[r];
        }
        LayerCameraView view;
        if (facesCamera && layer->cameraView(view)) {
            // Pulled toward the camera by the pivot's depth.
            float d[3] = {view.position[0] - b[0], view.position[1] - b[1], view.position[2] - b[2]};
            const float lengthSquared = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            if (lengthSquared > 1.0000001e-6f) {
                const float inverse = 1.0f / std::sqrt(lengthSquared);
                for (float& c : d) c *= inverse;
            }
            for (int r = 0; r < 3; ++r) {
                childAnchor[r] -= pivotZ * d[r];
                t[r] -= pivotZ * d[r];
            }
        }
        for (int j = 0; j < 3; ++j)
            for (int r = 0; r < 3; ++r) w[j * 4 + r] = col[j][r];
        w[12] = t[0], w[13] = t[1], w[14] = t[2];
        worldFlags |= kFlagWorldNotIdentity;
    } else if (parentFlags & kFlagWorldNotIdentity) {
        // No transform of its own: the parent's axes from the parent's anchor.
        float col[3][3];
        if (parentFlags & kFlagUnitScale) {
            const float k = u * parentInverse;
            const float pf[3] = {parentFactor[0], parentFactor[1], parentFactor[2]};
            for (int j = 0; j < 3; ++j)
                for (int r = 0; r < 3; ++r) col[j][r] = pw[j * 4 + r] * k * pf[j] * factor[j];
        } else if (ownUnit) {
            for (int j = 0; j < 3; ++j)
                for (int r = 0; r < 3; ++r) col[j][r] = pw[j * 4 + r] * u * factor[j];
        } else {
            for (int j = 0; j < 3; ++j)
                for (int r = 0; r < 3; ++r) col[j][r] = pw[j * 4 + r];
        }
        float t[3] = {p.anchor[0], p.anchor[1], p.anchor[2]};
        for (int r = 0; r < 3; ++r) childAnchor[r] = t[r];
        if (ownUnit) {
            for (int r = 0; r < 3; ++r) t[r] += o * (col[0][r] + col[1][r] + col[2][r]);
        }
        for (int j = 0; j < 3; ++j)
            for (int r = 0; r < 3; ++r) w[j * 4 + r] = col[j][r];
        w[12] = t[0], w[13] = t[1], w[14] = t[2];
        worldFlags |= kFlagWorldNotIdentity;
    } else {
        std::copy(kIdentity, kIdentity + 16, w);
        if (ownUnit) {
            for (int j = 0; j < 3; ++j) {
                w[j * 5] = u * factor[j];
                w[12 + j] = o * u * factor[j];
            }
        }
        childAnchor[0] = childAnchor[1] = childAnchor[2] = 0.0f;
        worldFlags &= ~uint32_t(kFlagWorldNotIdentity);
    }
}

#if KELD_VERIFY_WORLD_MARKS
namespace {

// A layer's packed thread, when it is current, is its visible thread.
void verifyFrameStore(DisplayObject* root) {
    const LayerFrameStore& store = static_cast<Layer*>(root)->frameStore();
    std::string differs = store.mismatch(root);
    if (differs.empty()) differs = store.matrixMismatch(root);
    if (differs.empty()) return;
    KELD_LOG_ERROR("the packed thread of a %s (name \"%s\") differs from its visible thread: %s",
                   root->getClassName().c_str(), root->getName().c_str(), differs.c_str());
    std::abort();
}

// After a pass every object below the root was made from its inputs as they
// are now, or is made by every pass: any other was written without a mark,
// and the frame would draw it where it was.
void verifyWorldPassMarks(DisplayObject* root) {
    if (!DisplayObject::worldPassesChecked) return;
    if (root->layer == root) verifyFrameStore(root);
    if (root->visibleLast == root) return;
    const DisplayObject* const end = root->visibleLast->visibleNext;
    for (DisplayObject* n = root->visibleNext; n != end; n = n->visibleNext) {
        if (n->worldMarks & (kWorldMoved | kWorldMadeEachPass)) continue;
        const DisplayObject* p = n->parent;
        if (n->worldInputsStale(p ? p->worldStamp : 0, kWorldMatrixFlags)) DisplayObject::unannouncedWorldWrite(*n);
    }
}

}  // namespace
#endif

void DisplayObject::updateWorldMatrices() {
    if (layer == this && LayerFrameStore::packedWalks()) {
        // A layer runs the pass over its packed thread.
        LayerFrameStore& store = static_cast<Layer*>(this)->frameStore();
        store.sync(this);
        // Cleared first: objects made by every pass mark it again.
        const bool any = worldMarks != 0;
        worldMarks = 0;
        if (any) store.makeWorldMatrices();
#if KELD_VERIFY_WORLD_MARKS
        verifyWorldPassMarks(this);
#endif
        return;
    }
    const bool any = worldMarks != 0;
    worldMarks = 0;
    if (any && visibleLast != this) {
        // Along the visible thread, as the render walk: a hidden subtree keeps
        // its marks and is made again when it is shown (insertVisible marks it).
        const DisplayObject* const end = visibleLast->visibleNext;
        for (DisplayObject* n = visibleNext; n != end;) {
            const uint8_t marks = n->worldMarks;
            if (marks & (kWorldMoved | kWorldMadeEachPass)) {
                // Everything below follows a moved object: its parent stamp changed.
                const DisplayObject* const stop = n->visibleLast->visibleNext;
                for (DisplayObject* m = n; m != stop;) {
                    DisplayObject* const following = m->visibleNext;
                    if (following && following != stop) prefetchWorldPass(following);
                    m->worldMarks = 0;
                    m->updateWorldMatrix();
                    m = following;
                }
                n = const_cast<DisplayObject*>(stop);
            } else if (marks & kSubtreeMoved) {
                n->worldMarks = 0;
                n = n->visibleNext;
            } else {
                n = n->visibleLast->visibleNext;
            }
        }
    }
#if KELD_VERIFY_WORLD_MARKS
    verifyWorldPassMarks(this);
#endif
}

void DisplayObject::renderVisibleRange() {
    if (layer == this && LayerFrameStore::packedWalks()) {
        // A layer walks its packed thread.
        static_cast<Layer*>(this)->frameStore().renderWalk(this);
#if KELD_VERIFY_WORLD_MARKS
        verifyWorldPassMarks(this);
#endif
        return;
    }
    worldMarks = 0;
    const DisplayObject* const last = visibleLast;
    const bool outer = worldPassMadeMatrices;
    worldPassMadeMatrices = true;
    // The world pass done on the way: from a moved object to the end of its
    // range everything is made (the parent stamps changed); elsewhere the
    // matrices are taken as they are.
    bool inMoved = false;
    const DisplayObject* movedEnd = nullptr;
    for (DisplayObject* n = last == this ? nullptr : visibleNext; n;) {
        if (inMoved && n == movedEnd) inMoved = false;
        if (!inMoved && (n->worldMarks & (kWorldMoved | kWorldMadeEachPass))) {
            inMoved = true;
            movedEnd = n->visibleLast->visibleNext;
        }
        if (inMoved) {
            n->worldMarks &= uint8_t(~(kWorldMoved | kWorldMadeEachPass));
            n->updateWorldMatrix();
        }
        if (visitWithRevisits(n)) {
            // Everything marked below is reached now.
            n->worldMarks &= uint8_t(~kSubtreeMoved);
            if (n == last) break;
            n = n->visibleNext;
        } else {
            // The subtree is skipped: on after its last visible object. It
            // keeps its marks for a later walk (and, below an object made
            // here, its children are marked to follow it then), so the
            // ancestors lead the world pass there again.
            if (inMoved) {
                for (DisplayObject* child : n->children()) child->worldMarks |= kWorldMoved;
            }
            if ((n->worldMarks & kSubtreeMoved) || (inMoved && n->hasChildren())) {
                n->worldMarks |= kSubtreeMoved;
                n->markAncestorsMoved();
            }
            const DisplayObject* end = n->visibleLast;
            if (n == last || end == last) break;
            n = end->visibleNext;
        }
    }
    worldPassMadeMatrices = outer;
#if KELD_VERIFY_WORLD_MARKS
    verifyWorldPassMarks(this);
#endif
}

// --- Render visit -------------------------------------------------------------------------

namespace {

// The lines a visit reads: the world pass's, and the cull fields.
void prefetchForVisit(const DisplayObject* o) {
    prefetchWorldPass(o);
    __builtin_prefetch(&o->cullMode);
}

}  // namespace

template <bool kPlain>
bool DisplayObject::visitAs() {
    // The walk goes on along the visible thread: the next object (and, once
    // its links are in, the one after it) load while this matrix is made.
    const DisplayObject* const next = walkLoadsAhead ? nullptr : visibleNext;
    if (next) prefetchForVisit(next);
    // In a layer's walk the matrix was made as the walk reached the object;
    // marked since (by its own visit): made again here, its subtree next frame.
    if (!worldPassMadeMatrices || (worldMarks & kWorldMoved)) {
        if constexpr (kPlain) {
            DisplayObject::updateWorldMatrix();
        } else {
            updateWorldMatrix();
        }
    }
    if (next && next->visibleNext) prefetchForVisit(next->visibleNext);
    if (flags & kFlagDrawable) {
        const int32_t frame = renderFrameNumber();
        if (cullMode != 0) {
            // -1 (always) passes every frame. Culled with the subtree bit, the
            // subtree goes too, as it does after a failed cull test.
            if (uint32_t(cullFrame) >= uint32_t(frame) && culledThisFrame) return !(cullSubtree & 1);
        } else {
            bool culled;
            if constexpr (kPlain) {
                culled = DisplayObject::isCulled();
            } else {
                culled = isCulled();
            }
            cullFrame = frame;
            if (culled) {
                culledThisFrame = 1;
                return !(cullSubtree & 1);
            }
            culledThisFrame = 0;
        }
        if (maskId != 0 && maskStencilOnly) return !maskSkipsSubtree;
        if constexpr (kPlain) {
            // DisplayObject::render with the class's own record steps.
            noteRendered();
            if (DisplayObject::prepareRenderRecord(primaryRecord)) DisplayObject::submitRenderRecord(primaryRecord);
        } else {
            render();
        }
        return true;
    }
    if (maskId != 0 && maskStencilOnly && maskSkipsSubtree) {
        for (DisplayObject* n = this; n != visibleLast;) {
            n = n->visibleNext;
            if (!n) break;
            n->updateWorldMatrix();
        }
        return false;
    }
    return true;
}

bool DisplayObject::renderVisit() { return visitAs<false>(); }

bool DisplayObject::visitAsDisplayObject() {
    bool enter = visitAs<true>();
    while (enter && revisitRequested) {
        revisitRequested = 0;
        enter = visitAs<true>();
    }
    return enter;
}

void DisplayObject::noteRendered() {
    if (!(flags & kFlagIn3DLayer) && notifiesLayerQueue && layer) layer->markOrderedQueueChanged();
    lastRenderFrame = renderFrameNumber();
}

void DisplayObject::render() {
    noteRendered();
    if (prepareRenderRecord(primaryRecord)) submitRenderRecord(primaryRecord);
}

// --- Frame hooks -----------------------------------------------------------------------------

namespace {

void flushBeforeDraw(KeldApplication&) { DisplayObject::flushInvalidations(); }

// Every input-mode change re-evaluates the hidden states, so an object hidden
// in one mode comes back in the others.
void onInputDeviceChanged(Event*) {
    for (DisplayObject* o = DisplayObject::allDisplayObjects.head(); o;) {
        DisplayObject* following = DisplayObject::AllList::next(o);
        o->onDisplayStateChanged();
        o = following;
    }
}

void addDisplayListHooks() {
    GlobalEvents::addEventListener(GlobalEvents::INPUT_DEVICE_CHANGED, FunctionFunctor<Event*>(&onInputDeviceChanged));
    setPreDrawHook(&flushBeforeDraw);
}

void removeDisplayListHooks() {
    GlobalEvents::removeEventListener(GlobalEvents::INPUT_DEVICE_CHANGED, FunctionFunctor<Event*>(&onInputDeviceChanged));
    if (preDrawHook() == &flushBeforeDraw) setPreDrawHook(nullptr);
}

}  // namespace

INITIALIZER(addDisplayListHooks, removeDisplayListHooks);

}  // namespace keld
