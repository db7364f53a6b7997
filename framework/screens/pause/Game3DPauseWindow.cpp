// The lockstep pause window.
#include "framework/screens/pause/Game3DPauseWindow.h"

#include "engine/app/LockstepTurns.h"

namespace keld {

Game3DPauseWindow::Game3DPauseWindow() { className_ = "Game3DPauseWindow"; }

void Game3DPauseWindow::close(bool) {
    // The int parameter is the local player's number; the floats stay 0.
    lockstep().queueAction(kClosePauseAction, ILockstep::QUEUE_FORCE);
}

}  // namespace keld
