// The renderer's graphics options: registration, restore from the saved
// preferences and the effects of applying them.
#include "engine/graphics/renderer/IGraphics.h"

namespace keld {

void IGraphics::registerOptions() {}

void IGraphics::restoreOptions() {}

void IGraphics::applyOptions() {}

}  // namespace keld
