#include "engine/graphics/objects/GraphicsFactory.h"

#include "engine/graphics/objects/TextureSet.h"

namespace keld {

TextureSet* GraphicsFactory::createTextureSet() { return new TextureSet(); }

}  // namespace keld
