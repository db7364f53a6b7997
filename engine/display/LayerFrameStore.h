#pragma once
// A layer's visible thread packed in walk order: for every object below the
// layer that the render walk reaches, side by side, the object, its parent's
// index and the end of its visible range.
// The world pass and the render walk run over these arrays by index instead
// of following the objects' links, so the objects they read are known ahead
// and loaded early. The world blocks of the objects the layer owns (matrix
// and normal rows, with the stamps and the inputs each matrix was made from)
// live in the store's slots, claimed as they are packed and given back as
// they leave the thread, so the pass writes and the walk reads them from a
// few dense pages. The pass reads an object's inputs only when it is marked
// moved, keeping them in its block; the objects below it that are made again
// as it moved are made from their blocks and their parents' alone. A change of a visible thread (add, remove,
// reorder, show, hide) makes only the range of the object it happened under
// stale: that range is packed again from the thread at the next pass, the
// rest kept; a change under the layer itself packs it all again, reusing the
// memory.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace keld {

class DisplayObject;
class Object3D;
class RenderQueue;
struct RenderRecord;
struct WorldBlock;

class LayerFrameStore {
public:
    LayerFrameStore() = default;
    LayerFrameStore(const LayerFrameStore&) = delete;
    LayerFrameStore& operator=(const LayerFrameStore&) = delete;
    // Objects still holding a slot get their blocks back.
    ~LayerFrameStore();

    // True when the packed order is the root's visible thread as it is now.
    bool isCurrent(const DisplayObject* root) const { return root == root_ && !wholeStale_ && changedCount_ == 0; }
    // Packs again what changed of the root's visible thread since.
    void sync(DisplayObject* root);
    // The world pass over the packed order: every object marked moved (or
    // made by every pass) and everything in its visible range made again,
    // parents before children; the rest is skipped without being read.
    void makeWorldMatrices();
    // The layer's render walk: sync, the world pass, then each object
    // visited in order (a skipped subtree jumps to the end of its range). A
    // visit that moves a later object gets it made when the walk reaches
    // it; a visit that changes a visible thread sends the rest of the walk
    // along the live links.
    void renderWalk(DisplayObject* root);

    int32_t size() const { return int32_t(objects_.size()); }
    DisplayObject* object(int32_t index) const { return objects_[size_t(index)]; }
    // -1 for a child of the root.
    int32_t parentIndex(int32_t index) const { return parents_[size_t(index)]; }
    // One past the last object of the index's visible range.
    int32_t rangeEnd(int32_t index) const { return ends_[size_t(index)]; }
    // How often the packed order was made again, whole or a range of it;
    // and how often whole (tests and benchmarks).
    uint64_t rebuildCount() const { return rebuilds_; }
    uint64_t wholeRebuildCount() const { return wholeRebuilds_; }
    // Changes of the root's threads since the store was made.
    uint64_t changeCount() const { return changes_; }

    // --- World blocks -------------------------------------------------------
    // Slots in use, and the block of a slot.
    int32_t worldBlocksInUse() const { return blocksInUse_; }
    const float* worldBlock(int32_t slot) const;
    // The object's block back into the object, its slot free again.
    void releaseWorldBlock(Object3D* object);
    // Every object of the visible range from `first` (itself and what its
    // visible range holds) takes its block back from the store holding it:
    // called as the range leaves a thread.
    static void releaseWorldBlocks(DisplayObject* first);

