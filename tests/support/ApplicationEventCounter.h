#pragma once
// Counts one kind of event on the application's dispatcher while it lives.
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"

namespace keld::test {

struct ApplicationEventCounter : EventDispatcher {
    explicit ApplicationEventCounter(int eventType) : type(eventType) {
        applicationEvents().addEventListener(
            type, SpecificFunctor<ApplicationEventCounter, Event*>(this, &ApplicationEventCounter::on));
    }
    ~ApplicationEventCounter() override {
        applicationEvents().removeEventListener(
            type, SpecificFunctor<ApplicationEventCounter, Event*>(this, &ApplicationEventCounter::on));
    }
    ApplicationEventCounter(const ApplicationEventCounter&) = delete;
    ApplicationEventCounter& operator=(const ApplicationEventCounter&) = delete;
    void on(Event*) { ++count; }
    int type;
    int count = 0;
};

}  // namespace keld::test
