#pragma once
// What every moving thing shares: the Object3D it moves (its target), a
// movement speed with a temporary override, a turning speed, turning
// towards an angle one step per call, and a halt for a time or until lifted.
// It moves nothing itself. Unlike the other mix-ins it has no interface: its
// data are plain members. Timers (halt end, delayed resume, re-enabled
// turning) are delayed calls of its own members on its own clock.
//
// getPosition overrides Object3D's on the display-object row and is new on
// the event-dispatcher row. With no target, getPosition gives (0, 0, 0) and
// the turning operations answer false and change nothing.
//
// Rows: Movable<Stats<Destructable<GameBehavior<DisplayObject>>>>,
// Movable<GameBehavior<EventDispatcher>>.

#include <cstdint>
#include <utility>

#include "engine/core/math/MathTypes.h"
#include "engine/display/Object3D.h"
#include "framework/health/Destructable.h"

namespace keld {

template <class Base>
class Movable : public Base {
public:
    template <class... A>
    explicit Movable(A&&... a) : Base(std::forward<A>(a)...) {
        this->addIntProperty("Movable", 1, true);
        target = nullptr;
        Movable::initMovable();
    }

    // The behaviour's resume stays reachable beside the halt's.
    using Base::resume;

    // Moved and turned; not owned.
    Object3D* target = nullptr;
    // Bound to the int property "moving".
    int32_t moving = 0;
    uint8_t halted = 0;
    // Kept by the classes built on it.
    float lastTargetPosition[3] = {0.0f, 0.0f, 0.0f};
    uint8_t turningEnabled = 1;
    int32_t moveState = -1;
    // Per thirtieth of a second.
    float moveSpeed = 1.0f;
    // 0 or more replaces moveSpeed.
    float speedOverride = -1.0f;
    // Degrees per turning step.
    float rotationSpeed = 12.0f;

    virtual void initMovable();
    virtual Vector3 getPosition() const;
    virtual Object3D* getTarget() const;
    virtual void setTarget(Object3D* object);
    virtual bool canMove();
    // The distance of this frame: the speed times the frame factor.
    virtual float getSpeed() const;
    virtual float getTurnSpeed() const;
    virtual void setSpeedOverride(float speed);
    virtual void enableTurning();
    // Off; back on after seconds when above 0 (an earlier re-enable still
    // comes due), else until enableTurning.
    virtual void disableTurning(float seconds);
    // turnTowards the direction's angle with a tolerance of 1 degree.
    virtual bool turnTowardsDirection(float x, float y);
    // One step of rotationSpeed towards the angle about z, or the exact goal
    // when it is that close; true when within the tolerance after it.
    virtual bool turnTowards(float angle, float tolerance);
    // Halted; for seconds when above 0, else until resumed.
    virtual void halt(float seconds);
    // Lifts the halt now, or after delay when above 0.
    virtual void resume(float delay);
    virtual bool isHalted() const;
    virtual float haltTimeLeft() const;
    virtual void clearHalt(Event* event);
};

extern template class Movable<Stats<Destructable<GameBehavior<DisplayObject>>>>;
extern template class Movable<GameBehavior<EventDispatcher>>;

}  // namespace keld
