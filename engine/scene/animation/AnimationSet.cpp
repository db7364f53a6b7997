#include "engine/scene/animation/AnimationSet.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "engine/core/math/TrigTables.h"
#include "engine/core/os/Log.h"
#include "engine/core/string/PathNames.h"
#include "engine/data/Data.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/File.h"

namespace keld::animation {
namespace {

struct Registries {
    std::mutex boneMutex;
    std::vector<std::string> boneNames;
    std::unordered_map<std::string, int32_t> boneIds;
    std::map<std::string, std::unique_ptr<AnimationSet>, std::less<>> animationSets;
    bool loaded = false;
};

Registries& registries() {
    static Registries instance;
    return instance;
}

// Frames beyond the set clamp to its last one; with no frames everything is 0.
int16_t clampFrame(int32_t frame, int32_t frameCount) {
    return int16_t(std::clamp(frame, 0, std::max(frameCount - 1, 0)));
}

AnimationRange makeRange(std::string name, int32_t startFrame, int32_t endFrame, int32_t frameCount) {
    AnimationRange range;
    range.name = std::move(name);
    range.startFrame = clampFrame(startFrame, frameCount);
    range.endFrame = clampFrame(endFrame, frameCount);
    range.frameSpan = int32_t(range.endFrame) - int32_t(range.startFrame);
    range.length = float(std::abs(range.frameSpan)) * kSecondsPerFrame;
    return range;
}

Rotation rotationOf(const Float3& degrees) {
    const SinCos hx = sinCosDegrees(degrees.x * 0.5f);
    const SinCos hy = sinCosDegrees(degrees.y * 0.5f);
    const SinCos hz = sinCosDegrees(degrees.z * 0.5f);
    const float cx = hx.cos, sx = hx.sin, cy = hy.cos, sy = hy.sin, cz = hz.cos, sz = hz.sin;
    return {sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz + sx * sy * cz,
            cx * cy * cz - sx * sy * sz};
}

// A bounds-checked little-endian cursor: every read fails once past the end.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
    int64_t remaining() const { return int64_t(bytes_.size() - position_); }
    bool int32(int32_t& value) { return fixed(&value, 4); }
    bool int16(int16_t& value) { return fixed(&value, 2); }
    bool float32(float& value) { return fixed(&value, 4); }
    bool skip(size_t count) {
        if (int64_t(count) > remaining()) return false;
        position_ += count;
        return true;
    }
    bool string(std::string& value) {
        const size_t end = bytes_.find('\0', position_);
        if (end == std::string_view::npos) return false;
        value.assign(bytes_.substr(position_, end - position_));
        position_ = end + 1;
        return true;
    }
    const uint8_t* here() const { return reinterpret_cast<const uint8_t*>(bytes_.data()) + position_; }

private:
    bool fixed(void* value, size_t size) {
        if (int64_t(size) > remaining()) return false;
        // The files are little-endian, as is every target.
        std::memcpy(value, bytes_.data() + position_, size);
        position_ += size;
        return true;
    }
    std::string_view bytes_;
    size_t position_ = 0;
};

// The set as read, before it replaces the registered one.
struct ParsedFile {
    std::vector<std::string> extraChannelNames;
    std::vector<std::pair<std::string, std::string>> boneNames;
    std::vector<std::vector<Float3>> angles;  // per bone, per frame
    std::vector<std::vector<Float3>> extras;  // per channel, per frame
    std::vector<Float3> rootOffsets;
};

const char* parseFile(std::string_view bytes, ParsedFile& out) {
    Cursor in(bytes);
    int32_t version = 0, compressedFlag = 1, boneCount = 0, frameCount = 0, extraCount = 0;
    if (!in.skip(4) || !in.int32(version)) return "truncated header";
    if (version == 2 && !in.int32(compressedFlag)) return "truncated header";
    const bool compressed = compressedFlag != 0;
    if (!in.int32(boneCount) || !in.int32(frameCount) || !in.int32(extraCount)) return "truncated header";
    if (boneCount < 0 || frameCount < 0 || extraCount < 0) return "negative count";
    // Each name takes at least its terminating zero.
    if (int64_t(extraCount) + 2 * int64_t(boneCount) > in.remaining()) return "names past the end";
    out.extraChannelNames.resize(size_t(extraCount));
    for (std::string& name : out.extraChannelNames)
        if (!in.string(name)) return "names past the end";
    out.boneNames.resize(size_t(boneCount));
    for (auto& [name, second] : out.boneNames)
        if (!in.string(name) || !in.string(second)) return "names past the end";

    const int64_t elements = int64_t(boneCount) * int64_t(frameCount);
    const int64_t nibbleBytes = (elements + 1) / 2;
    if (nibbleBytes > in.remaining()) return "channel masks past the end";
    const uint8_t* nibbles = in.here();
    auto maskOf = [nibbles](int64_t e) { return (e % 2 == 0) ? (nibbles[e / 2] & 0x0f) : (nibbles[e / 2] >> 4); };
    int64_t angleCount = 0;
    for (int64_t e = 0; e < elements; ++e) {
        const int mask = maskOf(e);
        angleCount += (mask & 1) + ((mask >> 1) & 1) + ((mask >> 2) & 1);
    }
    in.skip(size_t(nibbleBytes));
    const int64_t valueSize = compressed ? 2 : 4;
    const int64_t needed = (angleCount + int64_t(frameCount) * extraCount * 3) * valueSize + 4 + int64_t(frameCount) * 12;
    if (needed > in.remaining()) return "frames past the end";

    auto value = [&in, compressed](float& v) {
        if (!compressed) return in.float32(v);
        int16_t raw = 0;
        if (!in.int16(raw)) return false;
        v = float(double(raw) / 32765.0 * 360.0);
        return true;
    };
    out.angles.assign(size_t(boneCount), std::vector<Float3>(size_t(frameCount)));
    out.extras.assign(size_t(extraCount), std::vector<Float3>(size_t(frameCount)));
    for (int32_t frame = 0; frame < frameCount; ++frame) {
        for (int32_t bone = 0; bone < boneCount; ++bone) {
            const int mask = maskOf(int64_t(frame) * boneCount + bone);
            Float3& a = out.angles[size_t(bone)][size_t(frame)];
            if ((mask & 1) && !value(a.x)) return "frames past the end";
            if ((mask & 2) && !value(a.y)) return "frames past the end";
            if ((mask & 4) && !value(a.z)) return "frames past the end";
        }
        for (int32_t channel = 0; channel < extraCount; ++channel) {
            Float3& c = out.extras[size_t(channel)][size_t(frame)];
            if (!value(c.x) || !value(c.y) || !value(c.z)) return "frames past the end";
        }
    }
    int32_t ignored = 0;
    if (!in.int32(ignored)) return "root offsets past the end";
    out.rootOffsets.resize(size_t(frameCount));
    for (Float3& offset : out.rootOffsets)
        if (!in.float32(offset.x) || !in.float32(offset.y) || !in.float32(offset.z)) return "root offsets past the end";
    return nullptr;
}

// The side file's ranges: each name and its reverse, two indices apart, in
// name order.
void nameRanges(AnimationSet& set, const Data* sideFile) {
    set.rangeByName.clear();
    int32_t index = 0;
    if (sideFile) {
        if (const Data* list = sideFile->find("animations")) {
            for (const auto& child : list->children()) {
                const auto start = int16_t(child.second.child("start").intValue());
                const auto end = int16_t(child.second.child("end").intValue());
                set.rangeByName[child.first] = {index, start, end};
                set.rangeByName[child.first + "_reverse"] = {index + 1, end, start};
                index += 2;
            }
        }
    }
    if (index == 0) set.rangeByName[""] = {0, 0, kDefaultRangeEnd};
}

}  // namespace

