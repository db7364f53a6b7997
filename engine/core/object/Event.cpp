#include "engine/core/object/Event.h"

namespace keld {

Event::~Event() = default;

}  // namespace keld
