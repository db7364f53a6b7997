#include "engine/core/animation/AnimationTemplated.h"

namespace keld {

// The kinds the engine uses, built once here.
template class AnimationTemplated<FloatValue>;
template class AnimationTemplated<IntValue>;
template class AnimationTemplated<DoubleValue>;
template class AnimationTemplated<ByteValue>;
template class AnimationTemplated<FloatPositionTransform>;
template class AnimationTemplated<FloatAlphaTransform>;
template class AnimationTemplated<FloatScaleTransform>;
template class AnimationTemplated<FloatRotationTransform>;
template class AnimationTemplated<FloatRegistrationTransform>;
template class AnimationTemplated<FloatDimensionTransform>;
template class AnimationTemplated<ByteTransform>;

}  // namespace keld
