#include "engine/app/KeldApplication.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "engine/app/ApplicationBootUpInterface.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/app/InputHooks.h"
#include "engine/app/LayerSlot.h"
#include "engine/core/os/Log.h"
#include "engine/core/object/Object.h"
#include "engine/app/OrientationController.h"
#include "engine/app/RendererHooks.h"
#include "engine/data/DataManager.h"
#include "engine/localisation/LanguageFonts.h"

namespace keld {

namespace {

std::atomic<bool> quitFlag{false};
std::atomic<KeldApplication*> currentApplication{nullptr};
std::atomic<ApplicationBootUpInterface*> bootUp{nullptr};

}  // namespace

void requestQuit() { quitFlag.store(true); }
bool isQuitRequested() { return quitFlag.load(); }
void clearQuitRequest() { quitFlag.store(false); }

KeldApplication::KeldApplication() {
    className_ = "KeldApplication";
    currentApplication.store(this);
    // The entry goes with the next save: making an application starts no save.
    DataManager::beginBatch();
    firstStart_ = DataManager::checkFirstSession();
    DataManager::endBatchWithoutSave();
}

KeldApplication::~KeldApplication() {
    GlobalEvents::dispatchEvent(GlobalEvents::APPLICATION_DESTROYING);
    for (Slot* slot : {&layer3D_, &layer2D_, &top_}) install(*slot, nullptr);
    deleteDeferredObjects();
    GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
    GlobalEvents::dispatchEvent(GlobalEvents::UNLOAD_TEXTURES);
    // The renderer goes after everything that held GPU objects let them go.
    if (ShutdownHook shutdown = rendererShutdownHook()) shutdown();
    KeldApplication* self = this;
    currentApplication.compare_exchange_strong(self, nullptr);
    GlobalEvents::dispatchEvent(GlobalEvents::APPLICATION_DESTROYED);
}

KeldApplication* KeldApplication::current() { return currentApplication.load(); }

ApplicationBootUpInterface* KeldApplication::bootUpInterface() { return bootUp.load(); }

void KeldApplication::setBootUpInterface(ApplicationBootUpInterface* object) { bootUp.store(object); }

const char* KeldApplication::bootUpHelpText() {
    return "No application boot-up object is set.\n"
           "The game registers one from a static initialiser:\n"
           "  INITIALIZER(addListener, removeListener) in the boot-up source file,\n"
           "  where addListener adds a listener for global event 49 that creates the\n"
           "  boot-up object and passes it to KeldApplication::setBootUpInterface.";
}

void KeldApplication::ensureBootUpInterface() {
    if (bootUpInterface()) return;
    GlobalEvents::dispatchEvent(GlobalEvents::BROADCAST_CREATE_AND_SET_APPLICATION_BOOTUP_INTERFACE);
    if (bootUpInterface()) return;
    logMessage("%s", bootUpHelpText());
    // Also on stderr: the program stops here and the text must be seen.
    std::fprintf(stderr, "%s\n", bootUpHelpText());
    fatalAssert(false);
}

// --- States ------------------------------------------------------------

bool KeldApplication::setState(int state) {
    if (top_.layer && (top_.inTransition || top_.layer->hasOpenBlockingWindow())) return false;
    if (layer2D_.layer && layer2D_.inTransition) return false;
    if (layer3D_.layer && (layer3D_.inTransition || layer3D_.layer->isBusy())) return false;

    pending_ = state;
    ensureTopLayer();
    if (top_.layer) top_.layer->hideMessages(-1.0f);
    for (Slot* slot : {&top_, &layer2D_, &layer3D_}) {
        if (slot->layer) slot->inTransition = slot->layer->transitionOut();
    }
    if (!anyLayerInTransition() && !isTopLayerBlocking()) applyPendingState();
    return true;
}

void KeldApplication::applyPendingState() {
    if (pending_ == NO_STATE) return;
    previous_ = current_;
    current_ = pending_;
    pending_ = NO_STATE;
    stateTime_ = 0.0;
    setTag(static_cast<int16_t>(current_));
    ensureTopLayer();
    if (top_.layer && !top_.layer->hasOpenBlockingWindow()) top_.inTransition = top_.layer->transitionIn();
    for (Slot* slot : {&layer2D_, &layer3D_}) {
        if (slot->layer) slot->inTransition = slot->layer->transitionIn();
    }
}

void KeldApplication::onLayerTransitionDone(LayerSlot* layer) {
    Slot* slot = slotOf(layer);
    if (!slot) return;
    slot->inTransition = false;
    if (pending_ != NO_STATE && !anyLayerInTransition() && !isTopLayerBlocking()) applyPendingState();
}

bool KeldApplication::isLayerInTransition(const LayerSlot* layer) const {
    for (const Slot* slot : {&top_, &layer2D_, &layer3D_}) {
        if (layer && slot->layer == layer) return slot->inTransition;
    }
    return false;
}

void KeldApplication::onLayerEvent(Event* event) {
    if (!event || event->type != 0) return;
    for (Slot* slot : {&top_, &layer2D_, &layer3D_}) {
        if (slot->layer && slot->layer->layerEvents() == event->target) {
            onLayerTransitionDone(slot->layer);
            return;
        }
    }
}

bool KeldApplication::anyLayerInTransition() const {
    return (top_.layer && top_.inTransition) || (layer2D_.layer && layer2D_.inTransition) ||
           (layer3D_.layer && layer3D_.inTransition);
}

KeldApplication::Slot* KeldApplication::slotOf(const LayerSlot* layer) {
    if (!layer) return nullptr;
    for (Slot* slot : {&top_, &layer2D_, &layer3D_}) {
        if (slot->layer == layer) return slot;
    }
    return nullptr;
}

// --- Layers ------------------------------------------------------------

void KeldApplication::install(Slot& slot, LayerSlot* layer) {
    if (slot.layer == layer) return;
    LayerSlot* old = slot.layer;
    SpecificFunctor<KeldApplication, Event*> listener(this, &KeldApplication::onLayerEvent);
    if (old) {
        if (EventDispatcher* events = old->layerEvents()) events->removeEventListener(0, listener);
    }
    slot.layer = layer;
    slot.inTransition = false;
    if (old && old->destroyWhenReplaced()) old->releaseLayer();
    if (layer) {
        if (EventDispatcher* events = layer->layerEvents()) events->addEventListener(0, listener);
        layer->init();
    }
}

void KeldApplication::forgetLayer(const LayerSlot* layer) {
    for (Slot* slot : {&top_, &layer2D_, &layer3D_}) {
        if (!layer || slot->layer != layer) continue;
        slot->layer = nullptr;
        slot->inTransition = false;
    }
}

void KeldApplication::setTopLayer(LayerSlot* layer) { install(top_, layer); }
void KeldApplication::set2DLayer(LayerSlot* layer) { install(layer2D_, layer); }
void KeldApplication::set3DLayer(LayerSlot* layer) { install(layer3D_, layer); }

void KeldApplication::setScene(LayerSlot* layer2D, LayerSlot* layer3D) {
    install(layer2D_, layer2D);
    install(layer3D_, layer3D);
    if (layer2D) layer2D->onSceneSet();
    if (layer3D) layer3D->onSceneSet();
}

void KeldApplication::setTopLayerBlockingWindow(void* window) {
    ensureTopLayer();
    if (top_.layer) top_.layer->setBlockingWindow(window);
}

bool KeldApplication::isTopLayerBlocking() const { return top_.layer && top_.layer->hasOpenBlockingWindow(); }

bool KeldApplication::isUiBusy() const {
    if (top_.layer && (top_.inTransition || top_.layer->hasOpenBlockingWindow())) return true;
    if (layer2D_.layer && (layer2D_.inTransition || layer2D_.layer->isBusy())) return true;
    return layer3D_.layer && (layer3D_.inTransition || layer3D_.layer->isBusy());
}

void KeldApplication::ensureTopLayer() {
    if (top_.layer) return;
    if (LayerSlot* made = createTopLayer()) setTopLayer(made);
}

// --- Frame phases ------------------------------------------------------

void KeldApplication::processInput() {
    if (InputStep start = pointerFrameStartHook()) start();
    InputEventBuffer& buffer = inputEventBuffer();
    buffer.swap();
    GlobalEvents::dispatchEvent(GlobalEvents::INPUT_BEGIN);
    InputEvent* events = buffer.readEvents();
    int& count = buffer.readCount();
    if (InputTranslateHook translate = inputTranslateHook()) translate(events, count);
    // A translation that overran the array must not walk past it.
    if (count < 0) count = 0;
    if (count > InputEventBuffer::kCapacity) count = InputEventBuffer::kCapacity;
    if (InputStep end = pointerReportsEndHook()) end();

    const InputRecordHook before = beforeRouteHook();
    const InputRecordHook after = afterRouteHook();
    const InputRecordHook feed = gesturesEnabled_ ? gestureFeedHook() : nullptr;
    for (int i = 0; i < count; ++i) {
        InputEvent& record = events[i];
        // Taken before routing (by the translation): no layer and no gesture sees it.
        if (record.consumed) continue;
        if (before) before(record);
        if (routeInputEvent(record)) record.consumed = true;
        if (after) after(record);
        // Gestures see a record a layer took as well.
        if (feed) feed(record);
    }
    if (GestureStepHook step = gestureStepHook()) {
        // Game thread only; kept so that no frame allocates records.
        static InputEvent completed[kMaxGestureRecords];
        int made = step(completed, kMaxGestureRecords);
        if (made > kMaxGestureRecords) made = kMaxGestureRecords;
        for (int i = 0; i < made; ++i) routeInputEvent(completed[i]);
    }
    GlobalEvents::dispatchEvent(GlobalEvents::INPUT_END);
}

bool KeldApplication::routeInputEvent(InputEvent& event) {
    if (RouteBeforeLayersHook first = routeBeforeLayersHook(); first && first(event)) return true;
    if (top_.layer && top_.layer->offerInput(event, true)) return true;
    if (isUiBusy()) return false;
    if (layer2D_.layer && layer2D_.layer->offerInput(event, true)) return true;
    return layer3D_.layer && layer3D_.layer->offerInput(event, false);
}

void KeldApplication::tick() { tickFrameClock(); }

void KeldApplication::update() {
    frameClosedInUpdate_ = false;
    countFrame();
    stateTime_ += frameStep();
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE);
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_ANIMATIONS);
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_LATE);
    if (top_.layer) top_.layer->update();
    if (isTopLayerBlocking()) return;
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_SCENE);
    if (layer2D_.layer) layer2D_.layer->update();
    if (layer3D_.layer) layer3D_.layer->update();
}

