#pragma once
// A layer's visible thread packed in walk order: for every object below the
// layer that the render walk reaches, side by side, the object, its parent's
// index and the end of its visible range.
// The world pass and the render walk run over these arrays by index instead
// of following the objects' links, so the objects they read are known ahead
// and loaded early. Any change of any visible thread (add, remove, reorder,
// show, hide) makes the packed order stale; it is made again from the thread
// at the next pass, reusing its memory.

#include <cstdint>
#include <string>
#include <vector>

namespace keld {

class DisplayObject;

class LayerFrameStore {
public:
    // True when the packed order is the root's visible thread as it is now.
    bool isCurrent(const DisplayObject* root) const { return root == root_ && generation_ == threadGeneration_; }
    // Packs the root's visible thread again when it changed since.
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
    // How often the packed order was made (tests and benchmarks).
    uint64_t rebuildCount() const { return rebuilds_; }

    // Empty when the packed order matches the root's visible thread and
    // every object's parent and range; otherwise what differs first.
    std::string mismatch(const DisplayObject* root) const;

    // Called by every change of a visible thread.
    static void noteThreadChanged() { ++threadGeneration_; }

    // On (the default), layers walk their packed thread; off, they follow
    // the objects' links as any other root does. Benchmarks compare the two
    // in one run; tests of the walk run both.
    static bool packedWalks() { return packedWalks_; }
    static void setPackedWalks(bool on) { packedWalks_ = on; }

private:
    void rebuild(DisplayObject* root);
    // Makes the world matrices of [first, end) in order.
    void makeRange(int32_t first, int32_t end);

    std::vector<DisplayObject*> objects_;
    std::vector<int32_t> parents_;
    std::vector<int32_t> ends_;
    // The open ranges while packing (kept for its memory).
    std::vector<int32_t> openRanges_;
    const DisplayObject* root_ = nullptr;
    uint64_t generation_ = 0;
    uint64_t rebuilds_ = 0;
    // Starts above every store's, so a new store packs at its first pass.
    static uint64_t threadGeneration_;
    static bool packedWalks_;
};

}  // namespace keld
