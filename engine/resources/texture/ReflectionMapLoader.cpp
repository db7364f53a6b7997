// The renderer's environment map comes from the texture registry: the
// renderer stands below resources, so the registry installs its loader.
#include "engine/core/object/GlobalEvents.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/texture/TextureData.h"

namespace keld {

namespace {

ReferenceObject* loadReflectionMap(const std::string& name, KdTexture** gpuTexture) {
    TextureData* texture = TextureData::getOrLoad(name);
    if (!texture || !texture->isReady()) return nullptr;
    if (gpuTexture) *gpuTexture = texture->texture();
    return texture;
}

void installLoader() { IGraphics::setReflectionMapLoader(&loadReflectionMap); }
void removeLoader() { IGraphics::setReflectionMapLoader(nullptr); }

INITIALIZER(installLoader, removeLoader);

}  // namespace

}  // namespace keld