    // --- Cull spheres -------------------------------------------------------
    // Drawables keep their world-space cull spheres in slots of the store;
    // each walk tests every slot against the layer's camera in one loop
    // before it visits anything, and a visit takes its answer back. A slot
    // belongs to the generation it was claimed in. Slots outlive packing
    // again; when fewer than half of them were used in the last walk (their
    // drawables left) packing frees them all, and the drawables still there
    // claim new ones at their next visit.
    static constexpr uint8_t kSideUnknown = 0xFF;
    uint64_t cullSlotGeneration() const { return slotGeneration_; }
    // A new slot for the current generation, its side unknown until the
    // next walk's test.
    int32_t claimCullSlot();
    int32_t cullSlotCount() const { return int32_t(sides_.size()); }
    // Centre (3 floats), radius and far distance of a slot.
    const float* cullSphere(int32_t slot) const { return &spheres_[size_t(slot) * kSphereFloats]; }
    // A visit's new sphere for its slot (a use of the slot).
    void writeCullSphere(int32_t slot, const float centre[3], float radius, float farDistance);
    // A visit's use of a slot whose sphere it found unchanged: during a
    // walk, the camera side (Camera::SphereSide's value) the walk's test
    // gave it; kSideUnknown outside a walk, for a slot claimed or written
    // since the test, or for a layer without a camera.
    uint8_t takeCullSide(int32_t slot) {
        ++slotUses_;
        if (!sidesValid_) return kSideUnknown;
        const uint8_t side = sides_[size_t(slot)];
        answersGiven_ += side != kSideUnknown;
        return side;
    }
    // How many walks tested their slots, and how many answers of those tests
    // visits took (tests and benchmarks).
    uint64_t cullTestCount() const { return cullTests_; }
    uint64_t cullAnswersGiven() const { return answersGiven_; }

    // --- Culled visits skipped -----------------------------------------------
    // A drawable whose visit found every one of its slots (firstSlot and the
    // next slotCount - 1) wholly outside the camera, and did nothing else,
    // says so from inside that visit. A later walk that finds the same slots
    // outside again, with nothing the visit reads changed (world stamp,
    // cumulative scale, far distance, cull volumes, cull mode, mask, flags,
    // culled state and frame), does not visit the object: it stamps its cull
    // frame as the visit would and skips or enters the subtree as the visit
    // would. Builds that verify the marks visit it all the same and stop
    // when the visit did anything else.
    void noteCulledVisit(DisplayObject* object, int32_t firstSlot, int32_t slotCount);
    // How many visits walks skipped so (tests and benchmarks).
    uint64_t culledVisitsSkipped() const { return skipped_; }
    // On (the default), walks skip the culled visits noted; benchmarks
    // compare the two in one run.
    static bool skipsCulledVisits() { return skipsCulledVisits_; }
    static void setSkipsCulledVisits(bool on) { skipsCulledVisits_ = on; }

