// The store's platform-dialog mark reaches the pointer here: engine/app sits
// below the input services, so the store only knows the hook. The pointer is
// the game thread's; a mark from the main thread is handed over to it.
#include "engine/app/Store.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/WorkQueues.h"
#include "engine/input/Mouse.h"

namespace keld {

namespace {

void markStoreDialog(bool open) {
    if (isMainThread() && !isGameThread()) {
        runOnThread(kWorkGameThread, [open] { Mouse::current()->setSystemDialogOpen(open); });
        return;
    }
    Mouse::current()->setSystemDialogOpen(open);
}

void installStoreDialogMark() { IStore::setOverlayHook(&markStoreDialog); }

void removeStoreDialogMark() {
    if (IStore::overlayHook() == &markStoreDialog) IStore::setOverlayHook(nullptr);
}

INITIALIZER(installStoreDialogMark, removeStoreDialogMark);

}  // namespace

}  // namespace keld
