#pragma once
// Targets and an event recorder shared by the animation tests.

#include <string>

#include "engine/core/animation/Animation.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/Object.h"

namespace animation_test {

// A stand-in display object: alpha, scale and a position, and a log of the
// marks the animations asked for (A alpha, S scale, P position, B byte ...).
struct Sprite : keld::Object, keld::AnimationTarget {
    float alpha = 1.0f;
    float scale[3] = {1.0f, 1.0f, 1.0f};
    float x = 0.0f;
    float y = 0.0f;
    unsigned char tint = 0;
    std::string marks;

    keld::ReferenceObject* animationObject() override { return this; }
    float* animatedAlpha() override { return &alpha; }
    float* animatedScale(int axis) override { return axis >= 0 && axis < 3 ? &scale[axis] : nullptr; }
    void invalidateAnimated(keld::AnimatedProperty p) override { marks += "-PASRGDB"[static_cast<int>(p)]; }
};

// Writes the type of every animation event it hears.
struct Recorder : keld::Object {
    std::string log;
    void onEvent(keld::Event* e) { log += std::to_string(e->type); }
    void listen(keld::Animation* a) {
        for (int type : {0, 1, 2}) a->addEventListener(type, keld::SpecificFunctor(this, &Recorder::onEvent));
    }
};

}  // namespace animation_test
