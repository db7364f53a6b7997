#include "engine/display/ChildGenerations.h"

namespace keld {

std::vector<DisplayObject*>& ChildGenerations::forChange() {
    ChildGeneration& current = newest();
    if (current.pinCount <= 0) return current.children;
    auto fresh = std::make_unique<ChildGeneration>();
    fresh->children = current.children;
    newer_.push_back(std::move(fresh));
    return newer_.back()->children;
}

const ChildGeneration& ChildGenerations::pin() {
    ChildGeneration& current = newest();
    ++current.pinCount;
    return current;
}

void ChildGenerations::unpin() {
    // Last in, first out: the newest pinned generation is the caller's.
    for (int i = generationCount() - 1; i >= 0; --i) {
        ChildGeneration& g = at(i);
        if (g.pinCount > 0) {
            --g.pinCount;
            break;
        }
    }
    while (!newer_.empty()) {
        ChildGeneration& last = *newer_.back();
        ChildGeneration& before = at(generationCount() - 2);
        if (last.pinCount > 0 || before.pinCount > 0) break;
        before.children = last.children;  // keeps the older list's storage
        newer_.pop_back();
    }
}

void ChildGenerations::reset() {
    newer_.clear();
    base_.children.clear();
    base_.pinCount = 0;
}

}  // namespace keld
