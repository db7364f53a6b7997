// The lockstep pause window.
#include "framework/screens/pause/Game3DPauseWindow.h"

#include "engine/app/LockstepTurns.h"

namespace keld {

Game3DPauseWindow::Game3DPauseWindow() { className_ = "Game3DPauseWindow"; }

void Game3DPauseWindow::close(bool) {
    // Its target is the local player; the floats stay 0.
    ILockstep& turns = lockstep();
    turns.queueActionWithTarget(kClosePauseAction, ILockstep::QUEUE_FORCE, turns.lockstepLocalPlayer());
}

}  // namespace keld
