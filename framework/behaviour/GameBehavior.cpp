#include "framework/behaviour/GameBehavior.h"

#include <type_traits>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "framework/behaviour/GameBehaviorRegistry.h"

namespace keld {

template <class Base>
void GameBehavior<Base>::constructGameBehavior() {
    typeId = -1;
    requestedGroup = 0;
    paused = 0;
    pausable = 0;
    currentGroup = 0;
    followsGlobalTimeScale = 0;
    timeScale = 1.0f;
    // Joining a collection gives the object its property registry too.
    if constexpr (std::is_base_of_v<Model, Base>) {
        GameBehaviorRegistry::registerModelBehavior(this);
    } else if constexpr (std::is_base_of_v<DisplayObject, Base>) {
        GameBehaviorRegistry::registerDisplayBehavior(this);
    } else {
        GameBehaviorRegistry::registerEventDispatcherBehavior(this);
    }
}

template <class Base>
GameBehavior<Base>::~GameBehavior() {
    globalDelayObject().cancelDelayedCallsOf(this, -1, true);
    stopAnimationsOf(this);
    GameBehavior::removeFromUpdateList();
    GameBehaviorRegistry::removeQueuedMoves(this);
    GameBehaviorRegistry::forget(this);
}

template <class Base>
void GameBehavior<Base>::removeFromUpdateList() {
    if (currentGroup != 0) GameBehaviorRegistry::removeFromGroup(currentGroup, this);
}

template <class Base>
void GameBehavior<Base>::followGlobalTimeScale() {
    followsGlobalTimeScale = 1;
    this->setTimeScale(GameBehaviorRegistry::globalTimeScale());
}

template <class Base>
void GameBehavior<Base>::ignoreGlobalTimeScale() {
    followsGlobalTimeScale = 0;
}

template <class Base>
void GameBehavior<Base>::setTimeScale(float scale) {
    timeScale = scale;
    globalDelayObject().setDelaySpeedOf(this, -1, scale);
    globalAnimator().setAnimationSpeedOf(this, scale);
}

template <class Base>
void GameBehavior<Base>::enableGlobalPause() {
    pausable = 1;
}

template <class Base>
void GameBehavior<Base>::disableGlobalPause() {
    pausable = 0;
}

template <class Base>
void GameBehavior<Base>::pause() {
    paused = 1;
    globalDelayObject().pauseDelayedCallsOf(this, -1);
    globalAnimator().pauseAnimationsOf(this);
    if constexpr (std::is_base_of_v<DisplayObject, Base>) this->stop();
}

template <class Base>
void GameBehavior<Base>::resume() {
    paused = 0;
    globalDelayObject().resumeDelayedCallsOf(this, -1);
    globalAnimator().resumeAnimationsOf(this);
    if constexpr (std::is_base_of_v<DisplayObject, Base>) this->play();
}

template <class Base>
void GameBehavior<Base>::stopUpdating() {
    if (currentGroup != 0) {
        requestedGroup = 0;
        GameBehaviorRegistry::removeQueuedMoves(this);
        GameBehaviorRegistry::queueMove(this);
    } else if (requestedGroup >= 1) {
        requestedGroup = 0;
        GameBehaviorRegistry::removeQueuedMoves(this);
    }
}

template <class Base>
void GameBehavior<Base>::setUpdateGroup(int32_t group) {
    if (group == currentGroup || group == requestedGroup) return;
    requestedGroup = group;
    if (group >= 1) GameBehaviorRegistry::removeQueuedMoves(this);
    GameBehaviorRegistry::queueMove(this);
}

template <class Base>
void GameBehavior<Base>::applyUpdateGroup() {
    if (currentGroup == requestedGroup) return;
    this->removeFromUpdateList();
    currentGroup = requestedGroup;
    if (currentGroup != 0) GameBehaviorRegistry::appendToGroup(currentGroup, this);
}

template <class Base>
void GameBehavior<Base>::update() {}

template class GameBehavior<EventDispatcher>;
template class GameBehavior<Model>;
template class GameBehavior<DisplayObject>;

}  // namespace keld
