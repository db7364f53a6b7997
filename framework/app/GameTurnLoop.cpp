// The lockstep turn loop: while a battle is on screen every frame runs one
// turn of the whole game (two while this device catches up), and a turn runs
// only once every player's actions for it have arrived, so that every device
// changes the battle in the same order.
#include <algorithm>

#include "engine/app/GameNetwork.h"
#include "engine/app/LayerSlot.h"
#include "engine/app/LockstepTurns.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/Lockstep.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/network/Lockstep.h"
#include "framework/app/GameApplication.h"

namespace keld {

namespace {

// Frames whose counter is a multiple of this hold a turn that runs ahead.
constexpr uint32_t kTurnHoldCadence = 3;
// The buffer refills this many times faster than it drains.
constexpr float kBufferRefillRate = 3.0f;
constexpr float kExtraDelayDecay = 0.05f;
constexpr float kExtraDelayGrowth = 0.5f;
// Waiting frames raise the delay only from this executed turn on.
constexpr int32_t kDelayGrowthFromTurn = 2;

}  // namespace

bool GameApplication::isLockstepActive() {
    if (getState() != BATTLE_STATE) return false;
    // In a match a local window must not stop this device's turns: the other
    // players would wait for it, or it would fall out of step.
    if (IGameNetwork::instance()->isInMatch()) return true;
    return !isTopLayerBlocking();
}

void GameApplication::update() {
    if (!isLockstepActive()) {
        lockstepWaiting = false;
        KeldApplication::update();
        lockstep().trimConfirmedTurns();
    } else {
        // The turns ran 24, 25 and the deletions themselves; FRAME (18) is
        // not fired in lockstep frames.
        closeFrameInUpdate();
        runTurns();
    }
    if (quitting_) finishQuitWhenLeft();
    joinSceneLayers();
}

void GameApplication::quitMatch(int reason, int nextState) {
    if (quitting_) return;
    IGameNetwork* net = IGameNetwork::instance();
    auto* matched = dynamic_cast<Lockstep*>(&lockstep());
    quitReason_ = reason;
    quitState_ = nextState;
    quitWaited_ = 0.0f;
    quitting_ = net->isInMatch() && matched && matched->leaveMatch() >= 0;
    if (quitting_) return;
    net->endMatch(reason);
    setState(nextState);
}

void GameApplication::finishQuitWhenLeft() {
    IGameNetwork* net = IGameNetwork::instance();
    const auto* matched = dynamic_cast<const Lockstep*>(&lockstep());
    quitWaited_ += frameStep();
    if (net->isInMatch() && matched && matched->leaveTurn() >= 0 && !matched->leaveConfirmed() &&
        quitWaited_ < connectionBufferMax) {
        return;
    }
    quitting_ = false;
    net->endMatch(quitReason_);
    setState(quitState_);
}

void GameApplication::runTurnPhases(bool inMatch) {
    lockstepLog(">> before update1 (srands = %d)", syncRandomDrawCount());
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE);
    lockstepLog(">> before update2 (srands = %d)", syncRandomDrawCount());
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_ANIMATIONS);
    lockstepLog(">> before update3 (srands = %d)", syncRandomDrawCount());
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_LATE);
    lockstepLog(">> top layer update (srands = %d)", syncRandomDrawCount());
    if (LayerSlot* top = topLayer()) top->update();
    // In a match the scene runs on behind a local window.
    if (!inMatch && isTopLayerBlocking()) return;
    lockstepLog(">> update event (srands = %d)", syncRandomDrawCount());
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_SCENE);
    lockstepLog(">> layer2D (srands = %d)", syncRandomDrawCount());
    if (LayerSlot* layer = sceneLayer2D()) layer->update();
    lockstepLog(">> layer3D (srands = %d)", syncRandomDrawCount());
    if (LayerSlot* layer = sceneLayer3D()) layer->update();
}