int32_t registerBoneName(std::string_view name) {
    Registries& r = registries();
    std::lock_guard lock(r.boneMutex);
    const std::string key(name);
    const auto found = r.boneIds.find(key);
    if (found != r.boneIds.end()) return found->second;
    if (int32_t(r.boneNames.size()) >= kMaxBoneNames) {
        KELD_LOG_ERROR("bone name registry full, \"%.*s\" refused", int(name.size()), name.data());
        return -1;
    }
    const auto id = int32_t(r.boneNames.size());
    r.boneNames.push_back(key);
    r.boneIds.emplace(key, id);
    return id;
}

int32_t findBoneName(std::string_view name) {
    Registries& r = registries();
    std::lock_guard lock(r.boneMutex);
    const auto found = r.boneIds.find(std::string(name));
    return found == r.boneIds.end() ? -1 : found->second;
}

int32_t boneNameCount() {
    Registries& r = registries();
    std::lock_guard lock(r.boneMutex);
    return int32_t(r.boneNames.size());
}

const std::string& boneName(int32_t id) {
    static const std::string kNone;
    Registries& r = registries();
    std::lock_guard lock(r.boneMutex);
    return id >= 0 && size_t(id) < r.boneNames.size() ? r.boneNames[size_t(id)] : kNone;
}

