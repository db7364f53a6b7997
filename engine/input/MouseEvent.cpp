#include "engine/input/MouseEvent.h"

namespace keld {

void MouseEvent::copyFrom(const MouseEvent& other) {
    type = other.type;
    target = other.target;
    index = other.index;
    x = other.x;
    y = other.y;
    previousX = other.previousX;
    previousY = other.previousY;
    startX = other.startX;
    startY = other.startY;
}

}  // namespace keld
