#include "game/effects/spawn/ImpactShake.h"

#include <algorithm>
#include <cmath>

#include "engine/app/KeldApplication.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Vector.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/data/Profile.h"
#include "engine/display/Layer3D.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/options/GraphicsOption.h"
#include "engine/graphics/options/GraphicsOptionChoice.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "game/effects/spawn/ImpactEffects.h"
#include "game/effects/spawn/SpawnEffects.h"

namespace keld {

namespace {

constexpr int32_t kNoPendingState = -4000;
constexpr float kLightBrightness = 0.75f;

int32_t applicationState(const KeldApplication& app) { return app.getTag(); }

bool lightingOff() {
    IGraphics* graphics = graphicsInstance();
    if (!graphics) return false;
    const GraphicsOption* option = graphics->graphicsOptions.find("lighting");
    return option && option->current() && option->current()->valueText == "0";
}

}  // namespace

void shakeCameraAt(float x, float y, float z, float strength, float delay) {
    ImpactSettings& s = impactSettings();
    Layer3D* layer = effectsLayer3D();
    if (!s.impactModuleEnabled || !layer || !(strength > 0.0f) || !finiteValues({x, y, z, strength, delay})) return;
    if (delay > 0.0f) {
        const KeldApplication* app = KeldApplication::current();
        auto* record = new DataEvent(0);
        record->setFloat("x", x);
        record->setFloat("y", y);
        record->setFloat("z", z);
        record->setFloat("size", strength);
        record->setFloat("multiplier", s.impactShakeMultiplier);
        record->setFloat("imultiplier", s.impactShakeIntensityMultiplier);
        record->setFloat("dmultiplier", s.impactShakeDurationMultiplier);
        const int32_t pending = app->getPendingState();
        record->setInt("appState", pending != kNoPendingState ? pending : applicationState(*app));
        delayCall(FunctionFunctor<Event*>(&replayDelayedShake), record, delay);
        return;
    }
    const float d = distance3D(Vector3{x, y, z}, s.shakeFocusPoint);
    const float t = std::min(2.0f, 150.0f / std::max(1.0f, d)) * s.impactShakeMultiplier;
    if (!(t > 0.5f)) return;
    const float magnitude = 10.0f * strength * t * s.impactShakeIntensityMultiplier;
    const float duration = std::min(0.8f, 0.75f * strength * t) * s.impactShakeDurationMultiplier;
    // A large duration multiplier would ask for more points than the camera
    // takes, which only stops its shake.
    const float wanted = std::trunc(duration * 12.0f);
    const int32_t points = wanted >= float(CameraShake::kMaxPoints) ? CameraShake::kMaxPoints : int32_t(wanted);
    Camera* camera = layer->camera;
    if (!camera) return;
    if (camera->isShaking() && camera->getShakeMagnitude() > magnitude) return;
    camera->shake(points, magnitude, duration);
}

void replayDelayedShake(Event* event) {
    const auto* record = dynamic_cast<const DataEvent*>(event);
    const KeldApplication* app = KeldApplication::current();
    if (!record || !app || record->getInt("appState") != applicationState(*app)) return;
    ImpactSettings& s = impactSettings();
    const float kept[3] = {s.impactShakeMultiplier, s.impactShakeIntensityMultiplier, s.impactShakeDurationMultiplier};
    s.impactShakeMultiplier = record->getFloat("multiplier");
    s.impactShakeIntensityMultiplier = record->getFloat("imultiplier");
    s.impactShakeDurationMultiplier = record->getFloat("dmultiplier");
    shakeCameraAt(record->getFloat("x"), record->getFloat("y"), record->getFloat("z"), record->getFloat("size"), 0.0f);
    s.impactShakeMultiplier = kept[0];
    s.impactShakeIntensityMultiplier = kept[1];
    s.impactShakeDurationMultiplier = kept[2];
}

Light* addImpactLight(int32_t colour, float x, float y, float z, float size, float delay, float duration) {
    Layer3D* layer = effectsLayer3D();
    const Profile* profile = Profile::current();
    if (!impactSettings().impactModuleEnabled || !layer || (profile && profile->effectsQuality == 0)) return nullptr;
    if (!finiteValues({x, y, z, size, delay, duration}) || lightingOff()) return nullptr;
    if (duration == -1.0f) duration = 1.0f;
    auto* light = new Light(Light::Point);
    light->priority = 0;
    light->setPosition(x, y, z);
    light->setColorHex(uint32_t(colour) & 0xFFFFFFu);
    light->setFadeRange(300.0f * size, 400.0f * size);
    light->setFlickerRange(270.0f * size, 360.0f * size);
    light->setFlicker(0.5f, 2.0f, 3.0f, 6.0f, 0.1f, 0.2f);
    light->ambientStrength = 0.05f;
    light->brightness = kLightBrightness;
    layer->addLight(light);
    light->fadeIn(0.25f, delay);
    light->fadeOut(true, 0.5f, duration - 0.5f);
    return light;
}

}  // namespace keld
