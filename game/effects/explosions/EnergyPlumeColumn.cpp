#include "game/effects/explosions/EnergyPlumeColumn.h"

#include <algorithm>

#include "game/effects/GameEffect.h"

namespace keld::energy_column {

void shapePlume(Particle* p, int i, int firstSpark, const Vector3& second) {
    const float grow = 0.6f + 0.4f * float(20 - i) / 20.0f;
    p->width *= grow;
    p->height *= grow;
    if (i >= firstSpark) {
        p->frame = 4;
        p->pivotX = p->pivotY = 0.0f;
        p->billboardMode = 2;
    }
    const float t = std::clamp(float(i - 2) * 0.05f, 0.0f, 1.0f);
    p->red = GameEffect::toChannel(float(p->red) + (second.x - float(p->red)) * t);
    p->green = GameEffect::toChannel(float(p->green) + (second.y - float(p->green)) * t);
    p->blue = GameEffect::toChannel(float(p->blue) + (second.z - float(p->blue)) * t);
}

}  // namespace keld::energy_column
