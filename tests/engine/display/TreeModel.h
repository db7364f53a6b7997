#pragma once
// Checks a display tree's two threads against its child lists, node by
// node, the way a naive recursive walk sees them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"

namespace keld::testing {

inline void depthFirst(DisplayObject* node, std::vector<DisplayObject*>& out) {
    out.push_back(node);
    for (DisplayObject* child : node->children()) depthFirst(child, out);
}

// The node, then each descendant whose whole chain up to the node (the node
// excluded) is visible.
inline void visibleDepthFirst(DisplayObject* node, std::vector<DisplayObject*>& out, bool isStart = true) {
    if (!isStart && !(node->flags & kFlagVisibleThread)) return;
    out.push_back(node);
    for (DisplayObject* child : node->children()) visibleDepthFirst(child, out, false);
}

// Empty when the threads of the tree under `root` are sound; otherwise what
// is wrong, for the first node found.
inline std::string checkThreads(DisplayObject* root) {
    std::vector<DisplayObject*> all;
    depthFirst(root, all);
    if (root->preorderPrevious) return "root has a pre-order predecessor";
    for (DisplayObject* node : all) {
        std::vector<DisplayObject*> subtree;
        depthFirst(node, subtree);
        if (node->subtreeLast != subtree.back()) return "subtreeLast of " + node->toString();
        if (((node->flags & kFlagHasChildren) != 0) != node->hasChildren()) return "flag 0x8 of " + node->toString();
        DisplayObject* walk = node;
        for (size_t i = 0; i < subtree.size(); ++i) {
            if (walk != subtree[i]) return "pre-order thread under " + node->toString();
            if (i + 1 < subtree.size()) {
                if (!walk->preorderNext || walk->preorderNext->preorderPrevious != walk)
                    return "pre-order back link under " + node->toString();
                walk = walk->preorderNext;
            }
        }
        for (DisplayObject* child : node->children()) {
            if (child->parent != node) return "parent of a child of " + node->toString();
        }
        std::vector<DisplayObject*> visible;
        visibleDepthFirst(node, visible);
        if (node->visibleLast != visible.back()) return "visibleLast of " + node->toString();
        walk = node;
        for (size_t i = 0; i < visible.size(); ++i) {
            if (walk != visible[i]) return "visible thread under " + node->toString();
            if (i + 1 < visible.size()) {
                if (!walk->visibleNext || walk->visibleNext->visiblePrevious != walk)
                    return "visible back link under " + node->toString();
                walk = walk->visibleNext;
            }
        }
        if (!(node->flags & kFlagVisibleThread) && (node->visiblePrevious || node->visibleLast->visibleNext))
            return "hidden " + node->toString() + " is still linked";
    }
    if (all.back()->preorderNext) return "the last node has a pre-order successor";
    if (root->visiblePrevious || root->visibleLast->visibleNext) return "root's visible range is linked";
    return {};
}

}  // namespace keld::testing