void GameApplication::runTurns() {
    ILockstep& turns = lockstep();
    for (int turnOfFrame = 1;; ++turnOfFrame) {
        IGameNetwork* net = IGameNetwork::instance();
        if (turnOfFrame > 1) {
            lockstepLog(">> catching up, update %d", turnOfFrame);
            // The draw events of a turn that draws nothing.
            GraphicsLockGuard hold;
            GlobalEvents::dispatchEvent(GlobalEvents::DRAW_BEGIN);
            GlobalEvents::dispatchEvent(GlobalEvents::DRAW_END);
        }
        countFrame();

        bool ready = turns.isTurnReady();
        if (!ready) {
            net->update();
            ready = turns.isTurnReady();
        }
        lockstepWaiting = !ready;
        lockstepLog(">> start turn %d (srands = %d, checksum = %d)", turns.pendingTurn(), syncRandomDrawCount(),
                    turns.checksum());

        const bool inMatch = net->isInMatch();
        if (ready) {
            runTurnPhases(inMatch);
            if (!isLockstepActive()) {
                // A window opened or the state changed: the turn is left
                // unfinished and the next frame is the engine's.
                GlobalEvents::dispatchEvent(GlobalEvents::POST_UPDATE);
                GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_END);
                deleteDeferredObjects();
                return;
            }
        } else {
            net->update();
        }

        bool advanced = false;
        if (!inMatch) {
            if (turns.pendingTurn() == turns.currentTurn() || frameCounter() % kTurnHoldCadence == 0) {
                turns.advanceTurn();
            }
            advanced = true;
        } else {
            const float step = frameStep();
            if (ready) {
                connectionBuffer = std::min(connectionBufferMax, connectionBuffer + kBufferRefillRate * step);
                turns.setExtraTurnDelay(std::max(0.0f, turns.extraTurnDelay() - kExtraDelayDecay));
            } else if (turns.currentTurn() >= 1) {
                // Drains whether or not every peer has delivered a turn: a
                // peer silent from the start must not hold the match for ever.
                connectionBuffer -= step;
                float delay = turns.extraTurnDelay();
                if (turns.pendingTurn() >= kDelayGrowthFromTurn) delay += kExtraDelayGrowth;
                turns.setExtraTurnDelay(std::min(delay, float(turns.maxTurnsAhead() - turns.baseTurnDelay())));
            }
            bool hold;
            if (turns.currentTurn() >= 1 && turns.confirmedTurn() < 0) {
                hold = true;
            } else if (turns.currentTurn() < 1 || turns.currentTurn() - turns.turnDelay() <= turns.pendingTurn()) {
                hold = false;
            } else {
                hold = frameCounter() % kTurnHoldCadence == 0;
            }
            if (!hold) {
                turns.advanceTurn();
                advanced = true;
            }
            turns.sendActions(ILockstep::LOCKSTEP_ACTIONS, true);
        }

        if (ready) {
            turns.addSyncChecksum(syncRandomDrawCount());
            lockstepLog(">> do actions (srands = %d)", syncRandomDrawCount());
            turns.doActions();
            lockstepLog(">> after update (srands = %d)", syncRandomDrawCount());
            GlobalEvents::dispatchEvent(GlobalEvents::POST_UPDATE);
            GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_END);
            lockstepLog(">> delete objects (srands = %d)", syncRandomDrawCount());
            deleteDeferredObjects();
        } else {
            net->tick();
        }
        lockstepLog(">> finish turn %d (srands = %d, checksum = %d)", turns.pendingTurn(), syncRandomDrawCount(),
                    turns.checksum());
        // Once: until the match-ended event refills the buffer, no second end.
        if (connectionBuffer <= 0.0f && net->isInMatch()) net->endMatch(CONNECTION_TIMED_OUT);
        turns.trimConfirmedTurns();

        const bool catchUp = advanced && turns.currentTurn() >= 1 && turnOfFrame == 1 && inMatch &&
                             net->isInMatch() && turns.isLaggingBehind() && turns.isTurnReady();
        if (!catchUp) return;
    }
}

}  // namespace keld
