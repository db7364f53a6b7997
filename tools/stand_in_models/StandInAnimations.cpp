#include "tools/stand_in_models/StandInAnimations.h"

#include <cmath>

namespace keld::standin {

AnimFile tubeAnimation() {
    AnimFile file;
    file.bones = {{"base", "base"}, {"tip", "tip"}};
    const float pi = 3.14159265f;
    for (int f = 0; f <= 60; ++f) {
        Angles base{0, 0, 0}, tip{0, 0, 0}, root{0, 0, 0};
        if (f <= 20) {
            tip[2] = 30.0f * std::sin(2.0f * pi * float(f) / 20.0f);
            root[2] = 0.05f * float(f);
        } else if (f <= 40) {
            tip[0] = 10.0f * std::sin(pi * float(f - 21) / 19.0f);
        } else {
            const float t = float(f - 41) / 19.0f;
            tip[2] = 90.0f * std::sin(pi * t);
            base[1] = 20.0f * std::sin(pi * t);
        }
        file.angles.push_back({base, tip});
        file.rootOffsets.push_back(root);
    }
    return file;
}

std::vector<std::pair<std::string, std::string>> standInAnimationFiles() {
    return {{"tube.anim", writeAnimFile(tubeAnimation())}};
}

}  // namespace keld::standin
