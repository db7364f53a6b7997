#include "game/effects/explosions/GroundBurstParticles.h"

#include "engine/core/math/Random.h"

namespace keld::ground_burst {

void setUpPlume(Particle* p, float s) {
    p->frame = 6;
    p->width = p->height = 75.0f * s * localRandomFloat(1.0f, 1.25f);
    p->billboardMode = localRandomChance(0.5f) ? 0 : 2;
    p->rotationX = localRandomFloat(0.0f, 360.0f);
    p->rotationY = localRandomFloat(0.0f, 360.0f);
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    // The quad grows outward from the centre.
    p->pivotY = -0.35f * p->height;
    p->scaleX = p->scaleY = 0.1f;
    p->x = localRandomFloat(-10.0f, 10.0f) * s;
    p->y = localRandomFloat(-10.0f, 10.0f) * s;
    p->z = localRandomFloat(-10.0f, 10.0f) * s;
    p->scaleRateX = p->scaleRateY = localRandomFloat(0.2f, 0.3f);
}

void setUpCloud(Particle* p, float s) {
    p->frame = 1;
    p->width = p->height = 100.0f * s * localRandomFloat(0.75f, 1.25f);
    p->billboardMode = 2;
    p->pivotY = -p->width * localRandomFloat(-0.2f, 0.2f);
    p->rotationX = localRandomFloat(0.0f, 360.0f);
    p->rotationY = localRandomFloat(0.0f, 360.0f);
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->x = localRandomFloat(-40.0f, 40.0f) * s;
    p->y = localRandomFloat(-40.0f, 40.0f) * s;
    p->z = localRandomFloat(-40.0f, 40.0f) * s;
    // It waits, invisible, for its start.
    p->alpha = 0.0f;
}

void layCloudFlat(Particle* p, float s) {
    p->billboardMode = 0;
    p->rotationX = 90.0f;
    p->rotationY = localRandomFloat(-10.0f, 10.0f);
    p->x = localRandomFloat(-30.0f, 30.0f) * s;
    p->y = localRandomFloat(-10.0f, 10.0f) * s;
    p->z = localRandomFloat(-30.0f, 30.0f) * s;
}

void startCloud(Particle* p, float s, float minRise, float maxRise) {
    p->velocityX = localRandomFloat(-0.2f, 0.2f) * s;
    p->velocityY = localRandomFloat(minRise, maxRise) * s;
    p->velocityZ = localRandomFloat(-0.2f, 0.2f) * s;
    p->scaleRateX = p->scaleRateY = localRandomFloat(0.01f, 0.03f);
    p->rotationRateZ = localRandomFloat(-0.2f, 0.2f);
    p->alphaRate = 0.05f;
    p->userData[0] = 999999.0f;
}

void dampCloud(Particle* p, float d) {
    p->scaleRateX *= d;
    p->scaleRateY *= d;
    p->scaleRateZ *= d;
    p->rotationRateX *= d;
    p->rotationRateY *= d;
    p->rotationRateZ *= d;
}

void stepPlume(Particle* p, float d085, float d095) {
    p->scaleRateX *= d085;
    p->scaleRateY *= d085;
    p->scaleRateZ *= d085;
    p->rotationRateX *= d095;
    p->rotationRateY *= d095;
    p->rotationRateZ *= d095;
    if (p->age >= 0.35f) p->alphaRate = -0.03f;
}

}  // namespace keld::ground_burst
