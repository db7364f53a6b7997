#include "engine/display/LayerFrameStore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "WorldMarksCheck.h"
#include "engine/core/os/Log.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/scene/Camera.h"

namespace keld {

bool LayerFrameStore::packedWalks_ = true;
bool LayerFrameStore::skipsCulledVisits_ = true;
bool LayerFrameStore::requeuesDrawnVisits_ = true;
bool LayerFrameStore::checksKeptVisits_ = true;
uint64_t LayerFrameStore::slotGenerationCounter_ = 0;

namespace {

// What the world pass reads and writes of an object it makes again: the
// marks, flags, stamp and anchor beside the links, the matrix buffer after
// them, and the block's matrix, stamps and kept inputs (not its normal rows).
inline void prefetchWorldLines(const DisplayObject* o, const WorldBlock* block) {
    __builtin_prefetch(&o->flags);
    __builtin_prefetch(&o->matrixBuffer);
    if (!block) return;
    const char* lines = reinterpret_cast<const char*>(block);
    __builtin_prefetch(lines);
    __builtin_prefetch(lines + 128);
    __builtin_prefetch(lines + 192);
}

// The inputs of an object marked moved, once its marks are in: read only
// for such an object.
inline void prefetchInputLines(const DisplayObject* o) {
    if (!(o->worldMarks & (kWorldMoved | kWorldMadeEachPass))) return;
    const char* inputs = reinterpret_cast<const char*>(o->worldInputs());
    __builtin_prefetch(inputs);
    __builtin_prefetch(inputs + 64);
}

// The lines every visit reads: the head (the class), the marks and links,
// the cull and mask fields, and the texture a drawable's geometry step
// checks. The world block is left to the world pass: an object that did not
// move is not made, and loading its matrix lines early only crowds out the
// lines its visit reads.
inline void prefetchVisitLines(const DisplayObject* o, bool plain) {
    // A DisplayObject's own visit does not read its class.
    if (!plain) __builtin_prefetch(o);
    __builtin_prefetch(&o->flags);
    __builtin_prefetch(&o->cullMode);
    __builtin_prefetch(&o->matrixBuffer);
}

// The texture a drawable's geometry step checks, once the object's lines
// are in (a step after prefetchVisitLines): only for one that draws a
// record of its own.
inline void prefetchTextureLine(const DisplayObject* o) {
    if (o->primaryRecord && (o->flags & (kFlagDrawable | kFlagModel)) == kFlagDrawable) __builtin_prefetch(&o->texture);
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
// A drawn visit kept is loaded further ahead: its records' addresses are
// packed, not read from the object, so nothing waits on the object's lines.
constexpr int32_t kPackedLookAhead = 6;
constexpr int32_t kPackedRecordsLoaded = 4;
// The world pass loads an object's lines this far ahead, and its inputs
// (once its marks are in) half as far.
constexpr int32_t kWorldLookAhead = 8;

}  // namespace

struct alignas(64) LayerFrameStore::Slot {
    WorldBlock block;
};

WorldBlock* LayerFrameStore::blockOfSlot(int32_t slot) const {
    return &blocks_[size_t(slot) / kChunkBlocks][slot % kChunkBlocks].block;
}

const float* LayerFrameStore::worldBlock(int32_t slot) const { return blockOfSlot(slot)->matrix; }

LayerFrameStore::~LayerFrameStore() {
    for (Object3D* holder : slotHolders_) {
        if (holder) holder->takeBackWorldBlock();
    }
}

void LayerFrameStore::sync(DisplayObject* root) {
    if (root != root_ || wholeStale_) {
        rebuild(root);
    } else if (changedCount_ > 0) {
        repackChanged();
    }
}

void LayerFrameStore::noteThreadChanged(const DisplayObject* at) {
    // Each layer's thread runs through the layers nested in it.
    for (Layer* l = at->layer; l;) {
        l->frameStore().noteChanged(at);
        const DisplayObject* const above = l->parent;
        l = above ? above->layer : nullptr;
    }
}

void LayerFrameStore::noteChanged(const DisplayObject* at) {
    ++changes_;
    if (wholeStale_) return;
    if (at == root_ || changedCount_ == kMaxChanged) {
        wholeStale_ = true;
        changedCount_ = 0;
        return;
    }
    for (int32_t k = 0; k < changedCount_; ++k) {
        if (changed_[size_t(k)] == at) return;
    }
    changed_[size_t(changedCount_++)] = at;
}

void LayerFrameStore::placeWorldBlock(DisplayObject* object) {
    LayerFrameStore* const holder = object->worldBlockStore();
    if (holder == this) return;
    if (holder) holder->releaseWorldBlock(object);
    if (freeSlots_.empty()) {
        // A new chunk; the free list can hold every slot, so giving slots
        // back never allocates.
        const int32_t first = int32_t(blocks_.size()) * kChunkBlocks;
        blocks_.push_back(std::make_unique<Slot[]>(size_t(kChunkBlocks)));
        slotHolders_.resize(size_t(first + kChunkBlocks), nullptr);
        freeSlots_.reserve(slotHolders_.size());
        for (int32_t slot = first + kChunkBlocks; slot-- > first;) freeSlots_.push_back(slot);
    }
    const int32_t slot = freeSlots_.back();
    freeSlots_.pop_back();
    slotHolders_[size_t(slot)] = object;
    ++blocksInUse_;
    object->placeWorldBlock(this, slot, blockOfSlot(slot));
}

void LayerFrameStore::releaseWorldBlock(Object3D* object) {
    if (object->worldBlockStore() != this) return;
    const int32_t slot = object->worldBlockSlot();
    object->takeBackWorldBlock();
    slotHolders_[size_t(slot)] = nullptr;
    freeSlots_.push_back(slot);
    --blocksInUse_;
}

void LayerFrameStore::releaseWorldBlocks(DisplayObject* first) {
    const DisplayObject* const last = first->visibleLast;
    for (DisplayObject* n = first; n; n = n->visibleNext) {
        if (LayerFrameStore* holder = n->worldBlockStore()) holder->releaseWorldBlock(n);
        if (n == last) break;
    }
}

void LayerFrameStore::freeCullSlots() {
    spheres_.clear();
    sides_.clear();
    packed_.clear();
    slotGeneration_ = ++slotGenerationCounter_;
}

int32_t LayerFrameStore::claimCullSlot() {
    // Slots of drawables that left without a thread change stay taken until
    // the next packing; past this many the store starts over.
    if (sides_.size() >= 4 * objects_.size() + 1024) freeCullSlots();
    const int32_t slot = int32_t(sides_.size());
    spheres_.resize(spheres_.size() + kSphereFloats, 0.0f);
    sides_.push_back(kSideUnknown);
    packed_.emplace_back();
    return slot;
}

void LayerFrameStore::notePackedRecord(int32_t slot, const PackedRecord& packed) {
    if (slot < 0 || size_t(slot) >= packed_.size()) return;
    packed_[size_t(slot)] = packed;
}

void LayerFrameStore::prefetchPackedRecords(int32_t index) const {
    const CulledVisit& visit = culledVisits_[size_t(index)];
    if (!visit.drawn || visit.camera || visit.slotGeneration != slotGeneration_) return;
    // A few records a model: more are left to the keep itself.
    const int32_t count = std::min(visit.slotCount, kPackedRecordsLoaded);
    const PackedRecord* packed = packed_.data() + visit.firstSlot;
    for (int32_t k = 0; k < count; ++k) {
        const PackedRecord& p = packed[k];
        const RenderRecord* record = p.record;
        if (!record) continue;
        if (p.lines[0]) __builtin_prefetch(p.lines[0]);
        if (p.lines[1]) __builtin_prefetch(p.lines[1]);
        // The lines the keep compares and the queue writes.
        const MaterialState& m = record->material;
        __builtin_prefetch(&record->queueLink);
        __builtin_prefetch(&record->queuedIn);
        __builtin_prefetch(&m.color);
        __builtin_prefetch(&m.flags);
        __builtin_prefetch(&m.textures[0]);
        __builtin_prefetch(&m.revision);
        __builtin_prefetch(&m.passProgram);
    }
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
    noteKeptVisit(object, firstSlot, slotCount, nullptr, false);
}

void LayerFrameStore::noteCulledVisit(DisplayObject* object, int32_t firstSlot, int32_t slotCount, Keep keep) {
    noteKeptVisit(object, firstSlot, slotCount, keep, false);
}

void LayerFrameStore::noteDrawnVisit(DisplayObject* object, int32_t firstSlot, int32_t slotCount, Keep keep) {
    if (keep) noteKeptVisit(object, firstSlot, slotCount, keep, true);
}

void LayerFrameStore::noteCameraVisit(DisplayObject* object, bool culled, Keep keep) {
    const Camera* camera = root_ ? static_cast<const Layer*>(root_)->camera : nullptr;
    if (!keep || !camera || visiting_ < 0 || objects_[size_t(visiting_)] != object || object->layer != root_) return;
    CulledVisit& visit = culledVisits_[size_t(visiting_)];
    visit = CulledVisit();
    visit.object = object;
    visit.worldStamp = object->worldStamp;
    // Noted from the cull test, before the visit stamps its frame.
    visit.frame = renderFrameNumber();
    visit.keep = keep;
    visit.drawn = culled ? 0 : 1;
    visit.camera = camera;
    visit.cameraStamp = camera->volumeStamp();
    visit.width = object->width;
    visit.height = object->height;
}

bool LayerFrameStore::cameraVisitHolds(const CulledVisit& visit, const DisplayObject* o) const {
    const bool drawn = visit.drawn != 0;
    const Camera* camera = static_cast<const Layer*>(root_)->camera;
    // Stamp 0 is a matrix the pass never made.
    return visit.worldStamp != 0 && o->worldStamp == visit.worldStamp && o->cullFrame == visit.frame &&
           (o->culledThisFrame != 0) != drawn && o->cullMode == 0 && o->maskId == 0 && !o->revisitRequested &&
           (o->flags & kFlagDrawable) && camera == visit.camera && camera->volumeStamp() == visit.cameraStamp &&
           o->width == visit.width && o->height == visit.height;
}

void LayerFrameStore::noteKeptVisit(DisplayObject* object, int32_t firstSlot, int32_t slotCount, Keep keep,
                                    bool drawn) {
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
    visit.keep = keep;
    visit.drawn = drawn ? 1 : 0;
    visit.camera = nullptr;
}

bool LayerFrameStore::culledVisitHolds(const CulledVisit& visit, const DisplayObject* o) const {
    // A drawn one's silhouette is submitted by its visit.
    const bool drawn = visit.drawn != 0;
    const uint32_t shape = kFlagDrawable | kFlagIn3DLayer | kFlagClip | (drawn ? kFlagObscured : 0u);
    // Stamp 0 is a matrix the pass never made: its centre is made afresh.
    if (visit.object != o || visit.slotGeneration != slotGeneration_ || visit.worldStamp == 0 ||
        o->worldStamp != visit.worldStamp || o->cullFrame != visit.frame || (o->culledThisFrame != 0) == drawn ||
        o->cullMode != 0 || o->maskId != 0 || o->revisitRequested ||
        (o->flags & shape) != (kFlagDrawable | kFlagIn3DLayer) || o->cullVolumeStamp != visit.cullVolumeStamp ||
        o->cumulativeScale != visit.cumulativeScale || o->farDistance != visit.farDistance)
        return false;
    const uint8_t side = uint8_t(drawn ? Camera::SphereSide::Inside : Camera::SphereSide::Outside);
    const uint8_t* sides = sides_.data() + visit.firstSlot;
    for (int32_t k = 0; k < visit.slotCount; ++k) {
        if (sides[k] != side) return false;
    }
    return true;
}

void LayerFrameStore::packBelow(DisplayObject* top, int32_t topIndex) {
    if (top->visibleLast == top) return;
    // The open ancestors of the object being packed, innermost last: a
    // range ends where the thread leaves it.
    std::vector<int32_t>& open = openRanges_;
    open.clear();
    const DisplayObject* const last = top->visibleLast;
    const DisplayObject* const root = root_;
    for (DisplayObject* n = top->visibleNext; n; n = n->visibleNext) {
        const int32_t index = int32_t(objects_.size());
        while (!open.empty() && objects_[size_t(open.back())] != n->parent) {
            ends_[size_t(open.back())] = index;
            open.pop_back();
        }
        objects_.push_back(n);
        parents_.push_back(open.empty() ? topIndex : open.back());
        ends_.push_back(index + 1);
        open.push_back(index);
        // The objects of a layer nested in this one keep their blocks there.
        if (n->layer == root) {
            placeWorldBlock(n);
            worldBlocks_.push_back(blockOfSlot(n->worldBlockSlot()));
        } else {
            worldBlocks_.push_back(nullptr);
        }
        plain_.push_back(typeid(*n) == typeid(DisplayObject) ? 1 : 0);
        if (n == last) break;
    }
    const int32_t count = int32_t(objects_.size());
    for (int32_t index : open) ends_[size_t(index)] = count;
    open.clear();
}

void LayerFrameStore::rebuild(DisplayObject* root) {
    if (lastWalkUses_ * 2 < sides_.size()) freeCullSlots();
    objects_.clear();
    parents_.clear();
    ends_.clear();
    worldBlocks_.clear();
    plain_.clear();
    culledVisits_.clear();
    root_ = root;
    wholeStale_ = false;
    changedCount_ = 0;
    ++rebuilds_;
    ++wholeRebuilds_;
    packBelow(root, -1);
    culledVisits_.resize(objects_.size());
}

void LayerFrameStore::repackChanged() {
    // The changed objects still packed, outermost first; one inside another's
    // range goes with it. An object not found was added since: the change
    // that added it noted a range around it. Nothing is read through the
    // pointers before they are found packed (a noted object may be gone).
    std::vector<int32_t>& found = changedIndexes_;
    found.clear();
    const int32_t count = size();
    const DisplayObject* const* const objects = objects_.data();
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t k = 0; k < changedCount_; ++k) {
            if (objects[i] == changed_[size_t(k)]) {
                found.push_back(i);
                break;
            }
        }
    }
    changedCount_ = 0;
    if (lastWalkUses_ * 2 < sides_.size()) freeCullSlots();
    // Ascending: keep those outside the last kept range.
    size_t kept = 0;
    for (size_t k = 0; k < found.size(); ++k) {
        if (kept > 0 && found[k] < ends_[size_t(found[kept - 1])]) continue;
        found[kept++] = found[k];
    }
    found.resize(kept);
    // From the last: a range packed again moves only what follows it.
    for (size_t k = found.size(); k-- > 0;) repackRange(found[k]);
    ++rebuilds_;
}

