#pragma once
// Text typed into the platform's text field reaches the game as data events
// on textEntryDispatcher(). The platform queues them on its own thread; they
// are delivered on the game thread at the next UPDATE, in queue order.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/object/Event.h"
#include "engine/core/os/Mutex.h"

namespace keld {

class EventDispatcher;

// Event types: editing began (no data); typed text under "text" (a text
// view's end of editing: its final text); the field's escape, an empty "text"
// and int "esc" 1.
inline constexpr int kTextEntryBegan = 0;
inline constexpr int kTextEntryEscape = 1;
inline constexpr int kTextEntryTyped = 2;

class TextEntryEvents {
public:
    // Any thread.
    void queue(std::unique_ptr<DataEvent> event);
    // Delivers every event queued so far on textEntryDispatcher() and deletes
    // it. Events queued meanwhile wait for the next call.
    void deliver();
    int queuedCount();
    // Drops what is queued (tests).
    void clear();

private:
    Mutex lock_;
    std::vector<std::unique_ptr<DataEvent>> queued_;
};

// The process-wide queue and dispatcher; built on first use, never destroyed.
TextEntryEvents& textEntryEvents();
EventDispatcher& textEntryDispatcher();

// The platform text field's bridge: queues typed text, or the escape.
void queueTextEntry(std::string_view text);
void queueTextEntryEscape();
// A text view started editing.
void queueTextEntryBegan();

}  // namespace keld
