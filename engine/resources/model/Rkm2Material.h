#pragma once
// The material of a model file: its alpha answer comes from the file, and
// only when the file says it speaks for it.

#include "engine/resources/model/KeldModelMaterial.h"

namespace keld {

class Rkm2Material : public KeldModelMaterial {
public:
    using KeldModelMaterial::KeldModelMaterial;

    // hasAlphaFlag when alphaOverride is set; false otherwise.
    bool hasAlpha(int32_t set) const override;

    bool alphaOverride = false;
    bool hasAlphaFlag = false;
};

}  // namespace keld
