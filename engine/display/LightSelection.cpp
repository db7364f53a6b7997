// Light selection for one render record: the candidates that pass the
// category and range tests, sorted by priority and distance, become the
// record's main light and its further lights.

#include "engine/display/LightSelection.h"

#include <algorithm>
#include <cmath>

#include "engine/display/DisplayObject.h"
#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/providers/RenderLight.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace keld {

namespace {

// More than the eight slots and one main light a record can use.
constexpr int kMaxChosen = 16;
constexpr int32_t kLightSelectionShadowMapMode = 2;

struct Chosen {
    SelectableLight* light;
    float priority;
    float distance;
};

// Priority 0 or less: before the first light of a greater priority. Above
// 0: before the first prioritised light that is farther away.
int insertionPoint(const Chosen* chosen, int count, float priority, float distance) {
    for (int i = 0; i < count; ++i) {
        const Chosen& c = chosen[i];
        if (priority <= 0.0f ? c.priority > priority : (c.priority > 0.0f && c.distance > distance)) return i;
    }
    return count;
}

}  // namespace

void DisplayObject::selectLights(const std::vector<SelectableLight*>& candidates, const float point[3],
                                 bool allowMarkedMain, bool rangeMode, RenderRecord* record, float radius) {
    onSelectLights();
    if (!record) return;
    const int limit = std::clamp(maxLights + extraLights, 0, kMaxChosen);
    float cameraDistance = 0.0f;
    LayerCameraView view;
    if (rangeMode && layer && layer->cameraView(view)) {
        const float dx = point[0] - view.position[0];
        const float dy = point[1] - view.position[1];
        const float dz = point[2] - view.position[2];
        cameraDistance = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    Chosen chosen[kMaxChosen];
    int count = 0;
    for (SelectableLight* light : candidates) {
        if (count >= limit) break;
        if (!light || !light->isActive() || !(light->categories() & ~excludedLightCategories)) continue;
        float priority = 0.0f, distance = 0.0f;
        if (rangeMode && !light->inRange(point, radius, cameraDistance, priority, distance)) continue;
        const int at = insertionPoint(chosen, count, priority, distance);
        for (int i = count; i > at; --i) chosen[i] = chosen[i - 1];
        chosen[at] = {light, priority, distance};
        ++count;
    }
    MaterialState& m = record->material;
    m.beginLights();
    bool mainTaken = false;
    bool shadowCaster = false;
    for (int i = 0; i < count; ++i) {
        SelectableLight* light = chosen[i].light;
        RenderLight* rendered = light->renderLight();
        if (!rendered) continue;
        if (rendered->castsShadows) shadowCaster = true;
        if (!mainTaken && ((light->categories() & lightCategoryMask) || (allowMarkedMain && light->isMarkedMain()))) {
            m.setMainLight(rendered);
            mainTaken = true;
        } else {
            m.addLight(rendered->lightId);
        }
    }
    IGraphics* graphics = graphicsInstance();
    if (m.has(kMatReceivesShadows) && shadowCaster && graphics && graphics->shadowsMode == kLightSelectionShadowMapMode &&
        graphics->cascadedShadows) {
        m.setShadowCascade(getLightingBounds());
    }
    m.endLights();
}

}  // namespace keld