void KeldApplication::runDeferredDeletes() {
    if (frameClosedInUpdate_) return;
    deleteDeferredObjects();
}

void KeldApplication::postUpdate() {
    if (frameClosedInUpdate_) {
        frameClosedInUpdate_ = false;
        return;
    }
    GlobalEvents::dispatchEvent(GlobalEvents::FRAME);
    GlobalEvents::dispatchEvent(GlobalEvents::POST_UPDATE);
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_END);
}

void KeldApplication::draw() {
    GlobalEvents::dispatchEvent(GlobalEvents::DRAW_BEGIN);
    if (PreDrawHook before = preDrawHook()) before(*this);
    if (DrawHook hook = rendererDrawHook()) {
        hook(*this);
        return;
    }
    fillLayerQueues();
    // Nothing draws them, but they are emptied as after a drawn frame, or
    // the layers' per-frame queues pile up.
    afterLayersRendered();
    GlobalEvents::dispatchEvent(GlobalEvents::DRAW_END);
}

void KeldApplication::fillLayerQueues() {
    if (!isTopLayerBlocking()) {
        if (layer3D_.layer) layer3D_.layer->fillQueues();
        if (layer2D_.layer) layer2D_.layer->fillQueues();
    }
    if (top_.layer) top_.layer->fillQueues();
}

