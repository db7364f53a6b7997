// Placeholders until the pose evaluation lands; it replaces this file.
#include "engine/scene/animation/BoneController.h"

namespace keld::animation {

void BoneController::evaluatePose(const BoneGroup&, float (*)[4], int32_t, uint32_t*, uint32_t) const {}
void BoneController::getBoneRotation(int32_t, float out[4]) const {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
}
void BoneController::getRootOffset(float[3]) const {}
bool BoneController::getExtraChannelValue(std::string_view, int32_t, float out[3], const BoneGroup&) const {
    out[0] = out[1] = out[2] = 0.0f;
    return false;
}
void BoneController::evaluatePose(const BoneControllerEntry&, float (*)[4], uint32_t) {}
void BoneController::boneRotation(uint32_t, float out[4]) const {
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
}
void BoneController::rootOffset(float[3]) const {}
void evaluateBlendTree(const BlendNode*, const BoneGroup&, float (*)[4], int32_t, uint32_t*, uint32_t, int32_t, bool) {}

}  // namespace keld::animation
