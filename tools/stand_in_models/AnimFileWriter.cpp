#include "tools/stand_in_models/AnimFileWriter.h"

#include <cmath>
#include <cstring>

namespace keld::standin {
namespace {

template <typename T>
void put(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

void putString(std::string& out, const std::string& text) {
    out += text;
    out += '\0';
}

}  // namespace

std::string writeAnimFile(const AnimFile& file) {
    const bool compressed = file.version != 2 || file.compressed;
    const auto boneCount = int32_t(file.bones.size());
    const auto frameCount = int32_t(file.rootOffsets.size());
    std::string out = "ANIM";
    put(out, file.version);
    if (file.version == 2) put(out, int32_t(file.compressed ? 1 : 0));
    put(out, boneCount);
    put(out, frameCount);
    put(out, int32_t(file.extraChannelNames.size()));
    for (const std::string& name : file.extraChannelNames) putString(out, name);
    for (const AnimBone& bone : file.bones) {
        putString(out, bone.name);
        putString(out, bone.secondName);
    }
    auto anglesAt = [&file](int32_t frame, int32_t bone) {
        return size_t(frame) < file.angles.size() && size_t(bone) < file.angles[size_t(frame)].size()
                   ? file.angles[size_t(frame)][size_t(bone)]
                   : Angles{};
    };
    auto maskOf = [](const Angles& a) { return (a[0] != 0 ? 1 : 0) | (a[1] != 0 ? 2 : 0) | (a[2] != 0 ? 4 : 0); };
    std::string nibbles((size_t(boneCount) * size_t(frameCount) + 1) / 2, '\0');
    for (int32_t frame = 0; frame < frameCount; ++frame)
        for (int32_t bone = 0; bone < boneCount; ++bone) {
            const size_t e = size_t(frame) * size_t(boneCount) + size_t(bone);
            const int mask = maskOf(anglesAt(frame, bone));
            nibbles[e / 2] = char(uint8_t(nibbles[e / 2]) | uint8_t(e % 2 == 0 ? mask : mask << 4));
        }
    out += nibbles;
    auto value = [&out, compressed](float v) {
        if (compressed)
            put(out, int16_t(std::lround(double(v) / 360.0 * 32765.0)));
        else
            put(out, v);
    };
    for (int32_t frame = 0; frame < frameCount; ++frame) {
        for (int32_t bone = 0; bone < boneCount; ++bone)
            for (float v : anglesAt(frame, bone))
                if (v != 0) value(v);
        for (size_t channel = 0; channel < file.extraChannelNames.size(); ++channel) {
            const Angles a = size_t(frame) < file.extras.size() && channel < file.extras[size_t(frame)].size()
                                 ? file.extras[size_t(frame)][channel]
                                 : Angles{};
            for (float v : a) value(v);
        }
    }
    put(out, int32_t(0));
    for (const Angles& offset : file.rootOffsets)
        for (float v : offset) put(out, v);
    return out;
}

std::string writeAnimSideFile(const std::vector<AnimRange>& ranges) {
    std::string out = "<data><animations>";
    for (const AnimRange& range : ranges)
        out += "<" + range.name + "><start>" + std::to_string(range.start) + "</start><end>" +
               std::to_string(range.end) + "</end></" + range.name + ">";
    out += "</animations></data>";
    return out;
}

}  // namespace keld::standin
