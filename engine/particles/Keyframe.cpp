#include "engine/particles/Keyframe.h"

#include "engine/core/math/Random.h"

namespace keld {

Keyframe::Keyframe() : seed(localRandomInt(0, 999999)) {}

Keyframe Keyframe::makePlaceholder() {
    Keyframe k;
    k.placeholder = true;
    return k;
}

}  // namespace keld
