#pragma once
// Helpers for the application frame tests: a recorder of every global event
// id, a layer stand-in and a reset of the process-wide frame state.

#include <mutex>
#include <vector>

#include "engine/app/Device.h"
#include "engine/core/object/Event.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/app/KeldApplication.h"
#include "engine/app/LayerSlot.h"
#include "engine/app/OSPlugin.h"
#include "engine/core/os/WorkQueues.h"
#include "engine/localisation/LanguageFonts.h"

namespace keld::testing {

// Records the id of every global event dispatched while it lives, except the
// main-thread timer ids unless asked for.
class GlobalEventRecorder {
public:
    explicit GlobalEventRecorder(bool withMainThreadTimer = false) : withTimer_(withMainThreadTimer) {
        self() = this;
        for (int id = GlobalEvents::FIRST; id <= GlobalEvents::LAST; ++id) {
            GlobalEvents::addEventListener(id, FunctionFunctor<Event*>(&record));
        }
    }
    ~GlobalEventRecorder() {
        for (int id = GlobalEvents::FIRST; id <= GlobalEvents::LAST; ++id) {
            GlobalEvents::removeEventListener(id, FunctionFunctor<Event*>(&record));
        }
        self() = nullptr;
    }
    std::vector<int> ids() {
        std::lock_guard<std::mutex> hold(mutex_);
        return ids_;
    }
    std::vector<int> take() {
        std::lock_guard<std::mutex> hold(mutex_);
        std::vector<int> out;
        out.swap(ids_);
        return out;
    }

private:
    static GlobalEventRecorder*& self() {
        static GlobalEventRecorder* current = nullptr;
        return current;
    }
    static void record(Event* event) {
        GlobalEventRecorder* r = self();
        if (!r || !event) return;
        if (!r->withTimer_ &&
            (event->type == GlobalEvents::MAIN_THREAD_TIMER || event->type == GlobalEvents::MAIN_THREAD_UPDATE)) {
            return;
        }
        std::lock_guard<std::mutex> hold(r->mutex_);
        r->ids_.push_back(event->type);
    }
    bool withTimer_;
    std::mutex mutex_;
    std::vector<int> ids_;
};

// A layer whose answers the test sets.
struct FakeLayer : LayerSlot {
    bool leaving = false;    // transitionOut starts a transition
    bool entering = false;   // transitionIn starts a transition
    bool busy = false;
    bool blocking = false;
    bool consumes = false;
    int updates = 0;
    int renders = 0;
    int afterRenders = 0;
    int inputs = 0;
    std::vector<bool> captures;  // the capture flag of every offer
    int inits = 0;
    int released = 0;
    bool releaseWhenReplaced = false;

    void init() override { ++inits; }
    bool transitionOut() override { return leaving; }
    bool transitionIn() override { return entering; }
    bool isBusy() const override { return busy; }
    bool hasOpenBlockingWindow() const override { return blocking; }
    void update() override { ++updates; }
    void fillQueues() override { ++renders; }
    void afterRender() override { ++afterRenders; }
    bool offerInput(InputEvent& event, bool capture) override {
        ++inputs;
        captures.push_back(capture);
        return consumes;
    }
    bool destroyWhenReplaced() const override { return releaseWhenReplaced; }
    void releaseLayer() override { ++released; }
};

// Puts the process-wide frame state back to the start.
inline void resetApplicationFrame() {
    delete KeldApplication::current();
    KeldApplication::setBootUpInterface(nullptr);
    clearQuitRequest();
    resetFrameClock();
    resetWorkQueues();
    resetDeviceValues();
    inputEventBuffer().clear();
    setApplicationState(0);
    resetDefaultFonts();
}

}  // namespace keld::testing
