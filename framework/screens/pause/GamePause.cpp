// The counted global pause of GamePauseWindow.
#include <memory>

#include "engine/app/KeldApplication.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Functor.h"
#include "engine/particles/Effect.h"
#include "engine/sound/SoundManager.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/screens/pause/GamePauseWindow.h"

namespace keld {

namespace {

// Both delay queues of the sound calls.
constexpr int kEverySoundQueue = 3;

std::unique_ptr<GenericFunctor>& shakeCallback() {
    static std::unique_ptr<GenericFunctor> callback;
    return callback;
}

}  // namespace

void GamePauseWindow::setDelayedShakeCallback(const GenericFunctor* functor) {
    shakeCallback() = functor ? functor->clone() : nullptr;
}

const GenericFunctor* GamePauseWindow::delayedShakeCallback() { return shakeCallback().get(); }

void GamePauseWindow::pauseGame() {
    if (pauseCount++ != 0) return;
    // Only an existing property: before the first pause window it stays absent.
    applicationEvents().setIntProperty(kPausedProperty, 1);
    Effect::pauseAllEffects(pause2DEffects, pause3DEffects);
    GameBehaviorRegistry::pauseAll();
    SoundManager::pauseDelayedSounds(kEverySoundQueue);
    globalAnimator().pauseNamedAnimations(kPauseAnimationName);
    if (const GenericFunctor* shake = shakeCallback().get()) globalDelayObject().pauseDelayedCall(*shake, -1);
}

void GamePauseWindow::resumeGame() {
    if (pauseCount >= 1) {
        if (--pauseCount != 0) return;
    }
    // Quitting: the count goes down, nothing starts again.
    if (isQuitRequested()) return;
    applicationEvents().setIntProperty(kPausedProperty, 0);
    Effect::resumeAllEffects(pause2DEffects, pause3DEffects);
    GameBehaviorRegistry::resumeAll();
    SoundManager::resumeDelayedSounds(kEverySoundQueue);
    globalAnimator().resumeNamedAnimations(kPauseAnimationName);
    if (const GenericFunctor* shake = shakeCallback().get()) globalDelayObject().resumeDelayedCall(*shake, -1);
}

}  // namespace keld
