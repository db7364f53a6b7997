// Reads arbitrary bytes as an animation file; the bytes after a first
// "@@side@@" are its side file. A refused file leaves an empty set; an
// accepted one has a rotation per track and frame, and every range lies
// within its frames, also after ranges are defined again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/os/Log.h"
#include "engine/data/Data.h"
#include "engine/scene/animation/AnimationSet.h"
#include "fuzz/FuzzTarget.h"

namespace {

void checkSet(const keld::animation::AnimationSet& set) {
    const int32_t frames = set.frameCount();
    if (set.rotations.size() != set.tracks.size() || set.eulerAngles.size() != set.tracks.size()) std::abort();
    for (const auto& track : set.rotations)
        if (int32_t(track.size()) != frames) std::abort();
    for (const auto& channel : set.extraChannels)
        if (int32_t(channel.size()) != frames) std::abort();
    if (set.extraChannels.size() != set.extraChannelNames.size()) std::abort();
    for (const auto& range : set.animations) {
        if (range.startFrame < 0 || range.endFrame < 0) std::abort();
        if (frames > 0 && (range.startFrame >= frames || range.endFrame >= frames)) std::abort();
        if (range.frameSpan != range.endFrame - range.startFrame) std::abort();
    }
    for (const auto& [name, entry] : set.rangeByName)
        if (entry.index < 0 || size_t(entry.index) >= set.animations.size()) std::abort();
}

void quiet(const std::string&) {}

}  // namespace

KELD_FUZZ_TARGET(anim_reader)(const uint8_t* data, size_t size) {
    using namespace keld::animation;
    keld::setLogSink(&quiet);
    resetAnimationSets();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find("@@side@@");
    keld::Data side;
    const bool hasSide = split != std::string_view::npos && side.parseMarkup(input.substr(split + 8));
    const bool read = readAnimationSetFrom("fuzz.anim", input.substr(0, split), hasSide ? &side : nullptr);
    AnimationSet* set = findAnimationSet("fuzz");
    if (!set) std::abort();
    if (!read && (!set->tracks.empty() || !set->animations.empty() || !set->rootOffsets.empty())) std::abort();
    finishAnimationSet(*set);
    checkSet(*set);
    set->defineAnimation("walk", -3, 40000);
    set->defineAnimation("walk", 7, 2);
    checkSet(*set);
    for (const auto& [name, entry] : set->rangeByName) {
        const ResolvedAnimation found = resolveAnimation(name, "fuzz.rkm");
        if (found.found() && size_t(found.index) >= found.set->animations.size()) std::abort();
    }
    return 0;
}
