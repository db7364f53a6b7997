#pragma once
// A node of a bone controller's timeline. An animation entry names one
// animation of a set and its time; a cross-fade holds the entry it fades from
// (left) and the entry it fades into (right), and its phase is the weight of
// the right side. Nodes are counted: the timeline and every cross-fade that
// holds a node as a child each own one count. Nodes come from a pool, so
// playing and queueing do not touch the heap once the pool has grown.

#include <cstdint>

namespace keld::animation {

class AnimationSet;

class BlendNode {
public:
    // What a side holds.
    static constexpr int32_t kNone = 0;
    static constexpr int32_t kAnimation = 1;
    static constexpr int32_t kNode = 2;

    // An animation entry with one count.
    static BlendNode* makeAnimation(AnimationSet* set, int32_t index, float time, float length);
    // A cross-fade from `from` to `to` (each gains a count), at time 0, with one count.
    static BlendNode* makeCrossFade(BlendNode* from, BlendNode* to, float length);
    static void retain(BlendNode* node);
    // Drops a count; at 0 the node releases its children and goes back to the pool.
    static void release(BlendNode* node);
    // Nodes out of the pool now.
    static int32_t liveCount();

    bool isAnimation() const { return leftKind == kAnimation; }
    bool isCrossFade() const { return rightKind == kNode; }
    // time / length; 1 when the length is 0 or less.
    float phase() const { return length > 0.0f ? time / length : 1.0f; }

    AnimationSet* set = nullptr;  // leftKind kAnimation
    BlendNode* left = nullptr;    // leftKind kNode
    BlendNode* right = nullptr;   // rightKind kNode
    int32_t leftIndex = -1;       // the animation's index in set
    BlendNode* prev = nullptr;
    BlendNode* next = nullptr;
    int32_t leftKind = kNone;
    int32_t rightKind = kNone;
    // Seconds played (animation) or of the cross-fade elapsed.
    float time = 0.0f;
    // The animation's length, or the cross-fade's duration, in seconds.
    float length = 0.0f;
    int32_t refCount = 0;
};

}  // namespace keld::animation