    // --- Drawn visits queued again ----------------------------------------------
    // A drawable whose visit found every one of its slots wholly inside the
    // camera by this walk's test, drew every part it has and did nothing
    // else says so from inside that visit. A later walk that finds the same
    // slots inside again, with nothing the cull tests read changed (as for a
    // culled visit; a silhouette also visits), calls `keep` instead of the
    // visit: keep checks what only the object's class knows and, when that
    // holds too, runs the visit's own preparation and submission of each
    // record without the cull tests, setting the culled state and frame as
    // the visit does (true), or changes nothing (false: the walk visits).
    // The records, their preparation and their queues' keys are the visit's
    // own; only the tests that would give the same answers go. Builds that
    // verify the marks visit it all the same and stop when the visit did
    // anything else. A culled visit's note may carry a keep too, which then
    // only checks.
    using Keep = bool (*)(DisplayObject* object, bool drawn);
    void noteCulledVisit(DisplayObject* object, int32_t firstSlot, int32_t slotCount, Keep keep);
    void noteDrawnVisit(DisplayObject* object, int32_t firstSlot, int32_t slotCount, Keep keep);
    // A drawable without slots whose cull test read only the layer camera's
    // volume, its world matrix and its size (a plain sprite) notes its
    // answer the same way; the walk keeps the visit while the camera's
    // volume stamp, the world stamp and the size are the ones noted.
    void noteCameraVisit(DisplayObject* object, bool culled, Keep keep);
    // How many visits walks replaced so (tests and benchmarks).
    uint64_t drawnVisitsRequeued() const { return requeued_; }
    // Beside each slot's sphere, what queueing its record again reads: the
    // record, the queue that took it, the stamp and words of its material
    // as its preparation left them, and two further lines its keep reads (a
    // model's entry and mesh settings). A keep that finds the material's
    // stamp and words as packed adds the record to its queue without
    // preparing it again; the walk loads these lines a few objects ahead
    // from here. The store reads nothing through the pointers but to load
    // them early; their owner compares them with its own before use.
    struct PackedRecord {
        RenderRecord* record = nullptr;
        RenderQueue* queue = nullptr;
        uint64_t revision = 0;
        uint64_t flags = 0;
        uint32_t queueWord = 0;
        uint32_t color = 0;
        const void* lines[2] = {nullptr, nullptr};
        // Builds that verify the marks: the frame a keep found it holding.
        int32_t heldFrame = 0;
    };
    void notePackedRecord(int32_t slot, const PackedRecord& packed);
    // A keep that queued a record from its packed data says so; how many
    // did (tests and benchmarks).
    void countPackedRequeue() { ++packedRequeues_; }
    uint64_t packedRequeueCount() const { return packedRequeues_; }
    // Null for a slot outside the store's or one with nothing packed.
    PackedRecord* packedRecord(int32_t slot) {
        if (slot < 0 || size_t(slot) >= packed_.size() || !packed_[size_t(slot)].record) return nullptr;
        return &packed_[size_t(slot)];
    }
    // On (the default), walks queue the drawn visits noted again; benchmarks
    // compare the two in one run.
    static bool requeuesDrawnVisits() { return requeuesDrawnVisits_; }
    static void setRequeuesDrawnVisits(bool on) { requeuesDrawnVisits_ = on; }
    // On (the default), builds that verify the marks visit a culled or
    // drawn visit kept all the same and check it; off, they take the kept
    // steps as other builds do (for tests of those steps).
    static bool checksKeptVisits() { return checksKeptVisits_; }
    static void setChecksKeptVisits(bool on) { checksKeptVisits_ = on; }

    // Empty when the packed order matches the root's visible thread and
    // every object's parent, range and world block; otherwise what differs
    // first.
    std::string mismatch(const DisplayObject* root) const;
    // Empty when every packed object not marked for the next pass, and
    // whose inputs are the ones it was last made from, holds the matrix its
    // inputs and its parent's block make; otherwise the first that does not.
    std::string matrixMismatch(const DisplayObject* root) const;

    // Called by every change of a visible thread, with the object whose
    // visible range changed (the parent of what was added, removed, shown or
    // hidden): every layer above it notes its range stale.
    static void noteThreadChanged(const DisplayObject* at);

    // On (the default), layers walk their packed thread; off, they follow
    // the objects' links as any other root does. Benchmarks compare the two
    // in one run; tests of the walk run both.
    static bool packedWalks() { return packedWalks_; }
    static void setPackedWalks(bool on) { packedWalks_ = on; }

private:
    void noteChanged(const DisplayObject* at);
    void rebuild(DisplayObject* root);
    // Packs the range of the object at `index` again from its thread.
    void repackRange(int32_t index);
    void repackChanged();
    // Appends the visible range below `top` (not top itself, at `topIndex`)
    // to the packed arrays.
    void packBelow(DisplayObject* top, int32_t topIndex);
    // Gives the object a slot of this store unless it has one.
    void placeWorldBlock(DisplayObject* object);
    // Makes the world matrices of [first, end) in order.
    void makeRange(int32_t first, int32_t end);

    // Tests every slot against the root layer's camera.
    void testCullSpheres(DisplayObject* root);
    void freeCullSlots();

    static constexpr size_t kSphereFloats = 5;
    static constexpr int32_t kChunkBlocks = 256;
    static constexpr int32_t kMaxChanged = 16;

    // A slot: a block on its own cache lines.
    struct alignas(64) Slot;
    WorldBlock* blockOfSlot(int32_t slot) const;

