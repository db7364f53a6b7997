#include "engine/core/Event.h"

namespace keld {

Event::~Event() = default;

}  // namespace keld
