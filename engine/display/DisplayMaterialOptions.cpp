// The per-object material options: each is stored on the object and pushed to
// every render record only when it changes; the subtree forms walk the
// pre-order thread (or the children's own setters where a subclass may add
// to them).

#include <cmath>

#include "engine/display/DisplayObject.h"
#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/renderer/RenderSettings.h"

namespace keld {

int32_t DisplayObject::onTopCount = 0;

namespace {

// The built-in forward shader with the flat shader type draws wireframes and
// flat colours.
constexpr int kFlatBuiltinShader = 0;
constexpr int kFlatShaderType = 5;
constexpr uint64_t kStateNoDepthWrite = kStateDepthRangeShort;

template <class F>
void forEachRecord(DisplayObject* object, F&& apply) {
    for (RenderRecord* record : object->renderRecords) apply(record->material);
}

// The object and every node of its subtree, in pre-order.
template <class F>
void forSubtree(DisplayObject* object, bool recursive, F&& apply) {
    DisplayObject* const last = recursive ? object->subtreeLast : object;
    for (DisplayObject* n = object; n; n = n->preorderNext) {
        apply(n);
        if (n == last) break;
    }
}

}  // namespace

void DisplayObject::setAlphaBlending(bool on) {
    if (alphaBlendingForced == uint8_t(on)) return;
    alphaBlendingForced = uint8_t(on);
    forEachRecord(this, [on](MaterialState& m) { m.setAlphaBlendingEnabled(on); });
}

void DisplayObject::setIgnoreLighting(bool on) {
    if (ignoreLighting == uint8_t(on)) return;
    ignoreLighting = uint8_t(on);
    forEachRecord(this, [on](MaterialState& m) { m.setLightingEnabled(!on); });
}

void DisplayObject::setDepthWriteDisabled(bool on) {
    if (depthWriteDisabled == uint8_t(on)) return;
    depthWriteDisabled = uint8_t(on);
    forEachRecord(this, [on](MaterialState& m) {
        if (on) {
            m.addQueueFlags(kQueueNoDepthWrite);
            m.setRenderState(m.renderState | kStateNoDepthWrite);
        } else {
            m.removeQueueFlags(kQueueNoDepthWrite);
            m.setRenderState(m.renderState & ~kStateNoDepthWrite);
        }
        m.setDepthWriteDisabled(on);
    });
}

void DisplayObject::setDepthEnabled(bool on, bool recursive) {
    if (depthForced != uint8_t(on)) {
        depthForced = uint8_t(on);
        forEachRecord(this, [on](MaterialState& m) { m.setDepthEnabled(on); });
    }
    if (!recursive) return;
    PinnedChildren pin(childGenerations());
    for (DisplayObject* child : pin) child->setDepthEnabled(on, true);
}

void DisplayObject::applyCullFaceOverride() {
    const bool given = cullFaceOverride || cullFrontFaces;
    const bool back = !cullFrontFaces;
    forEachRecord(this, [given, back](MaterialState& m) {
        if (given) {
            m.setCullFaceOverride(back);
        } else {
            m.clearCullFaceOverride();
        }
    });
}

void DisplayObject::setShaderName(const std::string& name) {
    shaderName = name;
    for (RenderRecord* record : renderRecords) selectShader(record);
}

void DisplayObject::selectShader(RenderRecord* record) {
    if (!record) return;
    MaterialState& m = record->material;
    if (!shaderName.empty()) {
        m.setManualShaderByName(shaderName.c_str(), 0);
    } else if (wireframe || flatColorOn) {
        m.setManualShaderById(kFlatBuiltinShader, kFlatShaderType);
    } else {
        m.clearManualShader();
    }
}

void DisplayObject::setFlatColor(uint32_t rgb, bool recursive) {
    forSubtree(this, recursive, [rgb](DisplayObject* n) {
        n->flatColorOn = 1;
        n->setColorHex(int32_t(rgb & 0xFFFFFF));
        for (RenderRecord* record : n->renderRecords) n->selectShader(record);
    });
}

void DisplayObject::clearFlatColor(uint32_t rgb, bool recursive) {
    forSubtree(this, recursive, [rgb](DisplayObject* n) {
        n->flatColorOn = 0;
        n->setColorHex(int32_t(rgb & 0xFFFFFF));
        for (RenderRecord* record : n->renderRecords) n->selectShader(record);
    });
}

void DisplayObject::setColorOverlay(int32_t mode, bool recursive) {
    forSubtree(this, recursive, [mode](DisplayObject* n) {
        n->colorOverlayMode = mode;
        n->colorOverlayOn = 1;
        forEachRecord(n, [mode](MaterialState& m) { m.setColorOverlay(true, mode); });
    });
}

void DisplayObject::clearColorOverlay(bool recursive) {
    forSubtree(this, recursive, [](DisplayObject* n) {
        n->colorOverlayOn = 0;
        const int32_t mode = n->colorOverlayMode;
        forEachRecord(n, [mode](MaterialState& m) { m.setColorOverlay(false, mode); });
    });
}

void DisplayObject::setDrawFirst(bool recursive) {
    forSubtree(this, recursive, [](DisplayObject* n) {
        n->flags |= kFlagDrawFirst;
        forEachRecord(n, [](MaterialState& m) { m.setOpaqueFirst(true); });
    });
}

void DisplayObject::clearDrawFirst(bool recursive) {
    forSubtree(this, recursive, [](DisplayObject* n) {
        n->flags &= ~uint32_t(kFlagDrawFirst);
        forEachRecord(n, [](MaterialState& m) { m.setOpaqueFirst(false); });
    });
}

void DisplayObject::setWireframe(bool on, bool recursive, float width) {
    forSubtree(this, recursive, [on, width](DisplayObject* n) {
        if (width > 0.0f) n->lineWidth = width;
        if (n->wireframe == uint8_t(on)) return;
        n->wireframe = uint8_t(on);
        const float lineWidth = n->lineWidth;
        for (RenderRecord* record : n->renderRecords) {
            record->material.setLineWidthEnabled(on);
            record->material.setLineWidth(lineWidth);
            n->selectShader(record);
        }
    });
}

void DisplayObject::setOnTop(bool on) {
    if (onTop == uint8_t(on)) return;
    onTop = uint8_t(on);
    onTopCount += on ? 1 : -1;
    if (!on) {
        refreshTopBottomFlags();
        return;
    }
    forSubtree(this, true, [](DisplayObject* n) {
        n->onTopInherited = 1;
        forEachRecord(n, [](MaterialState& m) { m.setTop(true); });
    });
}

void DisplayObject::setOnBottom(bool on) {
    if (onBottom == uint8_t(on)) return;
    onBottom = uint8_t(on);
    if (!on) {
        refreshTopBottomFlags();
        return;
    }
    forSubtree(this, true, [](DisplayObject* n) {
        n->onBottomInherited = 1;
        forEachRecord(n, [](MaterialState& m) { m.setBottom(true); });
    });
}

void DisplayObject::refreshTopBottomFlags() {
    forSubtree(this, true, [](DisplayObject* n) {
        // The parent is visited first, so its flags are already current.
        const DisplayObject* p = n->parent;
        const bool top = (p && p->onTopInherited) || n->onTop;
        const bool bottom = (p && p->onBottomInherited) || n->onBottom;
        n->onTopInherited = uint8_t(top);
        n->onBottomInherited = uint8_t(bottom);
        forEachRecord(n, [top, bottom](MaterialState& m) {
            m.setTop(top);
            m.setBottom(bottom);
        });
    });
}

void DisplayObject::setObscuredColor(int32_t value, bool recursive) {
    forSubtree(this, recursive, [this, value](DisplayObject* n) {
        n->obscuredOwner = this;
        if ((n->flags & kFlagObscured) && n->obscuredValue == value) return;
        n->obscuredValue = value;
        n->flags |= kFlagObscured;
        n->onObscuredChanged();
    });
}

void DisplayObject::clearObscured(bool recursive) {
    forSubtree(this, recursive, [](DisplayObject* n) {
        if (!(n->flags & kFlagObscured)) return;
        n->flags &= ~uint32_t(kFlagObscured);
        n->onObscuredChanged();
    });
}

void DisplayObject::setCastsShadows(bool on, bool recursive) {
    forSubtree(this, recursive, [on](DisplayObject* n) {
        if (n->castsShadows == uint8_t(on)) return;
        n->castsShadows = uint8_t(on);
        n->updateGraphicsOptionsListener();
        n->updateShadowSettings();
    });
}

void DisplayObject::setReceivesShadows(bool on, bool recursive) {
    forSubtree(this, recursive, [on](DisplayObject* n) {
        if (n->receivesShadows == uint8_t(on)) return;
        n->receivesShadows = uint8_t(on);
        n->updateGraphicsOptionsListener();
        n->updateShadowSettings();
    });
}

void DisplayObject::updateGraphicsOptionsListener() {
    const bool wanted = castsShadows || receivesShadows;
    if (wanted == (graphicsListenerActive != 0)) return;
    IGraphics* graphics = graphicsInstance();
    if (!graphics) {
        // Without a renderer there is nothing to hear; the listener comes
        // with the next change of the shadow options.
        graphicsListenerActive = 0;
        return;
    }
    SpecificFunctor<DisplayObject, void> listener(this, &DisplayObject::updateShadowSettings);
    if (wanted) {
        graphics->addEventListener(IGraphics::EVENT_SHADOWS_CHANGED, listener);
    } else {
        graphics->removeEventListener(IGraphics::EVENT_SHADOWS_CHANGED, listener);
    }
    graphicsListenerActive = uint8_t(wanted);
}

void DisplayObject::setIgnoreFogRecursive(bool on, bool recursive) {
    forSubtree(this, recursive, [on](DisplayObject* n) {
        if (n->ignoresFog == uint8_t(on)) return;
        n->ignoresFog = uint8_t(on);
        n->updateFog();
    });
}

namespace {

bool fogApplies(const DisplayObject& object) {
    if (!(object.flags & kFlagIn3DLayer) || object.ignoresFog) return false;
    IGraphics* graphics = graphicsInstance();
    return graphics && graphics->renderSettings()->fogEnabled;
}

}  // namespace

void DisplayObject::updateFog() {
    const bool fog = fogApplies(*this);
    LayerCameraView view;
    if (!farDistanceByHand && layer && layer->cameraView(view)) farDistance = fog ? view.fogEnd : view.viewDistance;
    forEachRecord(this, [fog](MaterialState& m) { m.setFogEnabled(fog); });
}

void DisplayObject::updateFog3D() {
    if ((flags & kFlagIn3DLayer) && !ignoresFog) updateFog();
}

void DisplayObject::setFarDistance(float distance) {
    farDistance = distance;
    farDistanceByHand = 1;
}

void DisplayObject::setFarDistanceFromCamera(float distance) {
    if (farDistanceByHand) return;
    LayerCameraView view;
    farDistance = fogApplies(*this) && layer && layer->cameraView(view) ? view.fogEnd : distance;
}

void DisplayObject::resetFarDistance() {
    farDistanceByHand = 0;
    LayerCameraView view;
    if (layer && layer->cameraView(view)) farDistance = fogApplies(*this) ? view.fogEnd : view.viewDistance;
}

void DisplayObject::setMaterialScalar(float value) {
    if (!supportsMaterialMaps() || !primaryRecord) return;
    primaryRecord->material.setBrightnessPercent(uint16_t(int32_t(std::trunc(value * 100.0f))));
}

float DisplayObject::getMaterialScalar() const {
    if (!supportsMaterialMaps() || !primaryRecord) return 0.0f;
    return float(primaryRecord->material.brightnessPercent) * 0.01f;
}

void DisplayObject::setSpecular(float strength) {
    if (!supportsMaterialMaps() || std::fabs(strength - specularStrength) < 0.01f) return;
    specularStrength = strength;
    IGraphics* graphics = graphicsInstance();
    applySpecular(graphics ? graphics->globalSpecularIntensity : 1.0f);
}

void DisplayObject::applySpecular(float intensity) {
    if (!primaryRecord) return;
    MaterialState& m = primaryRecord->material;
    m.setSpecularEnabled(specularStrength >= 0.01f || !channels[kChannelSpecular].name.empty());
    m.setSpecularIntensity(intensity * specularStrength);
}

void DisplayObject::applyGloss(float multiplier, float add) {
    if (!supportsMaterialMaps() || !primaryRecord) return;
    MaterialState& m = primaryRecord->material;
    if (multiplier <= 0.001f) {
        m.setGlossMapEnabled(false);
        m.setGlossMultiplyEnabled(false);
        m.setGlossAddEnabled(false);
        return;
    }
    m.setGlossMapEnabled(!channels[kChannelGloss].name.empty());
    m.setGlossMultiplyEnabled(std::fabs(multiplier - 1.0f) >= 0.01f);
    m.setGlossAddEnabled(std::fabs(add) >= 0.01f);
}

void DisplayObject::setDetailGroupRecursive(int32_t group) {
    forSubtree(this, true, [group](DisplayObject* n) {
        if (n->isEffect()) n->setTimeGroup(group);
    });
}

void DisplayObject::setDrawOrder(int32_t value, bool recursive) {
    drawOrder = value;
    if (!recursive) return;
    PinnedChildren pin(childGenerations());
    for (DisplayObject* child : pin) child->setDrawOrder(value, true);
}

void DisplayObject::setNotifiesLayerQueueRecursive(bool on) {
    notifiesLayerQueue = uint8_t(on);
    PinnedChildren pin(childGenerations());
    for (DisplayObject* child : pin) child->setNotifiesLayerQueueRecursive(on);
}

}  // namespace keld
