// One frame of skeletal poses: 100 skeletons of 60 bones, half of them
// cross-fading between two animation sets, each evaluated through its bone
// group with its root offset. Peers in the same run: the same maths as a
// flat loop over packed keyframes, and the same loop with glm quaternions.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/scene/animation/AnimationSet.h"
#include "engine/scene/animation/BlendNode.h"
#include "engine/scene/animation/BoneController.h"
#include "engine/scene/animation/BoneGroup.h"
#include "engine/scene/animation/PoseEvaluation.h"
#include "tools/stand_in_models/AnimFileWriter.h"

namespace {

using namespace keld::animation;

constexpr int kSkeletons = 100;
constexpr int kBones = 60;
constexpr int kFrames = 90;

struct PoseBenchScene {
    std::vector<AnimationSet*> sets;
    BoneGroup group;
    std::vector<std::unique_ptr<keld::animation::BoneController>> controllers;
    // Per skeleton: the animations' sets and phases, the fade's weight (-1: no fade).
    struct Skeleton {
        int from = 0, to = 0;
        float fromPhase = 0, toPhase = 0, weight = -1;
    };
    std::vector<Skeleton> skeletons;
    // Packed keys of each set: [frame][bone].
    std::vector<std::vector<Rotation>> packed;
    std::vector<std::vector<Float3>> packedRoots;

