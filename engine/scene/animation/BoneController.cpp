#include "engine/scene/animation/BoneController.h"

#include <algorithm>
#include <utility>

#include "engine/scene/animation/AnimationSet.h"
#include "engine/scene/animation/BlendNode.h"

namespace keld::animation {
namespace {

const std::string& animationName(const BlendNode* entry) {
    static const std::string kNone;
    if (!entry || !entry->isAnimation() || !entry->set) return kNone;
    const auto& animations = entry->set->animations;
    return entry->leftIndex >= 0 && size_t(entry->leftIndex) < animations.size()
               ? animations[size_t(entry->leftIndex)].name
               : kNone;
}

float lengthOf(const AnimationSet* set, int32_t index) {
    return index >= 0 && size_t(index) < set->animations.size() ? set->animations[size_t(index)].length : 0.0f;
}

}  // namespace

BoneController::BoneController(BoneControllerCollection* owner, std::string path)
    : collection(owner), name(std::move(path)) {}

BoneController::~BoneController() { clear(); }

// --- Timeline list ------------------------------------------------------------------

void BoneController::append(BlendNode* node) {
    node->prev = tail;
    node->next = nullptr;
    if (tail) {
        tail->next = node;
    } else {
        head = node;
    }
    tail = node;
    ++count;
}

void BoneController::insertAfter(BlendNode* at, BlendNode* node) {
    node->prev = at;
    node->next = at->next;
    if (at->next) {
        at->next->prev = node;
    } else {
        tail = node;
    }
    at->next = node;
    ++count;
}

void BoneController::remove(BlendNode* node) {
    if (node->prev) {
        node->prev->next = node->next;
    } else {
        head = node->next;
    }
    if (node->next) {
        node->next->prev = node->prev;
    } else {
        tail = node->prev;
    }
    node->prev = node->next = nullptr;
    --count;
    BlendNode::release(node);
}

void BoneController::removeAfter(BlendNode* node) {
    while (node->next) remove(node->next);
}

void BoneController::replace(BlendNode* node, BlendNode* by) {
    by->prev = node->prev;
    by->next = node->next;
    if (node->prev) {
        node->prev->next = by;
    } else {
        head = by;
    }
    if (node->next) {
        node->next->prev = by;
    } else {
        tail = by;
    }
    node->prev = node->next = nullptr;
    BlendNode::release(node);
}

void BoneController::clear() {
    while (head) remove(head);
}

// --- Tree shape ---------------------------------------------------------------------

const BlendNode* BoneController::currentEntryOf(const BlendNode* node) {
    while (node && !node->isAnimation()) {
        if (node->rightKind == BlendNode::kNode) {
            node = node->right;
        } else if (node->leftKind == BlendNode::kNode) {
            node = node->left;
        } else {
            return nullptr;
        }
    }
    return node;
}

int32_t BoneController::treeDepth(const BlendNode* node) {
    if (!node) return 0;
    if (node->isAnimation()) return 1;
    if (node->rightKind == BlendNode::kNode) return 1 + std::max(treeDepth(node->left), treeDepth(node->right));
    if (node->leftKind == BlendNode::kNode) return 2 + treeDepth(node->left);
    return 1;
}

// --- Play and queue -----------------------------------------------------------------

void BoneController::play(std::string_view animation, float fade, float startFraction) {
    const ResolvedAnimation found = resolveAnimation(animation, name);
    if (!found.found()) return;
    // Only a fade the caller asked to skip restarts the animation; a fade
    // removed because nothing is showing yet keeps the start time.
    const float startTime = fade < kMinFade ? 0.0f : startFraction * lengthOf(found.set, found.index);
    if (!head || (head->isAnimation() && head->time <= 0.0f && animationName(head) == "all")) fade = 0.0f;
    start(found.set, found.index, fade, startTime);
}

void BoneController::startAnimation(AnimationSet* set, int32_t index, float fade, float startTime) {
    start(set, index, fade, fade < kMinFade ? 0.0f : startTime);
}

void BoneController::start(AnimationSet* set, int32_t index, float fade, float startTime) {
    if (!set) return;
    if (loop && count == 1 && head->isAnimation() && head->set == set && head->leftIndex == index) return;
    const float length = lengthOf(set, index);
    BlendNode* entry = BlendNode::makeAnimation(set, index, std::clamp(startTime, 0.0f, std::max(length, 0.0f)), length);

    if (fade < kMinFade || !head) {
        clear();
        append(entry);
        return;
    }
    if (head->isAnimation()) {
        BlendNode* fadeNode = BlendNode::makeCrossFade(head, entry, fade);
        replace(head, fadeNode);
        insertAfter(fadeNode, entry);
        removeAfter(entry);
        return;
    }
    const std::string& wanted = animationName(entry);
    if (animationName(currentEntryOf(head)) == wanted) {
        // Already fading into it.
        if (head->next) removeAfter(head->next);
        BlendNode::release(entry);
        return;
    }
    if (head->phase() > kCancelPhase) {
        if (treeDepth(head) <= kMaxFadeDepth) {
            BlendNode* old = head;
            BlendNode* fadeNode = BlendNode::makeCrossFade(old, entry, fade);
            if (old->next) remove(old->next);
            replace(old, fadeNode);
            insertAfter(fadeNode, entry);
            removeAfter(entry);
            return;
        }
    } else if (loop && head->leftKind == BlendNode::kNode &&
               animationName(currentEntryOf(head->left)) == wanted) {
        // Back to what was playing before the fade had a chance to show.
        BlendNode* back = head->left;
        BlendNode::retain(back);
        if (head->next) remove(head->next);
        replace(head, back);
        if (back->isAnimation()) {
            BlendNode::release(entry);
        } else {
            insertAfter(back, entry);
            back = entry;
        }
        removeAfter(back);
        return;
    }
    // Retarget the running fade to the new entry.
    BlendNode* fadeNode = head;
    if (fadeNode->next) remove(fadeNode->next);
    if (fadeNode->rightKind == BlendNode::kNode) BlendNode::release(fadeNode->right);
    BlendNode::retain(entry);
    fadeNode->right = entry;
    fadeNode->rightKind = BlendNode::kNode;
    fadeNode->time = 0.0f;
    fadeNode->length = fade;
    insertAfter(fadeNode, entry);
    removeAfter(entry);
}

void BoneController::queue(std::string_view animation, float fade) {
    const ResolvedAnimation found = resolveAnimation(animation, name);
    if (!found.found()) return;
    enqueue(found.set, found.index, fade);
}

void BoneController::enqueue(AnimationSet* set, int32_t index, float fade) {
    BlendNode* entry = BlendNode::makeAnimation(set, index, 0.0f, lengthOf(set, index));
    if (fade > 0.0f && tail) append(BlendNode::makeCrossFade(tail, entry, fade));
    append(entry);
}

void BoneController::clearQueue() {
    for (BlendNode* node = head; node; node = node->next) {
        if (node->isAnimation()) {
            removeAfter(node);
            return;
        }
    }
}

// --- Advance ------------------------------------------------------------------------

void BoneController::advance(float dt) {
    if (!head || dt < kMinStep) return;
    float remaining = dt;
    for (;;) {
        BlendNode* node = head;
        if (node->time < node->length) {
            const float consumed = std::min(node->length - node->time, remaining);
            node->time += consumed;
            remaining -= consumed;
        }
        if (node->time < node->length - kMinStep) return;
        if (node->next) {
            remove(node);
            if (remaining < kMinStep) return;
            continue;
        }
        if (loop && node->length > kMinStep && node->isAnimation()) {
            enqueue(node->set, node->leftIndex, loopFade);
            continue;
        }
        node->time = node->length;
        return;
    }
}

// --- Queries ------------------------------------------------------------------------

const std::string& BoneController::getCurrentAnimationName() const { return animationName(currentEntryOf(head)); }

const std::string& BoneController::getFirstQueuedName() const { return animationName(getFirstQueuedEntry()); }

const std::string& BoneController::getLastQueuedName() const {
    for (const BlendNode* node = tail; node; node = node->prev)
        if (node->isAnimation()) return animationName(node);
    return animationName(nullptr);
}

int32_t BoneController::getQueuedCount() const {
    int32_t n = 0;
    for (const BlendNode* node = head; node; node = node->next) n += node->isAnimation() ? 1 : 0;
    return n;
}

const BlendNode* BoneController::getFirstQueuedEntry() const {
    for (const BlendNode* node = head; node; node = node->next)
        if (node->isAnimation()) return node;
    return nullptr;
}

float BoneController::getTimeRemaining() const {
    const BlendNode* current = currentEntryOf(head);
    return current ? current->length - current->time : 0.0f;
}

bool BoneController::hasAnimation(std::string_view animation) const { return animation::hasAnimation(animation, name); }

float BoneController::getAnimationLength(std::string_view animation) const { return animationLength(animation, name); }

uint32_t BoneController::poseSlotCount() const { return uint32_t(boneNameCount()); }

}  // namespace keld::animation
