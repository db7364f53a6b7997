#include "engine/resources/model/Rkm2Material.h"

namespace keld {

bool Rkm2Material::hasAlpha(int32_t) const { return alphaOverride && hasAlphaFlag; }

}  // namespace keld
