#pragma once
// What a followed object offers when a light (or anything else) follows one
// of its named attach points: models implement it.

#include <string_view>

#include "engine/core/math/MathTypes.h"

namespace keld {

class AttachPointSource {
public:
    // The attach point's position, in world space with `inWorld`; false when
    // the object has no such point.
    virtual bool getAttachPointPosition(std::string_view name, bool inWorld, Vector3& out) = 0;

protected:
    ~AttachPointSource() = default;
};

}  // namespace keld
