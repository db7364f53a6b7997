#include "engine/scene/animation/BlendNode.h"

#include <atomic>
#include <new>

#include "engine/core/os/MemoryPool.h"

namespace keld::animation {
namespace {

MemoryPool& pool() {
    static MemoryPool instance("blend nodes", sizeof(BlendNode), 64, 64, alignof(BlendNode));
    return instance;
}

std::atomic<int32_t> live{0};

BlendNode* make() {
    auto* node = new (pool().allocate()) BlendNode;
    node->refCount = 1;
    live.fetch_add(1, std::memory_order_relaxed);
    return node;
}

}  // namespace

BlendNode* BlendNode::makeAnimation(AnimationSet* set, int32_t index, float time, float length) {
    BlendNode* node = make();
    node->set = set;
    node->leftIndex = index;
    node->leftKind = kAnimation;
    node->time = time;
    node->length = length;
    return node;
}

BlendNode* BlendNode::makeCrossFade(BlendNode* from, BlendNode* to, float length) {
    BlendNode* node = make();
    retain(from);
    retain(to);
    node->left = from;
    node->right = to;
    node->leftKind = kNode;
    node->rightKind = kNode;
    node->length = length;
    return node;
}

void BlendNode::retain(BlendNode* node) {
    if (node) ++node->refCount;
}

void BlendNode::release(BlendNode* node) {
    if (!node || --node->refCount > 0) return;
    BlendNode* left = node->leftKind == kNode ? node->left : nullptr;
    BlendNode* right = node->rightKind == kNode ? node->right : nullptr;
    node->~BlendNode();
    pool().release(node);
    live.fetch_sub(1, std::memory_order_relaxed);
    release(left);
    release(right);
}

int32_t BlendNode::liveCount() { return live.load(std::memory_order_relaxed); }

}  // namespace keld::animation
