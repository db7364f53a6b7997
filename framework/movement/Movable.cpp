#include "framework/movement/Movable.h"

#include <cmath>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Angles.h"
#include "engine/core/os/FrameClock.h"

namespace keld {

template <class Base>
void Movable<Base>::initMovable() {
    moving = 0;
    halted = 0;
    turningEnabled = 1;
    moveState = -1;
    moveSpeed = 1.0f;
    speedOverride = -1.0f;
    rotationSpeed = 12.0f;
    this->bindIntProperty("moving", &moving, 0, PropertyFlags::None);
}

template <class Base>
Vector3 Movable<Base>::getPosition() const {
    return target ? target->getPosition() : Vector3{0.0f, 0.0f, 0.0f};
}

template <class Base>
Object3D* Movable<Base>::getTarget() const {
    return target;
}

template <class Base>
void Movable<Base>::setTarget(Object3D* object) {
    target = object;
}

template <class Base>
bool Movable<Base>::canMove() {
    return !this->isHalted();
}

template <class Base>
float Movable<Base>::getSpeed() const {
    return (speedOverride >= 0.0f ? speedOverride : moveSpeed) * frameFactor();
}

template <class Base>
float Movable<Base>::getTurnSpeed() const {
    return rotationSpeed * frameFactor();
}

template <class Base>
void Movable<Base>::setSpeedOverride(float speed) {
    speedOverride = speed;
}

template <class Base>
void Movable<Base>::enableTurning() {
    turningEnabled = 1;
}

template <class Base>
void Movable<Base>::disableTurning(float seconds) {
    turningEnabled = 0;
    if (seconds > 0.0f) {
        delayCall(SpecificFunctor(this, &Movable::enableTurning), nullptr, seconds);
    } else {
        globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &Movable::enableTurning));
    }
}

template <class Base>
bool Movable<Base>::turnTowardsDirection(float x, float y) {
    if (!turningEnabled) return false;
    // The one C library call of the simulation: peers of a match run one build.
    return this->turnTowards(std::atan2(y, x) * 57.29578f, 1.0f);
}

template <class Base>
bool Movable<Base>::turnTowards(float angle, float tolerance) {
    if (!turningEnabled || !target) return false;
    const float heading = target->rotationZ;
    const float goal = wrapAngleRange(angle, heading - 180.0f, heading + 180.0f);
    float difference = goal - heading;
    float direction = difference >= 0.0f ? 1.0f : -1.0f;
    if (std::fabs(difference) > 180.0f) {
        direction = -direction;
        difference += difference > 0.0f ? -360.0f : 360.0f;
    }
    if (std::fabs(difference) > rotationSpeed) {
        target->rotateBy(0.0f, 0.0f, direction * rotationSpeed);
    } else {
        target->setRotation(0.0f, 0.0f, goal);
    }
    return std::fabs(target->rotationZ - goal) <= tolerance;
}

template <class Base>
void Movable<Base>::halt(float seconds) {
    this->setIntProperty("moving", 0, false);
    halted = 1;
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &Movable::clearHalt));
    if (seconds > 0.0f) delayCall(SpecificFunctor(this, &Movable::clearHalt), new Event(0), seconds);
}

template <class Base>
void Movable<Base>::resume(float delay) {
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &Movable::clearHalt));
    if (delay > 0.0f) {
        delayCall(SpecificFunctor(this, &Movable::clearHalt), new Event(0), delay);
    } else {
        halted = 0;
    }
}

template <class Base>
bool Movable<Base>::isHalted() const {
    return halted != 0;
}

template <class Base>
float Movable<Base>::haltTimeLeft() const {
    return globalDelayObject().delayTimeLeftOf(this, 0);
}

template <class Base>
void Movable<Base>::clearHalt(Event*) {
    halted = 0;
}

template class Movable<Stats<Destructable<GameBehavior<DisplayObject>>>>;
template class Movable<GameBehavior<EventDispatcher>>;

}  // namespace keld