AnimationSet* findAnimationSet(std::string_view name) {
    auto& sets = registries().animationSets;
    const auto found = sets.find(name);
    return found == sets.end() ? nullptr : found->second.get();
}

AnimationSet& animationSetNamed(std::string_view name) {
    auto& sets = registries().animationSets;
    auto found = sets.find(name);
    if (found == sets.end()) found = sets.emplace(std::string(name), std::make_unique<AnimationSet>()).first;
    return *found->second;
}

int32_t AnimationSet::indexOf(std::string_view name) const {
    const auto found = rangeByName.find(name);
    return found == rangeByName.end() ? -1 : found->second.index;
}

void AnimationSet::defineAnimation(std::string_view name, int32_t startFrame, int32_t endFrame) {
    if (tracks.empty()) return;
    const int32_t frames = frameCount();
    auto entryFor = [this](std::string key) -> RangeEntry& {
        auto found = rangeByName.find(key);
        if (found != rangeByName.end()) return found->second;
        int32_t next = 0;
        for (const auto& entry : rangeByName) next = std::max(next, entry.second.index + 1);
        next = std::max(next, int32_t(animations.size()));
        RangeEntry& made = rangeByName[std::move(key)];
        made.index = next;
        return made;
    };
    const std::string forwardName(name);
    const std::string reverseName = forwardName + "_reverse";
    RangeEntry& forward = entryFor(forwardName);
    forward.startFrame = clampFrame(startFrame, frames);
    forward.endFrame = clampFrame(endFrame, frames);
    RangeEntry& reverse = entryFor(reverseName);
    reverse.startFrame = forward.endFrame;
    reverse.endFrame = forward.startFrame;
    const size_t needed = size_t(std::max(forward.index, reverse.index)) + 1;
    if (animations.size() < needed) animations.resize(needed);
    animations[size_t(forward.index)] = makeRange(forwardName, startFrame, endFrame, frames);
    animations[size_t(reverse.index)] = makeRange(reverseName, endFrame, startFrame, frames);
}

bool readAnimationSetFrom(const std::string& path, std::string_view bytes, const Data* sideFile) {
    AnimationSet& set = animationSetNamed(fileNameWithoutExtension(path));
    set = AnimationSet();
    set.path = path;
    ParsedFile parsed;
    if (const char* fault = parseFile(bytes, parsed)) {
        KELD_LOG_ERROR("animation file %s refused: %s", path.c_str(), fault);
        return false;
    }
    const int32_t frames = int32_t(parsed.rootOffsets.size());
    set.extraChannelNames = std::move(parsed.extraChannelNames);
    set.extraChannels = std::move(parsed.extras);
    set.rootOffsets = std::move(parsed.rootOffsets);
    set.tracks.reserve(parsed.boneNames.size());
    for (const auto& [name, second] : parsed.boneNames) {
        BoneTrack track;
        track.name = normaliseBoneName(name);
        track.secondName = normaliseBoneName(second);
        track.globalBoneId = registerBoneName(track.name);
        registerBoneName(track.secondName);
        set.tracks.push_back(std::move(track));
    }
    set.eulerAngles = std::move(parsed.angles);
    set.rotations.resize(set.eulerAngles.size());
    for (size_t bone = 0; bone < set.eulerAngles.size(); ++bone) {
        set.rotations[bone].reserve(size_t(frames));
        for (const Float3& angles : set.eulerAngles[bone]) set.rotations[bone].push_back(rotationOf(angles));
    }
    nameRanges(set, sideFile);
    for (auto& [name, entry] : set.rangeByName) {
        entry.startFrame = clampFrame(entry.startFrame, frames);
        entry.endFrame = clampFrame(entry.endFrame, frames);
    }
    // A side-file name ending in "_reverse" can take over a reverse entry and
    // leave a gap, so size by the largest index rather than the entry count.
    int32_t highest = -1;
    for (const auto& entry : set.rangeByName) highest = std::max(highest, entry.second.index);
    set.animations.resize(size_t(highest + 1));
    for (const auto& [name, entry] : set.rangeByName)
        if (entry.index >= 0 && size_t(entry.index) < set.animations.size())
            set.animations[size_t(entry.index)] = makeRange(name, entry.startFrame, entry.endFrame, frames);
    return true;
}

