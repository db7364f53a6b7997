#include "engine/display/LayerFrameStore.h"

#include <cstdio>
#include <cstdlib>

#include "WorldMarksCheck.h"
#include "engine/core/os/Log.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/scene/Camera.h"

namespace keld {

uint64_t LayerFrameStore::threadGeneration_ = 1;
bool LayerFrameStore::packedWalks_ = true;
bool LayerFrameStore::skipsCulledVisits_ = true;
uint64_t LayerFrameStore::slotGenerationCounter_ = 0;

namespace {

// The lines of an object a world matrix is made from and written to: its
// head (the class), the flags, inputs, links, stamps and the matrix.
inline void prefetchWorldLines(const DisplayObject* o) {
    __builtin_prefetch(o);
    const char* block = reinterpret_cast<const char*>(&o->flags);
    for (int offset = 0; offset < 384; offset += 64) __builtin_prefetch(block + offset);
}

// The lines every visit reads: the head (the class), the marks and links,
// the cull and mask fields, and the texture a drawable's geometry step
// checks. The world block is left to the world pass: an object that did not
// move is not made, and loading its matrix lines early only crowds out the
// lines its visit reads.
inline void prefetchVisitLines(const DisplayObject* o) {
    __builtin_prefetch(o);
    __builtin_prefetch(&o->flags);
    __builtin_prefetch(&o->worldMarks);
    __builtin_prefetch(&o->cullMode);
    __builtin_prefetch(&o->texture);
}

// A drawable's render record, which its visit prepares and submits: loaded
// once the object's lines are in (a step after prefetchVisitLines), as the
// record lies elsewhere on the heap. Not for models: their visit reads its
// entries' records, after a cull test that drops many of them.
inline void prefetchRecordLines(const DisplayObject* o) {
    const char* record = reinterpret_cast<const char*>(o->primaryRecord);
    if (!record || (o->flags & (kFlagDrawable | kFlagModel)) != kFlagDrawable) return;
    for (size_t offset = 0; offset < sizeof(RenderRecord); offset += 64) __builtin_prefetch(record + offset);
}

// The further lines a skipped culled visit compares.
inline void prefetchCulledLines(const DisplayObject* o) {
    __builtin_prefetch(&o->cullFrame);
    __builtin_prefetch(&o->cumulativeScale);
    __builtin_prefetch(&o->farDistance);
}

// DisplayObject::visitWithRevisits, here where the walk's loop can take it
// in: the call is made for every object the walk reaches.
inline bool visitInPackedWalk(DisplayObject* o) {
    bool enter = o->renderVisit();
    while (enter && o->isRevisitRequested()) {
        o->revisitRequested = 0;
        enter = o->renderVisit();
    }
    return enter;
}

// How far ahead the walks load objects: the next few are known from the
// array, not from the current object's links.
constexpr int32_t kLookAhead = 4;
constexpr int32_t kRecordLookAhead = 2;

}  // namespace

void LayerFrameStore::sync(DisplayObject* root) {
    if (!isCurrent(root)) rebuild(root);
}

void LayerFrameStore::freeCullSlots() {
    spheres_.clear();
    sides_.clear();
    slotGeneration_ = ++slotGenerationCounter_;
}

int32_t LayerFrameStore::claimCullSlot() {
    // Slots of drawables that left without a thread change stay taken until
    // the next packing; past this many the store starts over.
    if (sides_.size() >= 4 * objects_.size() + 1024) freeCullSlots();
    const int32_t slot = int32_t(sides_.size());
    spheres_.resize(spheres_.size() + kSphereFloats, 0.0f);
    sides_.push_back(kSideUnknown);
    return slot;
}

void LayerFrameStore::writeCullSphere(int32_t slot, const float centre[3], float radius, float farDistance) {
    ++slotUses_;
    float* sphere = &spheres_[size_t(slot) * kSphereFloats];
    sphere[0] = centre[0];
    sphere[1] = centre[1];
    sphere[2] = centre[2];
    sphere[3] = radius;
    sphere[4] = farDistance;
    // Tested at the next walk.
    sides_[size_t(slot)] = kSideUnknown;
}

void LayerFrameStore::testCullSpheres(DisplayObject* root) {
    const Camera* camera = static_cast<Layer*>(root)->camera;
    if (!camera || sides_.empty()) return;
    camera->worldSphereSides(spheres_.data(), int32_t(sides_.size()), sides_.data());
    ++cullTests_;
    sidesValid_ = true;
}

void LayerFrameStore::noteCulledVisit(DisplayObject* object, int32_t firstSlot, int32_t slotCount) {
    // Only the object the walk is visiting: one drawn through another's
    // visit is not at that index.
    if (visiting_ < 0 || objects_[size_t(visiting_)] != object || slotCount <= 0 || firstSlot < 0 ||
        size_t(firstSlot) + size_t(slotCount) > sides_.size())
        return;
    CulledVisit& visit = culledVisits_[size_t(visiting_)];
    visit.object = object;
    visit.slotGeneration = slotGeneration_;
    visit.worldStamp = object->worldStamp;
    visit.firstSlot = firstSlot;
    visit.slotCount = slotCount;
    visit.frame = object->cullFrame;
    visit.cumulativeScale = object->cumulativeScale;
    visit.farDistance = object->farDistance;
    visit.cullVolumeStamp = object->cullVolumeStamp;
}

bool LayerFrameStore::culledVisitHolds(const CulledVisit& visit, const DisplayObject* o) const {
    constexpr uint32_t kShape = kFlagDrawable | kFlagIn3DLayer | kFlagClip;
    // Stamp 0 is a matrix the pass never made: its centre is made afresh.
    if (visit.object != o || visit.slotGeneration != slotGeneration_ || visit.worldStamp == 0 ||
        o->worldStamp != visit.worldStamp || o->cullFrame != visit.frame || !o->culledThisFrame ||
        o->cullMode != 0 || o->maskId != 0 || o->revisitRequested ||
        (o->flags & kShape) != (kFlagDrawable | kFlagIn3DLayer) || o->cullVolumeStamp != visit.cullVolumeStamp || o->cumulativeScale != visit.cumulativeScale ||
        o->farDistance != visit.farDistance)
        return false;
    const uint8_t* sides = sides_.data() + visit.firstSlot;
    for (int32_t k = 0; k < visit.slotCount; ++k) {
        if (sides[k] != uint8_t(Camera::SphereSide::Outside)) return false;
    }
    return true;
}

void LayerFrameStore::rebuild(DisplayObject* root) {
    if (lastWalkUses_ * 2 < sides_.size()) freeCullSlots();
    objects_.clear();
    parents_.clear();
    ends_.clear();
    culledVisits_.clear();
    root_ = root;
    generation_ = threadGeneration_;
    ++rebuilds_;
    if (root->visibleLast == root) return;
    // The open ancestors of the object being packed, innermost last: a
    // range ends where the thread leaves it.
    std::vector<int32_t>& open = openRanges_;
    open.clear();
    const DisplayObject* const last = root->visibleLast;
    for (DisplayObject* n = root->visibleNext; n; n = n->visibleNext) {
        const int32_t index = int32_t(objects_.size());
        while (!open.empty() && objects_[size_t(open.back())] != n->parent) {
            ends_[size_t(open.back())] = index;
            open.pop_back();
        }
        objects_.push_back(n);
        parents_.push_back(open.empty() ? -1 : open.back());
        ends_.push_back(index + 1);
        open.push_back(index);
        if (n == last) break;
    }
    const int32_t count = int32_t(objects_.size());
    for (int32_t index : open) ends_[size_t(index)] = count;
    open.clear();
    culledVisits_.resize(objects_.size());
}

void LayerFrameStore::makeRange(int32_t first, int32_t end) {
    DisplayObject* const* const objects = objects_.data();
    for (int32_t k = first; k < end; ++k) {
        if (k + kLookAhead < end) prefetchWorldLines(objects[k + kLookAhead]);
        DisplayObject* const o = objects[k];
        o->worldMarks = 0;
        o->updateWorldMatrix();
    }
}

void LayerFrameStore::makeWorldMatrices() {
    const int32_t count = size();
    DisplayObject* const* const objects = objects_.data();
    const int32_t* const ends = ends_.data();
    // As the thread's pass: a subtree without marks is jumped over, one with
    // a moved descendant is entered, a moved object's range made whole (its
    // children's parent stamp changed).
    for (int32_t i = 0; i < count;) {
        DisplayObject* const o = objects[i];
        const uint8_t marks = o->worldMarks;
        if (marks & (kWorldMoved | kWorldMadeEachPass)) {
            makeRange(i, ends[i]);
            i = ends[i];
        } else if (marks & kSubtreeMoved) {
            o->worldMarks = 0;
            ++i;
        } else {
            i = ends[i];
        }
    }
}

void LayerFrameStore::renderWalk(DisplayObject* root) {
    sync(root);
    // Cleared first: objects made by every pass mark it again. An unmarked
    // root has nothing marked below it: the pass is not run.
    const bool any = root->worldMarks != 0;
    root->worldMarks = 0;
    if (any) makeWorldMatrices();
    // Every drawable's sphere against the camera before any visit.
    const bool outerSides = sidesValid_;
    sidesValid_ = false;
    slotUses_ = 0;
    testCullSpheres(root);
    // A culled visit hands over its shadow casters unless the renderer
    // skips those: then it is not skipped.
    const IGraphics* graphics = graphicsInstance();
    const bool skips = skipsCulledVisits_ && sidesValid_ && (!graphics || graphics->skipCulledShadowCasters != 0);
    const int32_t frame = renderFrameNumber();
    const int32_t outerVisiting = visiting_;
    const bool outer = DisplayObject::worldPassMadeMatrices;
    DisplayObject::worldPassMadeMatrices = true;
    const uint64_t generation = threadGeneration_;
    const int32_t count = size();
    DisplayObject* const* const objects = objects_.data();
    const int32_t* const ends = ends_.data();
    DisplayObject* live = nullptr;
    for (int32_t i = 0; i < count;) {
        if (i + kLookAhead < count) {
            prefetchVisitLines(objects[i + kLookAhead]);
            if (skips && culledVisits_[size_t(i + kLookAhead)].object) prefetchCulledLines(objects[i + kLookAhead]);
        }
        if (i + kRecordLookAhead < count) prefetchRecordLines(objects[i + kRecordLookAhead]);
        DisplayObject* const o = objects[i];
        // Moved by an earlier visit of this walk: made with its range now.
        if (o->worldMarks & kWorldMoved) makeRange(i, ends[i]);
        CulledVisit& culled = culledVisits_[size_t(i)];
        if (skips && culled.object == o && culledVisitHolds(culled, o)) {
            ++skipped_;
            o->cullFrame = frame;
            culled.frame = frame;
            const bool enter = !(o->cullSubtree & 1);
#if !KELD_VERIFY_WORLD_MARKS
            // Its slots are in use as if the visit had taken their answers.
            slotUses_ += size_t(culled.slotCount);
#else
            // The state the skip left must be the one the visit makes.
            const int32_t skippedFrame = o->cullFrame;
            const uint8_t skippedCulled = o->culledThisFrame;
            visiting_ = i;
            const bool visited = visitInPackedWalk(o);
            visiting_ = -1;
            if (visited != enter || o->cullFrame != skippedFrame || o->culledThisFrame != skippedCulled ||
                threadGeneration_ != generation) {
                KELD_LOG_ERROR("a %s's visit skipped as culled did more than cull it", o->getClassName().c_str());
                std::abort();
            }
#endif
            i = enter ? i + 1 : ends[i];
            continue;
        }
        visiting_ = i;
        const bool enter = visitInPackedWalk(o);
        visiting_ = -1;
        if (threadGeneration_ != generation) {
            // A visit changed a thread: the packed order is stale, the rest
            // of the walk follows the links as they are now.
            DisplayObject* const next = enter ? o->visibleNext : o->visibleLast->visibleNext;
            const DisplayObject* const last = root->visibleLast;
            if (enter ? o != last : o != last && o->visibleLast != last) live = next;
            break;
        }
        i = enter ? i + 1 : ends[i];
    }
    for (DisplayObject* n = live; n;) {
        if (n->worldMarks & (kWorldMoved | kWorldMadeEachPass)) {
            // Everything in its range follows it (as the thread's pass).
            const DisplayObject* const stop = n->visibleLast->visibleNext;
            for (DisplayObject* m = n; m && m != stop; m = m->visibleNext) {
                m->worldMarks = 0;
                m->updateWorldMatrix();
            }
        }
        const DisplayObject* const last = root->visibleLast;
        if (DisplayObject::visitWithRevisits(n)) {
            if (n == last) break;
            n = n->visibleNext;
        } else {
            const DisplayObject* end = n->visibleLast;
            if (n == last || end == last) break;
            n = end->visibleNext;
        }
    }
    DisplayObject::worldPassMadeMatrices = outer;
    visiting_ = outerVisiting;
    sidesValid_ = outerSides;
    lastWalkUses_ = slotUses_;
}

std::string LayerFrameStore::mismatch(const DisplayObject* root) const {
    char text[160];
    if (!isCurrent(root)) return std::string();
    int32_t index = 0;
    const DisplayObject* const last = root->visibleLast;
    if (last != root) {
        for (const DisplayObject* n = root->visibleNext; n; n = n->visibleNext, ++index) {
            if (index >= size() || objects_[size_t(index)] != n) {
                std::snprintf(text, sizeof text, "entry %d is not the thread's object %d", index, index);
                return text;
            }
            const int32_t p = parents_[size_t(index)];
            if ((p < 0 ? root : objects_[size_t(p)]) != n->parent) {
                std::snprintf(text, sizeof text, "entry %d: parent index %d is not its parent", index, p);
                return text;
            }
            const int32_t end = ends_[size_t(index)];
            if (end < index + 1 || end > size() || objects_[size_t(end - 1)] != n->visibleLast) {
                std::snprintf(text, sizeof text, "entry %d: range end %d is not after its last visible object", index,
                              end);
                return text;
            }
            if (n == last) {
                ++index;
                break;
            }
        }
    }
    if (index != size()) {
        std::snprintf(text, sizeof text, "%d entries for a thread of %d objects", size(), index);
        return text;
    }
    return std::string();
}

}  // namespace keld