void LayerFrameStore::repackRange(int32_t index) {
    DisplayObject* const top = objects_[size_t(index)];
    const int32_t oldEnd = ends_[size_t(index)];
    const int32_t oldCount = size();
    // The tail after the range moves aside; the range is packed at the end
    // of what stays before it, then the tail goes back after it.
    rangeObjects_.assign(objects_.begin() + oldEnd, objects_.end());
    rangeParents_.assign(parents_.begin() + oldEnd, parents_.end());
    rangeEnds_.assign(ends_.begin() + oldEnd, ends_.end());
    rangeBlocks_.assign(worldBlocks_.begin() + oldEnd, worldBlocks_.end());
    rangePlain_.assign(plain_.begin() + oldEnd, plain_.end());
    objects_.resize(size_t(index + 1));
    parents_.resize(size_t(index + 1));
    ends_.resize(size_t(index + 1));
    worldBlocks_.resize(size_t(index + 1));
    plain_.resize(size_t(index + 1));
    packBelow(top, index);
    const int32_t newEnd = size();
    const int32_t delta = newEnd - oldEnd;
    ends_[size_t(index)] = newEnd;
    objects_.insert(objects_.end(), rangeObjects_.begin(), rangeObjects_.end());
    worldBlocks_.insert(worldBlocks_.end(), rangeBlocks_.begin(), rangeBlocks_.end());
    plain_.insert(plain_.end(), rangePlain_.begin(), rangePlain_.end());
    for (int32_t p : rangeParents_) parents_.push_back(p >= oldEnd ? p + delta : p);
    for (int32_t e : rangeEnds_) ends_.push_back(e + delta);
    // The ranges around it end as much later.
    for (int32_t a = parents_[size_t(index)]; a >= 0; a = parents_[size_t(a)]) ends_[size_t(a)] += delta;
    // What a culled visit read, per index: the tail's moves with it, the
    // range's is dropped.
    if (delta > 0) {
        culledVisits_.insert(culledVisits_.begin() + oldEnd, size_t(delta), CulledVisit());
    } else if (delta < 0) {
        culledVisits_.erase(culledVisits_.begin() + newEnd, culledVisits_.begin() + oldEnd);
    }
    std::fill(culledVisits_.begin() + index + 1, culledVisits_.begin() + newEnd, CulledVisit());
    (void)oldCount;
}

