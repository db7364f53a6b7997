#include "engine/input/TextEntry.h"

#include <string>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/GlobalEvents.h"

namespace keld {

namespace {

void onTextEntryUpdate(Event*) { textEntryEvents().deliver(); }
void onTextEntryApplicationDestroying(Event*) { textEntryDispatcher().removeAllEventListeners(); }

void addTextEntryListeners() {
    textEntryEvents();
    textEntryDispatcher();
    GlobalEvents::addEventListener(GlobalEvents::UPDATE, FunctionFunctor<Event*>(&onTextEntryUpdate));
    GlobalEvents::addEventListener(GlobalEvents::APPLICATION_DESTROYING,
                                   FunctionFunctor<Event*>(&onTextEntryApplicationDestroying));
}

void removeTextEntryListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE, FunctionFunctor<Event*>(&onTextEntryUpdate));
    GlobalEvents::removeEventListener(GlobalEvents::APPLICATION_DESTROYING,
                                      FunctionFunctor<Event*>(&onTextEntryApplicationDestroying));
}

INITIALIZER(addTextEntryListeners, removeTextEntryListeners);

}  // namespace

void TextEntryEvents::queue(std::unique_ptr<DataEvent> event) {
    if (!event) return;
    ScopedLock hold(lock_);
    queued_.push_back(std::move(event));
}

void TextEntryEvents::deliver() {
    std::vector<std::unique_ptr<DataEvent>> batch;
    {
        ScopedLock hold(lock_);
        batch.swap(queued_);
    }
    // Delivered unlocked: a listener may queue again, and the platform keeps
    // queuing while the game thread delivers.
    EventDispatcher& dispatcher = textEntryDispatcher();
    for (std::unique_ptr<DataEvent>& event : batch) dispatcher.dispatch(*event);
}

int TextEntryEvents::queuedCount() {
    ScopedLock hold(lock_);
    return static_cast<int>(queued_.size());
}

void TextEntryEvents::clear() {
    ScopedLock hold(lock_);
    queued_.clear();
}

TextEntryEvents& textEntryEvents() {
    static TextEntryEvents* events = new TextEntryEvents();
    return *events;
}

EventDispatcher& textEntryDispatcher() {
    static EventDispatcher* dispatcher = new EventDispatcher();
    return *dispatcher;
}

void queueTextEntry(std::string_view text) {
    auto event = std::make_unique<DataEvent>(kTextEntryTyped);
    event->setString("text", std::string(text));
    textEntryEvents().queue(std::move(event));
}

void queueTextEntryEscape() {
    auto event = std::make_unique<DataEvent>(kTextEntryEscape);
    event->setString("text", std::string());
    event->setInt("esc", 1);
    textEntryEvents().queue(std::move(event));
}

void queueTextEntryBegan() { textEntryEvents().queue(std::make_unique<DataEvent>(kTextEntryBegan)); }

}  // namespace keld