void readAnimationSet(const std::string& path) {
    const FileBuffer bytes = File::readAll(path, 0);
    const std::string sideName = fileNameWithoutExtension(path) + ".xml";
    Data side;
    const bool hasSide = File::existsAt(sideName, 0) && side.loadMarkupFile(sideName, 0);
    const std::string_view view = bytes ? std::string_view(reinterpret_cast<const char*>(bytes.data()), size_t(bytes.size()))
                                        : std::string_view();
    readAnimationSetFrom(path, view, hasSide ? &side : nullptr);
}

void finishAnimationSet(AnimationSet& set) {
    for (AnimationRange& range : set.animations) range.length = float(std::abs(range.frameSpan)) * kSecondsPerFrame;
    set.trackOfBone.resize(size_t(boneNameCount()), -1);
    for (size_t i = 0; i < set.tracks.size(); ++i) {
        const int32_t id = set.tracks[i].globalBoneId;
        if (id >= 0 && size_t(id) < set.trackOfBone.size()) set.trackOfBone[size_t(id)] = int32_t(i);
    }
}

void loadAnimationSets() {
    Registries& r = registries();
    if (r.loaded) return;
    for (const std::string& name : File::bundleIndex())
        if (fileExtensionLowerCase(name) == "anim") readAnimationSet(name);
    for (auto& entry : r.animationSets) finishAnimationSet(*entry.second);
    r.loaded = true;
}

void resetAnimationSets() {
    Registries& r = registries();
    r.animationSets.clear();
    std::lock_guard lock(r.boneMutex);
    r.boneNames.clear();
    r.boneIds.clear();
    r.loaded = false;
}

ResolvedAnimation resolveAnimation(std::string_view name, std::string_view ownerPath) {
    AnimationSet* owner = findAnimationSet(fileNameWithoutExtension(ownerPath));
    auto usable = [](AnimationSet* set, int32_t index) {
        return set && set->playable() && index >= 0 && size_t(index) < set->animations.size()
                   ? ResolvedAnimation{set, index}
                   : ResolvedAnimation{set && set->playable() ? set : nullptr, -1};
    };
    auto ownerAll = [&] { return usable(owner, owner ? owner->indexOf("all") : -1); };
    const size_t hash = name.find('#');
    if (hash != std::string_view::npos) {
        AnimationSet* named = findAnimationSet(name.substr(0, hash));
        if (named) return usable(named, named->indexOf(name.substr(hash + 1)));
        return ownerAll();
    }
    if (owner) {
        const int32_t index = owner->indexOf(name);
        if (index != -1) return usable(owner, index);
    }
    if (AnimationSet* same = findAnimationSet(name)) return usable(same, 0);
    return ownerAll();
}

bool hasAnimation(std::string_view name, std::string_view ownerPath) {
    const size_t hash = name.find('#');
    if (hash != std::string_view::npos) {
        const AnimationSet* named = findAnimationSet(name.substr(0, hash));
        return named && named->indexOf(name.substr(hash + 1)) != -1;
    }
    const AnimationSet* owner = findAnimationSet(fileNameWithoutExtension(ownerPath));
    if (owner && owner->indexOf(name) != -1) return true;
    return findAnimationSet(name) != nullptr;
}

float animationLength(std::string_view name, std::string_view ownerPath) {
    const ResolvedAnimation found = resolveAnimation(name, ownerPath);
    return found.found() ? found.set->animations[size_t(found.index)].length : 0.0f;
}

}  // namespace keld::animation
