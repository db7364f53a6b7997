#pragma once
// A display object's child list as copy-on-write generations. A reader that
// runs code for each child pins the newest generation and walks it; a change
// made while the newest generation is pinned goes to a new generation, which
// is folded back when the pins are released, last in first out. A pinned
// generation is never written, so its reader sees the list it started with.

#include <cstdint>
#include <memory>
#include <vector>

namespace keld {

class DisplayObject;

struct ChildGeneration {
    // Bottom first, topmost last.
    std::vector<DisplayObject*> children;
    int32_t pinCount = 0;
};

class ChildGenerations {
public:
    ChildGenerations() = default;
    ChildGenerations(const ChildGenerations&) = delete;
    ChildGenerations& operator=(const ChildGenerations&) = delete;

    // The newest generation: what the tree operations read.
    const std::vector<DisplayObject*>& children() const { return newest().children; }
    // The list to change: a new generation first when the newest is pinned.
    std::vector<DisplayObject*>& forChange();

    // Pins the newest generation for a reader and returns it.
    const ChildGeneration& pin();
    // Releases the newest pin, then folds every unpinned newer generation
    // into the one before it while that one is unpinned too.
    void unpin();

    int generationCount() const { return 1 + int(newer_.size()); }
    // Back to one empty, unpinned generation.
    void reset();

private:
    ChildGeneration& newest() { return newer_.empty() ? base_ : *newer_.back(); }
    const ChildGeneration& newest() const { return newer_.empty() ? base_ : *newer_.back(); }
    ChildGeneration& at(int index) { return index == 0 ? base_ : *newer_[size_t(index - 1)]; }

    ChildGeneration base_;
    std::vector<std::unique_ptr<ChildGeneration>> newer_;
};

// Pins a child list for the lifetime of the scope.
class PinnedChildren {
public:
    explicit PinnedChildren(ChildGenerations& generations)
        : generations_(generations), generation_(generations.pin()) {}
    ~PinnedChildren() { generations_.unpin(); }
    PinnedChildren(const PinnedChildren&) = delete;
    PinnedChildren& operator=(const PinnedChildren&) = delete;

    const std::vector<DisplayObject*>& children() const { return generation_.children; }
    auto begin() const { return generation_.children.begin(); }
    auto end() const { return generation_.children.end(); }

private:
    ChildGenerations& generations_;
    const ChildGeneration& generation_;
};

}  // namespace keld