void LayerFrameStore::makeRange(int32_t first, int32_t end) {
    DisplayObject* const* const objects = objects_.data();
    WorldBlock* const* const blocks = worldBlocks_.data();
    const int32_t* const parents = parents_.data();
    const uint8_t* const plain = plain_.data();
    for (int32_t k = first; k < end; ++k) {
        if (k + kWorldLookAhead < end) prefetchWorldLines(objects[k + kWorldLookAhead], blocks[k + kWorldLookAhead]);
        if (k + kWorldLookAhead / 2 < end) prefetchInputLines(objects[k + kWorldLookAhead / 2]);
        DisplayObject* const o = objects[k];
        WorldBlock* const block = blocks[k];
        const uint8_t marks = o->worldMarks;
        o->worldMarks = 0;
        // A marked object's inputs are read (into its block) and compared;
        // one of a nested layer is made where its block is.
        if (!block || (marks & (kWorldMoved | kWorldMadeEachPass))) {
            // A DisplayObject's own step without reading its class.
            if (plain[k]) {
                o->DisplayObject::updateWorldMatrix();
            } else {
                o->updateWorldMatrix();
            }
            continue;
        }
        // Not marked: its inputs are the ones its block keeps. Made again
        // when its parent was.
        const int32_t p = parents[k];
        const WorldBlock* const parentBlock = p >= 0 ? blocks[p] : nullptr;
        const DisplayObject* const parentObject = parentBlock ? nullptr : p >= 0 ? objects[p] : root_;
        const uint64_t parentStamp = parentBlock ? parentBlock->stamp : parentObject->worldStamp;
        if (parentStamp == block->parentStamp) continue;
        // A custom matrix or a camera-facing pivot reads more than the block.
        constexpr uint32_t kFacing = kFlagBillboard | kFlagPivot;
        if ((block->flags & kFlagCustomMatrix) || (block->flags & kFacing) == kFacing) {
            o->updateWorldMatrix();
            continue;
        }
        const WorldParentView view =
            parentBlock ? WorldParentView{parentBlock->flags, parentBlock->matrix, parentBlock->inputs, parentBlock->anchor}
                        : DisplayObject::worldParentView(parentObject);
        uint32_t made = block->flags;
        DisplayObject::composeWorldMatrix(block->flags, block->inputs, nullptr, nullptr, view, block->matrix,
                                          block->anchor, made);
        block->parentStamp = parentStamp;
        const uint64_t stamp = Object3D::nextWorldStamp();
        block->stamp = stamp;
        o->worldStamp = stamp;
        constexpr uint32_t kMade = kFlagWorldNotIdentity;
        block->flags = (block->flags & ~kMade) | (made & kMade);
        o->flags = (o->flags & ~kMade) | (made & kMade);
        std::memcpy(o->childAnchor, block->anchor, sizeof o->childAnchor);
        // The renderer uploads the block again (no frame number is -1).
        if (o->matrixBuffer) o->matrixBuffer->frameStamp = -1;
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
    const bool requeues = requeuesDrawnVisits_ && sidesValid_;
    const bool keepsByCamera = requeuesDrawnVisits_ && static_cast<Layer*>(root)->camera;
    const int32_t frame = renderFrameNumber();
    const int32_t outerVisiting = visiting_;
    const bool outer = DisplayObject::worldPassMadeMatrices;
    const bool outerLoads = DisplayObject::walkLoadsAhead;
    DisplayObject::worldPassMadeMatrices = true;
    DisplayObject::walkLoadsAhead = true;
    const uint64_t changes = changes_;
    const int32_t count = size();
    DisplayObject* const* const objects = objects_.data();
    const int32_t* const ends = ends_.data();
    const uint8_t* const plain = plain_.data();
    DisplayObject* live = nullptr;
    for (int32_t i = 0; i < count;) {
        if (i + kLookAhead < count) {
            prefetchVisitLines(objects[i + kLookAhead], plain[i + kLookAhead] != 0);
            if ((skips || requeues || keepsByCamera) && culledVisits_[size_t(i + kLookAhead)].object) {
                prefetchCulledLines(objects[i + kLookAhead]);
            }
        }
        if (i + kRecordLookAhead < count) {
            prefetchTextureLine(objects[i + kRecordLookAhead]);
            prefetchRecordLines(objects[i + kRecordLookAhead]);
        }
        if (requeues && i + kPackedLookAhead < count) prefetchPackedRecords(i + kPackedLookAhead);
        DisplayObject* const o = objects[i];
        // Moved by an earlier visit of this walk: made with its range now.
        if (o->worldMarks & kWorldMoved) makeRange(i, ends[i]);
        CulledVisit& culled = culledVisits_[size_t(i)];
        if (culled.object == o &&
            (culled.camera ? keepsByCamera && cameraVisitHolds(culled, o)
                           : (culled.drawn ? requeues : skips) && culledVisitHolds(culled, o))) {
            const bool drawn = culled.drawn != 0;
            const bool enter = drawn || !(o->cullSubtree & 1);
#if KELD_VERIFY_WORLD_MARKS
            // The state the skip leaves must be the one the visit makes.
            if (checksKeptVisits_ && (!culled.keep || culled.keep(o, false))) {
                drawn ? ++requeued_ : ++skipped_;
                visiting_ = i;
                const bool visited = visitInPackedWalk(o);
                visiting_ = -1;
                if (visited != enter || o->cullFrame != frame || (o->culledThisFrame != 0) == drawn ||
                    changes_ != changes || culled.object != o || (culled.drawn != 0) != drawn ||
                    culled.frame != frame) {
                    KELD_LOG_ERROR("a %s's visit %s did more than %s", o->getClassName().c_str(),
                                   drawn ? "queued again" : "skipped as culled", drawn ? "draw it whole" : "cull it");
                    std::abort();
                }
                i = enter ? i + 1 : ends[i];
                continue;
            }
            if (!checksKeptVisits_)
#endif
            // What only the class knows is checked (and a drawn one queued)
            // by its keep; when that fails the object is visited.
            if (!culled.keep || culled.keep(o, drawn)) {
                if (drawn) {
                    ++requeued_;
                } else {
                    ++skipped_;
                    o->cullFrame = frame;
                }
                // A visit noted by its camera has no slots.
                culled.frame = frame;
                // Its slots are in use as if the visit had taken their answers.
                slotUses_ += size_t(culled.slotCount);
                i = enter ? i + 1 : ends[i];
                continue;
            }
        }
        visiting_ = i;
        const bool enter = plain[i] ? o->visitAsDisplayObject() : visitInPackedWalk(o);
        visiting_ = -1;
        if (changes_ != changes) {
            // A visit changed a thread: the packed order is stale, the rest
            // of the walk follows the links as they are now (each visit
            // loading its neighbours again).
            DisplayObject::walkLoadsAhead = outerLoads;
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
    DisplayObject::walkLoadsAhead = outerLoads;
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
            // The layer's own objects keep their blocks here, in their slots.
            const bool own = n->layer == root;
            const int32_t slot = n->worldBlockSlot();
            const WorldBlock* const packed = worldBlocks_[size_t(index)];
            if (own ? n->worldBlockStore() != this || slotHolders_[size_t(slot)] != n ||
                          n->worldMatrix() != worldBlock(slot) || packed != &n->worldBlock()
                    : n->worldBlockStore() == this || packed != nullptr) {
                std::snprintf(text, sizeof text, "entry %d: its world block is not %s", index,
                              own ? "in its slot of the store" : "outside the store");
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

std::string LayerFrameStore::matrixMismatch(const DisplayObject* root) const {
    if (!isCurrent(root)) return std::string();
    constexpr uint8_t kMarked = kWorldMoved | kWorldMadeEachPass;
    char text[160];
    for (int32_t i = 0; i < size(); ++i) {
        const DisplayObject* const n = objects_[size_t(i)];
        // The block's copies of what the object shows.
        const WorldBlock& block = n->worldBlock();
        if (block.stamp != n->worldStamp || std::memcmp(block.anchor, n->childAnchor, sizeof block.anchor) != 0 ||
            ((block.flags ^ n->flags) & kFlagWorldNotIdentity) != 0) {
            std::snprintf(text, sizeof text, "entry %d: its block's stamp, anchor or world flag is not the object's", i);
            return text;
        }
        // Made again at the next pass, or written without a mark (which the
        // marks' own check reports).
        const DisplayObject* const p = n->parent;
        if ((n->worldMarks & kMarked) || n->worldInputsStale(p ? p->worldStamp : 0, kWorldMatrixFlags)) continue;
        // The lanes the arithmetic leaves (the fourth row, but for a custom
        // matrix) as they are.
        float w[16];
        std::memcpy(w, n->worldMatrix(), sizeof w);
        float anchor[3];
        uint32_t made = n->flags;
        n->makeWorldMatrix(w, anchor, made);
        const bool sameFlag = ((made ^ n->flags) & kFlagWorldNotIdentity) == 0;
        if (!sameFlag || std::memcmp(w, n->worldMatrix(), sizeof w) != 0 ||
            std::memcmp(anchor, n->childAnchor, sizeof anchor) != 0) {
            std::snprintf(text, sizeof text, "entry %d: its world matrix (x %g) is not what its inputs make (x %g)", i,
                          double(n->worldMatrix()[12]), double(w[12]));
            return text;
        }
    }
    return std::string();
}

}  // namespace keld