    // What a wholly culled or wholly drawn visit read, per packed index.
    struct CulledVisit {
        const DisplayObject* object = nullptr;
        uint64_t slotGeneration = 0;
        uint64_t worldStamp = 0;
        int32_t firstSlot = 0, slotCount = 0;
        int32_t frame = 0;
        float cumulativeScale = 0.0f, farDistance = 0.0f;
        uint32_t cullVolumeStamp = 0;
        Keep keep = nullptr;
        uint8_t drawn = 0;
        // For a visit noted by its camera (no slots): the camera, its volume
        // stamp and the object's size.
        const void* camera = nullptr;
        uint64_t cameraStamp = 0;
        float width = 0.0f, height = 0.0f;
    };
    // Notes what the visit under way read.
    void noteKeptVisit(DisplayObject* object, int32_t firstSlot, int32_t slotCount, Keep keep, bool drawn);
    // True when the object's visit would cull it whole (or draw it whole)
    // again.
    bool culledVisitHolds(const CulledVisit& visit, const DisplayObject* o) const;
    bool cameraVisitHolds(const CulledVisit& visit, const DisplayObject* o) const;

    std::vector<DisplayObject*> objects_;
    std::vector<int32_t> parents_;
    std::vector<int32_t> ends_;
    // The block in this store of each packed object (null for one of a
    // nested layer, whose block lies in that layer's store).
    std::vector<WorldBlock*> worldBlocks_;
    // 1 for an object whose class is DisplayObject itself, visited without
    // reading its class (its type is fixed once it could be packed).
    std::vector<uint8_t> plain_;
    std::vector<CulledVisit> culledVisits_;
    // The packed index being visited (-1 between visits).
    int32_t visiting_ = -1;
    uint64_t skipped_ = 0;
    uint64_t requeued_ = 0;
    uint64_t packedRequeues_ = 0;
    // The open ranges while packing (kept for its memory).
    std::vector<int32_t> openRanges_;
    // Cull slots: spheres side by side, their sides from the walk's test,
    // and what a drawn visit's keep reads for each.
    std::vector<float> spheres_;
    std::vector<uint8_t> sides_;
    std::vector<PackedRecord> packed_;
    // Loads what the drawn visit noted at a packed index reads.
    void prefetchPackedRecords(int32_t index) const;
    uint64_t slotGeneration_ = ++slotGenerationCounter_;
    uint64_t cullTests_ = 0;
    uint64_t answersGiven_ = 0;
    // Slot uses in the walk under way, and in the last one.
    size_t slotUses_ = 0;
    size_t lastWalkUses_ = 0;
    bool sidesValid_ = false;
    const DisplayObject* root_ = nullptr;
    // The objects whose ranges changed since the last packing (with
    // wholeStale_ when there were more, or the root's own range changed).
    std::array<const DisplayObject*, kMaxChanged> changed_{};
    int32_t changedCount_ = 0;
    bool wholeStale_ = true;
    uint64_t changes_ = 0;
    uint64_t rebuilds_ = 0;
    uint64_t wholeRebuilds_ = 0;
    // The range being packed again (kept for its memory).
    std::vector<DisplayObject*> rangeObjects_;
    std::vector<int32_t> rangeParents_, rangeEnds_;
    std::vector<WorldBlock*> rangeBlocks_;
    std::vector<uint8_t> rangePlain_;
    std::vector<int32_t> changedIndexes_;
    // World block slots, in chunks that never move; who holds each slot.
    std::vector<std::unique_ptr<Slot[]>> blocks_;
    std::vector<Object3D*> slotHolders_;
    std::vector<int32_t> freeSlots_;
    int32_t blocksInUse_ = 0;
    // Slot generations are unique across stores: a slot claimed in one
    // layer is never taken for one of another.
    static uint64_t slotGenerationCounter_;
    static bool packedWalks_;
    static bool skipsCulledVisits_;
    static bool requeuesDrawnVisits_;
    static bool checksKeptVisits_;
};

}  // namespace keld