    PoseBenchScene() {
        resetAnimationSets();
        for (int s = 0; s < 2; ++s) {
            keld::standin::AnimFile file;
            for (int b = 0; b < kBones; ++b) file.bones.push_back({"bone" + std::to_string(b), ""});
            for (int f = 0; f < kFrames; ++f) {
                file.angles.emplace_back();
                for (int b = 0; b < kBones; ++b) {
                    file.angles.back().push_back({float(f * (s + 1)), float(b * 3 - f), float(b + s * 40)});
                }
                file.rootOffsets.push_back({float(f), float(s), 0});
            }
            const std::string name = "pose_bench" + std::to_string(s);
            readAnimationSetFrom(name + ".anim", keld::standin::writeAnimFile(file), nullptr);
            AnimationSet* set = keld::animation::findAnimationSet(name);
            set->defineAnimation("move", 0, kFrames - 1);
            finishAnimationSet(*set);
            sets.push_back(set);
            packed.emplace_back(size_t(kFrames) * kBones);
            packedRoots.push_back(set->rootOffsets);
            for (int f = 0; f < kFrames; ++f) {
                for (int b = 0; b < kBones; ++b) packed.back()[size_t(f) * kBones + size_t(b)] = set->rotations[size_t(b)][size_t(f)];
            }
        }
        group.members.assign(size_t(boneNameCount()), false);
        for (int b = 0; b < kBones; ++b) {
            const int32_t id = keld::animation::registerBoneName("bone" + std::to_string(b));
            group.members[size_t(id)] = true;
            group.bones.push_back(uint32_t(id) | (uint32_t(b) << 16));
        }
        for (int k = 0; k < kSkeletons; ++k) {
            auto controller = std::make_unique<keld::animation::BoneController>(nullptr, "pose_bench0.rkm");
            Skeleton skeleton;
            skeleton.from = k % 2;
            controller->play("pose_bench" + std::to_string(skeleton.from) + "#move", 0.0f, 0.0f);
            controller->advance(0.01f * float(k % 29));
            if (k % 2 == 0) {
                skeleton.to = 1 - skeleton.from;
                controller->play("pose_bench" + std::to_string(skeleton.to) + "#move", 0.3f, 0.25f);
                controller->head->time = 0.003f * float(k);
                skeleton.weight = controller->head->phase();
                const BlendNode* to = controller->head->right;
                skeleton.toPhase = to->phase();
                skeleton.fromPhase = controller->head->left->phase();
            } else {
                skeleton.fromPhase = controller->head->phase();
            }
            skeletons.push_back(skeleton);
            controllers.push_back(std::move(controller));
        }
    }
    ~PoseBenchScene() {
        controllers.clear();
        resetAnimationSets();
    }
};

void BM_PoseEvaluate(benchmark::State& state) {
    PoseBenchScene scene;
    float pose[256][4];
    uint32_t stamps[256] = {};
    uint32_t stamp = 0;
    for (auto _ : state) {
        for (const auto& controller : scene.controllers) {
            controller->evaluatePose(scene.group, pose, 256, stamps, ++stamp);
            float root[3];
            controller->getRootOffset(root);
            benchmark::DoNotOptimize(root);
        }
        benchmark::ClobberMemory();
    }
    state.counters["bones"] = benchmark::Counter(double(kSkeletons * kBones) * double(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PoseEvaluate)->Unit(benchmark::kMicrosecond);

Float3 flatRoot(const std::vector<Float3>& roots, float phase) {
    const FrameKeys k = selectFrames(kFrames - 1, phase);
    return blendDegrees(roots[size_t(k.first)], roots[size_t(k.second)], k.weight);
}

// The same maths over packed keys: no timeline, no groups, no buffers.
void BM_PoseFlatLoop(benchmark::State& state) {
    PoseBenchScene scene;
    float pose[256][4];
    for (auto _ : state) {
        for (const PoseBenchScene::Skeleton& s : scene.skeletons) {
            const FrameKeys a = selectFrames(kFrames - 1, s.fromPhase);
            const Rotation* a0 = &scene.packed[size_t(s.from)][size_t(a.first) * kBones];
            const Rotation* a1 = &scene.packed[size_t(s.from)][size_t(a.second) * kBones];
            Float3 root = flatRoot(scene.packedRoots[size_t(s.from)], s.fromPhase);
            if (s.weight < 0) {
                for (int b = 0; b < kBones; ++b) {
                    const Rotation r = blendQuaternion(a0[b], a1[b], a.weight);
                    pose[b][0] = r.x, pose[b][1] = r.y, pose[b][2] = r.z, pose[b][3] = r.w;
                }
            } else {
                const FrameKeys c = selectFrames(kFrames - 1, s.toPhase);
                const Rotation* c0 = &scene.packed[size_t(s.to)][size_t(c.first) * kBones];
                const Rotation* c1 = &scene.packed[size_t(s.to)][size_t(c.second) * kBones];
                for (int b = 0; b < kBones; ++b) {
                    const Rotation r = blendQuaternion(blendQuaternion(a0[b], a1[b], a.weight),
                                                       blendQuaternion(c0[b], c1[b], c.weight), s.weight);
                    pose[b][0] = r.x, pose[b][1] = r.y, pose[b][2] = r.z, pose[b][3] = r.w;
                }
                const Float3 other = flatRoot(scene.packedRoots[size_t(s.to)], s.toPhase);
                root = {root.x + (other.x - root.x) * s.weight, root.y + (other.y - root.y) * s.weight,
                        root.z + (other.z - root.z) * s.weight};
            }
            benchmark::DoNotOptimize(root);
            benchmark::DoNotOptimize(pose);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PoseFlatLoop)->Unit(benchmark::kMicrosecond);

glm::quat shorterLerp(const glm::quat& a, const glm::quat& b, float t) {
    return glm::dot(a, b) < 0.0f ? glm::lerp(-a, b, t) : glm::lerp(a, b, t);
}

// The flat loop with glm's quaternion lerp on the same keys.
void BM_PoseGlmLerp(benchmark::State& state) {
    PoseBenchScene scene;
    std::vector<std::vector<glm::quat>> keys;
    for (const auto& set : scene.packed) {
        keys.emplace_back();
        for (const Rotation& r : set) keys.back().emplace_back(r.w, r.x, r.y, r.z);
    }
    std::array<glm::quat, kBones> pose;
    for (auto _ : state) {
        for (const PoseBenchScene::Skeleton& s : scene.skeletons) {
            const FrameKeys a = selectFrames(kFrames - 1, s.fromPhase);
            const glm::quat* a0 = &keys[size_t(s.from)][size_t(a.first) * kBones];
            const glm::quat* a1 = &keys[size_t(s.from)][size_t(a.second) * kBones];
            Float3 root = flatRoot(scene.packedRoots[size_t(s.from)], s.fromPhase);
            if (s.weight < 0) {
                for (int b = 0; b < kBones; ++b) pose[size_t(b)] = shorterLerp(a0[b], a1[b], a.weight);
            } else {
                const FrameKeys c = selectFrames(kFrames - 1, s.toPhase);
                const glm::quat* c0 = &keys[size_t(s.to)][size_t(c.first) * kBones];
                const glm::quat* c1 = &keys[size_t(s.to)][size_t(c.second) * kBones];
                for (int b = 0; b < kBones; ++b) {
                    pose[size_t(b)] = shorterLerp(shorterLerp(a0[b], a1[b], a.weight),
                                                  shorterLerp(c0[b], c1[b], c.weight), s.weight);
                }
                const Float3 other = flatRoot(scene.packedRoots[size_t(s.to)], s.toPhase);
                root = {root.x + (other.x - root.x) * s.weight, root.y + (other.y - root.y) * s.weight,
                        root.z + (other.z - root.z) * s.weight};
            }
            benchmark::DoNotOptimize(root);
            benchmark::DoNotOptimize(pose);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PoseGlmLerp)->Unit(benchmark::kMicrosecond);

}  // namespace