void KeldApplication::afterLayersRendered() {
    if (!isTopLayerBlocking()) {
        if (layer3D_.layer) layer3D_.layer->afterRender();
        if (layer2D_.layer) layer2D_.layer->afterRender();
    }
    if (top_.layer) top_.layer->afterRender();
}

void KeldApplication::runFrame() {
    processInput();
    tick();
    update();
    runDeferredDeletes();
    postUpdate();
    draw();
}

// --- Lifecycle ---------------------------------------------------------

void KeldApplication::suspend() {
    if (suspended_) return;
    GlobalEvents::dispatchEvent(GlobalEvents::SUSPEND);
    suspended_ = true;
    // Save now: the process may not be woken again.
    DataManager::onSuspend();
}

void KeldApplication::resume() {
    if (!suspended_) return;
    GlobalEvents::dispatchEvent(GlobalEvents::RESUME);
    suspendStopwatch_.restart();
    suspended_ = false;
    // Writes what was refused while suspended.
    DataManager::onResume();
}

void KeldApplication::willQuit() {}

namespace {
int supportedOrientations() {
    if (OrientationController* orientation = OrientationController::current()) {
        return orientation->getSupportedOrientations();
    }
    ApplicationBootUpInterface* bootUp = KeldApplication::bootUpInterface();
    return bootUp ? bootUp->getSupportedOrientations() : 0;
}
}  // namespace

bool KeldApplication::supportsPortrait() { return (supportedOrientations() & 1) != 0; }
bool KeldApplication::supportsLandscape() { return (supportedOrientations() & 6) != 0; }

void KeldApplication::requestSupportedOrientation() {
    OrientationController* orientation = OrientationController::current();
    if (!orientation) return;
    const int supported = orientation->getSupportedOrientations();
    orientation->setPreferredOrientation(supportsPortrait() ? 1 : (supported & 6 ? supported & 6 : 6));
}

void KeldApplication::inputResetLoop(bool abort) {
    if (abort) {
        logMessage("KeldApplication::inputResetLoop: stopping");
        fatalAssert(false);
    }
    // Without a working renderer nothing can be shown; end instead of idling
    // for ever with the input buffer reset.
    inputEventBuffer().clear();
    KELD_LOG_ERROR("cannot continue without a working renderer; exiting");
    std::fprintf(stderr, "cannot continue without a working renderer; exiting\n");
    std::fflush(stdout);
    std::_Exit(EXIT_FAILURE);
}

// The per-language fonts are the localisation's; the application keeps its
// name for the language switch.
void KeldApplication::applyLanguageFonts(int language) { selectLanguageFonts(language); }

}  // namespace keld
