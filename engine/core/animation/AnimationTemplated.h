#pragma once
// Pooled animations, one class per value type and transform property. Each
// instantiation takes its objects from a lock-free pool of its own (named
// "AnimationMemPool"); release() puts them back. Writing a transform property
// (anything but a plain value) tells the display object through
// AnimationTarget::invalidateAnimated which mark it needs.
//
//   auto* a = AnimationTemplated<FloatAlphaTransform>::allocate();
//   a->setAnimationTarget(sprite);
//   a->setValueAddress(sprite->animatedAlpha());
//   globalAnimator().addAnimation(a, kEaseRegularOut, 0, 0.3f, 0.0f, 0.0f);

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

#include "engine/core/animation/Animation.h"
#include "engine/core/os/MemoryPool.h"

namespace keld {

// A value type and the property it stands for.
template <class T, AnimatedProperty P>
struct AnimatedValue {
    using Type = T;
    static constexpr AnimatedProperty property = P;
};

using FloatValue = AnimatedValue<float, AnimatedProperty::Plain>;
using IntValue = AnimatedValue<int32_t, AnimatedProperty::Plain>;
using DoubleValue = AnimatedValue<double, AnimatedProperty::Plain>;
using ByteValue = AnimatedValue<uint8_t, AnimatedProperty::Plain>;
using FloatPositionTransform = AnimatedValue<float, AnimatedProperty::Position>;
using FloatAlphaTransform = AnimatedValue<float, AnimatedProperty::Alpha>;
using FloatScaleTransform = AnimatedValue<float, AnimatedProperty::Scale>;
using FloatRotationTransform = AnimatedValue<float, AnimatedProperty::Rotation>;
using FloatRegistrationTransform = AnimatedValue<float, AnimatedProperty::Registration>;
using FloatDimensionTransform = AnimatedValue<float, AnimatedProperty::Dimension>;
// A tint byte (0 to 255).
using ByteTransform = AnimatedValue<uint8_t, AnimatedProperty::Byte>;

namespace animation_detail {

// Float to an integer value: rounded, held within the type's range.
template <class T>
T toStored(float value) {
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(value);
    } else {
        if (!(value == value)) return T{};
        const double r = std::nearbyint(static_cast<double>(value));
        if (r <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
        if (r >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
        return static_cast<T>(r);
    }
}

}  // namespace animation_detail

template <class Value>
class AnimationTemplated final : public Animation {
public:
    using Type = typename Value::Type;
    static constexpr AnimatedProperty property = Value::property;

    // A fresh animation from this kind's pool; never null.
    static AnimationTemplated* allocate() { return new (pool().allocate()) AnimationTemplated; }
    // The same, for a value of a target object.
    static AnimationTemplated* allocate(ReferenceObject* target, Type* value) {
        AnimationTemplated* a = allocate();
        a->setTarget(target);
        a->setValueAddress(value);
        return a;
    }

    float getValue() const override {
        const void* address = valueAddress();
        return address ? static_cast<float>(*static_cast<const Type*>(address)) : 0.0f;
    }

    void setValue(float value) override {
        void* address = valueAddress();
        if (!address) return;
        *static_cast<Type*>(address) = animation_detail::toStored<Type>(value);
        if constexpr (property != AnimatedProperty::Plain) {
            if (AnimationTarget* t = hookTarget()) t->invalidateAnimated(property);
        }
    }

    Animation* clone() const override {
        AnimationTemplated* copy = allocate();
        copy->copySettingsFrom(*this);
        return copy;
    }

    void release() override {
        this->~AnimationTemplated();
        pool().release(this);
    }

    // This kind's pool.
    static MemoryPool& pool() {
        static auto* p = new MemoryPool("AnimationMemPool", sizeof(AnimationTemplated), 256, 256,
                                        alignof(AnimationTemplated));  // never destroyed
        return *p;
    }

private:
    AnimationTemplated() = default;
    ~AnimationTemplated() override = default;
};

}  // namespace keld
