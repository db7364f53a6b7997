#pragma once
// Writes skeletal animation files (".anim") and their ".xml" side files of
// named frame ranges, for the stand-in content and the tests.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace keld::standin {

using Angles = std::array<float, 3>;

struct AnimBone {
    std::string name;
    std::string secondName;
};

struct AnimFile {
    // Version 2 carries the compression flag; other versions are always
    // compressed (angles as int16 steps of 360 / 32765 degrees).
    int32_t version = 2;
    bool compressed = false;
    std::vector<std::string> extraChannelNames;
    std::vector<AnimBone> bones;
    // Per frame: the angles (degrees) of every bone, the values of every
    // extra channel, the root offset. Zero angles are left out of the file.
    std::vector<std::vector<Angles>> angles;
    std::vector<std::vector<Angles>> extras;
    std::vector<Angles> rootOffsets;
};

std::string writeAnimFile(const AnimFile& file);

struct AnimRange {
    std::string name;
    int32_t start = 0;
    int32_t end = 0;
};

std::string writeAnimSideFile(const std::vector<AnimRange>& ranges);

}  // namespace keld::standin
