#pragma once
// One pointer report of a frame, as the pointer keeps it: the event type is
// the report's kind (0 press, 1 release, 2 drag, 3 hover move).

#include <cstdint>

#include "engine/core/object/Event.h"

namespace keld {

class MouseEvent : public Event {
public:
    MouseEvent() : Event(0) {}

    // The type, the target, the index and the six coordinates; never the
    // propagate flag.
    void copyFrom(const MouseEvent& other);

    // The pointer index; -1 for a hover move.
    int32_t index = 0;
    float x = 0.0f;
    float y = 0.0f;
    // The position before a drag step.
    float previousX = 0.0f;
    float previousY = 0.0f;
    // Where a drag was pressed.
    float startX = 0.0f;
    float startY = 0.0f;
};

}  // namespace keld
