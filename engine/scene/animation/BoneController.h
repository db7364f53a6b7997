#pragma once
// A model's animation timeline: the animation playing now (the head), the
// animations queued behind it and the cross-fades between them. A cross-fade
// entry stands directly before the entry it fades into (its right child);
// the entry it fades from is its left child and has left the list.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/object/Reference.h"
#include "engine/resources/model/BoneControllers.h"

namespace keld::animation {

class AnimationSet;
class BlendNode;
class BoneControllerCollection;
struct BoneGroup;

class BoneController : public keld::BoneController, public ReferenceObject {
public:
    // A cross-fade tree deeper than this is retargeted instead of nested.
    static constexpr int32_t kMaxFadeDepth = 7;
    // Fades shorter than this start at once (and from the animation's start).
    static constexpr float kMinFade = 0.01f;
    // Time steps and remainders smaller than this are ignored.
    static constexpr float kMinStep = 0.0001f;
    // A fade still in its first thousandth may be cancelled.
    static constexpr float kCancelPhase = 0.001f;

    // `name` is the model file's path: its file name names the animation set.
    BoneController(BoneControllerCollection* collection, std::string name);
    ~BoneController() override;
    BoneController(const BoneController&) = delete;
    BoneController& operator=(const BoneController&) = delete;

    // Starts the named animation, fading from what plays over `fade`
    // seconds, replacing the queue. Names that resolve to nothing are ignored.
    void play(std::string_view animation, float fade, float startFraction);
    // Appends the named animation after the last entry.
    void queue(std::string_view animation, float fade);
    // Removes the entries behind the first animation entry.
    void clearQueue();
    void startAnimation(AnimationSet* set, int32_t index, float fade, float startTime);
    // Moves the head on by dt seconds, removing finished entries.
    void advance(float dt);

    // Empty when nothing plays.
    const std::string& getCurrentAnimationName() const;
    const std::string& getFirstQueuedName() const;
    const std::string& getLastQueuedName() const;
    // Animation entries in the timeline.
    int32_t getQueuedCount() const;
    // The first animation entry, or null.
    const BlendNode* getFirstQueuedEntry() const;
    // The current animation's length minus its time; 0 without one.
    float getTimeRemaining() const;
    bool hasAnimation(std::string_view animation) const;
    float getAnimationLength(std::string_view animation) const;

    // The animation entry reached from `node` through right children (or the
    // left one when there is no right one); null when none.
    static const BlendNode* currentEntryOf(const BlendNode* node);
    // 1 for an animation entry; a cross-fade 1 more than its deeper child; a
    // node with only a node on the left 2 more than it.
    static int32_t treeDepth(const BlendNode* node);

    // Pose evaluation (defined in PoseEvaluation.cpp).
    // Writes the rotation of every bone of the group into `output` at its
    // model-local index, skipping bones whose stamp is `stamp` already.
    void evaluatePose(const BoneGroup& group, float (*output)[4], int32_t outputCount, uint32_t* stamps,
                      uint32_t stamp) const;
    void getBoneRotation(int32_t globalBoneId, float out[4]) const;
    void getRootOffset(float out[3]) const;
    bool getExtraChannelValue(std::string_view channel, int32_t globalBoneId, float out[3],
                              const BoneGroup& group) const;

    // What the model's skinning asks (pose slots are global bone ids).
    uint32_t poseSlotCount() const override;
    // Defined in PoseEvaluation.cpp.
    void evaluatePose(const BoneControllerEntry& entry, float (*pose)[4], uint32_t slotCount) override;
    void boneRotation(uint32_t poseSlot, float out[4]) const override;
    void rootOffset(float out[3]) const override;

    BoneControllerCollection* collection = nullptr;  // the owner
    float defaultFade = 0.2f;
    bool loop = false;
    // The fade when the last animation repeats.
    float loopFade = 0.0f;
    std::string name;
    BlendNode* head = nullptr;
    BlendNode* tail = nullptr;
    int32_t count = 0;

private:
    void append(BlendNode* node);
    void insertAfter(BlendNode* at, BlendNode* node);
    // Unlinks and releases.
    void remove(BlendNode* node);
    void removeAfter(BlendNode* node);
    // Puts `by` where `node` stands and releases `node`.
    void replace(BlendNode* node, BlendNode* by);
    void clear();
    // startTime as given, clamped to the animation.
    void start(AnimationSet* set, int32_t index, float fade, float startTime);
    void enqueue(AnimationSet* set, int32_t index, float fade);
};

// Evaluates a timeline node into `output` (final: the head, written through
// the group at model-local indices; otherwise by global bone id). Defined in
// PoseEvaluation.cpp.
void evaluateBlendTree(const BlendNode* node, const BoneGroup& group, float (*output)[4], int32_t outputCount,
                       uint32_t* stamps, uint32_t stamp, int32_t depth, bool final);

}  // namespace keld::animation
