// The four material texture channels of a display object (specular, normal,
// gloss and reflection maps): each holds one use of a texture from the
// registry and follows its loading and unloading into the primary record.

#include "engine/core/object/Event.h"
#include "engine/display/DisplayObject.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/providers/VertexSource.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/texture/TextureData.h"

namespace keld {

namespace {

constexpr int kChannelSlots[4] = {MaterialState::kSlotSpecularMap, MaterialState::kSlotNormalMap,
                                  MaterialState::kSlotGlossMap, MaterialState::kSlotReflectionMap};

// Gloss maps show only while the renderer's gloss multiplier is above this.
constexpr float kGlossVisible = 0.001f;

void setChannelSwitch(MaterialState& m, int channel, bool on) {
    switch (channel) {
        case DisplayObject::kChannelSpecular: m.setSpecularMapEnabled(on); break;
        case DisplayObject::kChannelNormal: m.setNormalMapEnabled(on); break;
        case DisplayObject::kChannelGloss: {
            IGraphics* graphics = graphicsInstance();
            const float gloss = graphics ? graphics->globalGlossMultiplier : 1.0f;
            m.setGlossMapEnabled(on && gloss > kGlossVisible);
            break;
        }
        default: m.setReflectionMapEnabled(on); break;
    }
}

}  // namespace

bool DisplayObject::setChannelTexture(const std::string& name, int channel) {
    if (channel < 0 || channel > 3 || !supportsMaterialMaps()) return false;
    ChannelTexture& c = channels[channel];
    if (name == c.name) return c.texture != nullptr;
    releaseChannelTexture(channel);
    if (name.empty()) return false;
    c.name = name;
    TextureData* texture = TextureData::acquire(name);
    if (!texture) {
        c.name.clear();
        return false;
    }
    c.texture = texture;
    texture->addEventListener(ResourceFile::LOADED,
                              SpecificFunctor<DisplayObject, Event*>(this, &DisplayObject::onChannelTextureLoadedEvent));
    texture->addEventListener(ResourceFile::UNLOADED, SpecificFunctor<DisplayObject, Event*>(
                                                          this, &DisplayObject::onChannelTextureUnloadedEvent));
    onChannelTextureLoaded(texture);
    return true;
}

void DisplayObject::releaseChannelTexture(int channel) {
    if (channel < 0 || channel > 3) return;
    ChannelTexture& c = channels[channel];
    if (TextureData* texture = c.texture) {
        texture->removeEventListener(
            ResourceFile::LOADED, SpecificFunctor<DisplayObject, Event*>(this, &DisplayObject::onChannelTextureLoadedEvent));
        texture->removeEventListener(ResourceFile::UNLOADED, SpecificFunctor<DisplayObject, Event*>(
                                                                 this, &DisplayObject::onChannelTextureUnloadedEvent));
        // The unload step still finds the channel by its texture.
        onChannelTextureUnloaded(texture);
        c.texture = nullptr;
        texture->release();
    }
    c.name.clear();
}

bool DisplayObject::setNormalMap(const std::string& name) {
    Geometry* geometry = primaryRecord ? primaryRecord->geometry.get() : nullptr;
    if (!geometry || !geometry->findSemantic(uint8_t(kStreamTangent))) return false;
    return setChannelTexture(name, kChannelNormal);
}

void DisplayObject::onChannelTextureLoaded(TextureData* texture) {
    if (!texture || !primaryRecord) return;
    MaterialState& m = primaryRecord->material;
    for (int channel = 0; channel < 4; ++channel) {
        if (channels[channel].texture != texture) continue;
        m.setTexture(kChannelSlots[channel], texture->texture());
        setChannelSwitch(m, channel, true);
        if (channel == kChannelSpecular) m.setSpecularEnabled(true);
    }
}

void DisplayObject::onChannelTextureUnloaded(TextureData* texture) {
    if (!texture || !primaryRecord) return;
    MaterialState& m = primaryRecord->material;
    for (int channel = 0; channel < 4; ++channel) {
        if (channels[channel].texture != texture) continue;
        m.setTexture(kChannelSlots[channel], nullptr);
        setChannelSwitch(m, channel, false);
        if (channel == kChannelSpecular) {
            m.setSpecularEnabled(specularStrength >= 0.01f || !channels[kChannelSpecular].name.empty());
        }
    }
}

void DisplayObject::onChannelTextureLoadedEvent(Event* event) {
    if (event) onChannelTextureLoaded(dynamic_cast<TextureData*>(event->target));
}

void DisplayObject::onChannelTextureUnloadedEvent(Event* event) {
    if (event) onChannelTextureUnloaded(dynamic_cast<TextureData*>(event->target));
}

}  // namespace keld
