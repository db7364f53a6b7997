// Light: table, lists, setters, flicker, fades, following, influence and the
// main-light choice. Cascade fitting, uniforms and deferred volumes have
// files of their own.
#include "engine/scene/Light.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Log.h"
#include "engine/data/Data.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer.h"
#include "engine/display/Object3D.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/scene/AttachPointSource.h"

namespace keld {

struct LightLists {
    Light* allHead = nullptr;
    Light* allTail = nullptr;
    int allCount = 0;
    Light* followers = nullptr;
    Light* casters = nullptr;  // ascending table index
    Light* table[Light::kTableSize] = {};
    Light::LayerRemoval layerRemoval = nullptr;
    // No slot below it is free.
    int firstFree = 1;
};

namespace {

LightLists& lists() {
    static LightLists* lists = new LightLists();
    return *lists;
}

constexpr float kMinBrightness = 0.01f;
constexpr float kByteToUnit = 0.003921569f;

void normalise(float v[3]) {
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

// A numeric key counts only when present with text.
const Data* numeric(const Data& node, std::string_view key) {
    const Data* child = node.find(key);
    return child && !child->text().empty() ? child : nullptr;
}

void readFloat(const Data& node, std::string_view key, float& out) {
    if (const Data* child = numeric(node, key)) out = child->floatValue();
}

// Counts from data may be anything: out-of-range values saturate, NaN is 0.
int32_t truncateToInt32(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483520.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return int32_t(value);
}

RenderLight* lightForId(uint16_t id) { return Light::lightAt(id); }
RenderLight* mainLightForRenderer() { return Light::findMainLight(); }

void installLightLookups() {
    setLightLookup(&lightForId);
    setMainLightFinder(&mainLightForRenderer);
    GlobalEvents::addEventListener(GlobalEvents::POST_UPDATE, FunctionFunctor<void>(&Light::onPostUpdateHook));
}
void removeLightLookups() {
    setLightLookup(nullptr);
    setMainLightFinder(nullptr);
}

}  // namespace

INITIALIZER(installLightLookups, removeLightLookups);

// --- Construction -----------------------------------------------------------

Light::Light(int32_t type) : type_(type) {
    className_ = "Light";
    kind = type;
    direction[0] = 0.0f;
    direction[1] = 1.0f;
    direction[2] = 0.0f;

    LightLists& l = lists();
    allPrevious_ = l.allTail;
    if (l.allTail) l.allTail->allNext_ = this;
    else l.allHead = this;
    l.allTail = this;
    ++l.allCount;

    for (int i = l.firstFree; i < kTableSize; ++i) {
        if (!l.table[i]) {
            l.table[i] = this;
            tableIndex_ = i;
            l.firstFree = i + 1;
            break;
        }
    }
    // A full table leaves the light out of it rather than taking a slot from
    // another light: the renderer cannot find this one.
    if (tableIndex_ == 0) KELD_LOG_ERROR("light table full (%d lights): light not registered", kTableSize - 1);
    lightId = uint16_t(tableIndex_);
    updateShaderKey();
}

Light::~Light() {
    LightLists& l = lists();
    if (allPrevious_) allPrevious_->allNext_ = allNext_;
    else if (l.allHead == this) l.allHead = allNext_;
    if (allNext_) allNext_->allPrevious_ = allPrevious_;
    else if (l.allTail == this) l.allTail = allPrevious_;
    allPrevious_ = allNext_ = nullptr;
    --l.allCount;

    removeFromLayer();
    setCastsShadows(false);
    releaseCascadeVolumes();
    active_ = false;
    if (tableIndex_ > 0 && l.table[tableIndex_] == this) {
        l.table[tableIndex_] = nullptr;
        l.firstFree = std::min(l.firstFree, tableIndex_);
    }
    leaveFollowers();
    followTarget_.reset();
}

void Light::destroy(bool deferred) {
    if (isReleased()) return;
    removeFromLayer();
    EventDispatcher::destroy(deferred);
}

std::string Light::toString() const { return Object::toString() + ":" + std::to_string(type_); }

void Light::setLayerRemoval(LayerRemoval removal) { lists().layerRemoval = removal; }

void Light::onPostUpdateHook() {
    // A light may leave the list (or be destroyed) while it updates.
    Light* light = lists().followers;
    while (light) {
        Light* next = light->followerNext_;
        light->updateFollow();
        light = next;
    }
}

Light* Light::lightAt(int index) {
    if (index <= 0 || index >= kTableSize) return nullptr;
    return lists().table[index];
}
int Light::lightCount() { return lists().allCount; }
Light* Light::firstLight() { return lists().allHead; }
Light* Light::firstShadowCaster() { return lists().casters; }

// --- Setters ----------------------------------------------------------------

void Light::setType(int32_t type) {
    type_ = type;
    kind = type;
    updateShaderKey();
}

void Light::setPosition(float x, float y, float z) {
    position[0] = x;
    position[1] = y;
    position[2] = z;
}

void Light::setColor(uint8_t r, uint8_t g, uint8_t b) {
    color[0] = r;
    color[1] = g;
    color[2] = b;
}

void Light::setColorHex(uint32_t rgb) { setColor(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)); }

void Light::setFadeRange(float start, float end) {
    fadeStart_ = start;
    fadeEnd_ = start >= end ? start + 1.0f : end;
}

void Light::scaleRange(float factor) {
    setFadeRange(fadeStart_ * factor, fadeEnd_ * factor);
    setFlickerRange(flickerRange_[0] * factor, flickerRange_[1] * factor);
}

void Light::setFlickerRange(float start, float end) {
    if (start >= end) end = start + 0.1f;
    currentFlickerRange_[0] = flickerRange_[0] = start;
    currentFlickerRange_[1] = flickerRange_[1] = end;
}

void Light::setFlicker(float burstMin, float burstMax, float togglesMin, float togglesMax, float calmMin,
                       float calmMax) {
    if (togglesMin <= 0.0f && togglesMax <= 0.0f) {
        flickerMode_ = 0;
        burstTime[0] = burstTime[1] = calmTime[0] = calmTime[1] = 0.0f;
        toggleCount[0] = toggleCount[1] = 0;
    } else {
        flickerMode_ = 1;
        burstTime[0] = burstMin;
        burstTime[1] = burstMax;
        toggleCount[0] = truncateToInt32(togglesMin);
        toggleCount[1] = truncateToInt32(togglesMax);
        calmTime[0] = calmMin;
        calmTime[1] = calmMax;
    }
    burst_ = dimmed_ = false;
    phaseTimer_ = toggleTimer_ = 0.0f;
}

void Light::setLayer(Layer* layer) {
    layer_ = layer;
    layerCamera = layer ? layer->renderCamera() : nullptr;
    volumeDirty_ = true;
}

void Light::removeFromLayer() {
    if (!layer_) return;
    if (LayerRemoval removal = lists().layerRemoval) removal(*this);
    // Whatever the layer did, the light no longer points at it.
    if (layer_) setLayer(nullptr);
}

// --- Shader key and shadows -------------------------------------------------

void Light::updateShaderKey() {
    uint64_t key = kBaseShaderKey;
    if (type_ == Point) key |= kPointKey;
    else if (type_ == Spot) key |= kSpotKey;
    else if (type_ == Directional && castsShadows) {
        // Per-light shadow volumes under deferred lighting are not built, so
        // the directional light always takes the mode's bit.
        IGraphics* graphics = graphicsInstance();
        int mode = graphics ? graphics->shadowsMode : 0;
        if (mode == 2) key |= kShadowMapKey;
        else if (mode == 1) key |= kShadowVolumeKey;
    }
    shaderKey_ = key;
}

void Light::onGraphicsSettingsChanged() { updateShaderKey(); }

void Light::setCastsShadows(bool on) {
    if (on == castsShadows) return;
    LightLists& l = lists();
    IGraphics* graphics = graphicsInstance();
    if (on) {
        cascades_ = std::make_unique<ShadowCascade[]>(kCascades);
        castsShadows = true;
        Light* before = nullptr;
        Light* after = l.casters;
        while (after && after->tableIndex_ < tableIndex_) {
            before = after;
            after = after->casterNext_;
        }
        casterPrevious_ = before;
        casterNext_ = after;
        if (before) before->casterNext_ = this;
        else l.casters = this;
        if (after) after->casterPrevious_ = this;
        if (graphics)
            graphics->addEventListener(IGraphics::EVENT_SHADOWS_CHANGED,
                                       SpecificFunctor<Light, void>(this, &Light::onGraphicsSettingsChanged));
    } else {
        cascades_.reset();
        castsShadows = false;
        if (casterPrevious_) casterPrevious_->casterNext_ = casterNext_;
        else if (l.casters == this) l.casters = casterNext_;
        if (casterNext_) casterNext_->casterPrevious_ = casterPrevious_;
        casterPrevious_ = casterNext_ = nullptr;
        if (graphics)
            graphics->removeEventListener(IGraphics::EVENT_SHADOWS_CHANGED,
                                          SpecificFunctor<Light, void>(this, &Light::onGraphicsSettingsChanged));
    }
    updateShaderKey();
}

// --- Timed changes ----------------------------------------------------------

void Light::fadeIn(float duration, float delay) {
    float target = brightness;
    brightness = 0.0f;
    globalAnimator().addAnimation(new Animation(this, &brightness), 2, 1, duration, target, delay);
}

void Light::fadeOut(bool destroyWhenDone, float duration, float delay) {
    Animation* fade = globalAnimator().addAnimation(new Animation(this, &brightness), 2, 0, duration, 0.0f, delay);
    if (fade && destroyWhenDone)
        fade->addEventListener(Animation::EVENT_FINISHED, SpecificFunctor<Light, void>(this, &Light::destroyAfterFade));
}

void Light::destroyAfter(float seconds) {
    globalDelayObject().delayCall(SpecificFunctor<Light, void>(this, &Light::destroyDeferred), nullptr, seconds);
}

void Light::destroyAfterFade() { destroyDeferred(); }

void Light::destroyDeferred() { destroy(true); }

// --- Following --------------------------------------------------------------

void Light::joinFollowers() {
    if (inFollowerList_) return;
    LightLists& l = lists();
    followerPrevious_ = nullptr;
    followerNext_ = l.followers;
    if (l.followers) l.followers->followerPrevious_ = this;
    l.followers = this;
    inFollowerList_ = true;
}

void Light::leaveFollowers() {
    if (!inFollowerList_) return;
    LightLists& l = lists();
    if (followerPrevious_) followerPrevious_->followerNext_ = followerNext_;
    else l.followers = followerNext_;
    if (followerNext_) followerNext_->followerPrevious_ = followerPrevious_;
    followerPrevious_ = followerNext_ = nullptr;
    inFollowerList_ = false;
}

void Light::follow(DisplayObject* target, bool destroyWithTarget, bool activeFromTarget, float offsetX,
                   float offsetY, float offsetZ) {
    followAttachPoint(target, {}, destroyWithTarget, activeFromTarget, offsetX, offsetY, offsetZ);
}

void Light::followAttachPoint(DisplayObject* target, std::string_view attachPoint, bool destroyWithTarget,
                              bool activeFromTarget, float offsetX, float offsetY, float offsetZ) {
    followTarget_.reset(target);
    followAttachPoint_.assign(attachPoint.data(), attachPoint.size());
    destroyWithTarget_ = destroyWithTarget;
    activeFromTarget_ = activeFromTarget;
    followOffset_[0] = offsetX;
    followOffset_[1] = offsetY;
    followOffset_[2] = offsetZ;
    joinFollowers();
    if (target) updateFollow();
}

void Light::updateFollow() {
    auto* target = followTarget_.as<DisplayObject>();
    if (!target || target->isReleased()) {
        leaveFollowers();
        if (destroyWithTarget_) destroy(true);
        return;
    }
    if (activeFromTarget_) active_ = target->cumulativeAlpha > 0.0f && target->visibilityCounter > 0;
    Vector3 point;
    if (target->parent) {
        auto* source = dynamic_cast<AttachPointSource*>(target);
        if (followAttachPoint_.empty() || !source || !source->getAttachPointPosition(followAttachPoint_, true, point))
            point = target->localToScreen(0.0f, 0.0f, 0.0f, false);
    } else {
        point = target->getPosition();
    }
    setPosition(point.x + followOffset_[0], point.y + followOffset_[1], point.z + followOffset_[2]);
}

// --- Per frame --------------------------------------------------------------

void Light::stepFlicker() {
    float dt = frameStep();
    phaseTimer_ -= dt;
    if (phaseTimer_ <= 0.0f) {
        burst_ = !burst_;
        if (!burst_) {
            dimmed_ = false;
            phaseTimer_ = localRandomFloat(calmTime[0], calmTime[1]);
        } else {
            phaseTimer_ = localRandomFloat(burstTime[0], burstTime[1]);
        }
    }
    if (!burst_) return;
    toggleTimer_ -= dt;
    if (toggleTimer_ > 0.0f) return;
    dimmed_ = !dimmed_;
    float burstLength = std::max(0.1f, localRandomFloat(burstTime[0], burstTime[1]));
    float toggles = std::max(1.0f, localRandomFloat(float(toggleCount[0]), float(toggleCount[1])));
    toggleTimer_ = burstLength / toggles;
    float t = localRandomFloat(0.5f, 1.0f);
    currentFlickerRange_[0] = fadeStart_ + (flickerRange_[0] - fadeStart_) * t;
    currentFlickerRange_[1] = fadeEnd_ + (flickerRange_[1] - fadeEnd_) * t;
}

bool Light::prepare() {
    if (!active_ || brightness < kMinBrightness) return false;
    for (int i = 0; i < 3; ++i) {
        workingColor[i] = float(color[i]) * kByteToUnit;
        workingSecondColor[i] = float(secondColor[i]) * kByteToUnit;
    }
    IGraphics* graphics = graphicsInstance();
    float d = diffuseStrength * brightness * (graphics ? graphics->lightIntensityScale : 1.0f);
    ambientTerm = ambientStrength * d;
    diffuseTerm = (1.0f - ambientStrength) * d;
    specularTerm = specularStrength * brightness;
    if (fadeEnd_ <= fadeStart_) fadeEnd_ = fadeStart_ + 0.1f;
    if (flickerMode_ == 1) stepFlicker();
    const bool flickering = flickerMode_ == 1 && dimmed_;
    fadeRange[0] = flickering ? currentFlickerRange_[0] : fadeStart_;
    fadeRange[1] = flickering ? currentFlickerRange_[1] : fadeEnd_;
    if (type_ == DirectionalBox) {
        constexpr float kRadians = 3.14159265358979f / 180.0f;
        float a = rotationY * kRadians, b = rotationX * kRadians;
        float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
        const float rows[9] = {ca, 0.0f, sa, sa * sb, cb, -ca * sb, -sa * cb, sb, ca * cb};
        std::copy(rows, rows + 9, boxRotation);
    }
    if (type_ == Directional || type_ == Spot || type_ == DirectionalBox) normalise(direction);
    if (layer_) layerCamera = layer_->renderCamera();
    return true;
}

bool Light::influences(const float p[3], float r, float k) {
    LayerCameraView view;
    float c[3] = {0.0f, 0.0f, 0.0f};
    if (layer_ && layer_->cameraView(view)) std::copy(view.position, view.position + 3, c);
    const float toObject[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
    if (type_ == Point || type_ == Spot) {
        float reach = invertedRange ? fadeEnd_ - r : fadeEnd_ + r;
        const float d[3] = {position[0] - p[0], position[1] - p[1], position[2] - p[2]};
        float squared = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        if (squared >= reach * reach) return false;
        float distance = std::sqrt(squared);
        float dot = d[0] * toObject[0] + d[1] * toObject[1] + d[2] * toObject[2];
        float divisor = k * distance;
        // A light at the object's centre has no direction to it: key 0.
        influenceKey_ = divisor != 0.0f ? dot / divisor : 0.0f;
        influenceDistance_ = distance;
        return true;
    }
    if (type_ == DirectionalBox) {
        const float q[3] = {p[0] - position[0], p[1] - position[1], p[2] - position[2]};
        const float* row0 = boxRotation;
        const float* row1 = boxRotation + 3;
        const float* row2 = boxRotation + 6;
        auto dot = [&](const float* row) { return q[0] * row[0] + q[1] * row[1] + q[2] * row[2]; };
        float a = std::clamp(dot(row0), 0.0f, std::max(0.0f, width));
        float b = dot(row1);
        float e = std::clamp(dot(row2), 0.0f, std::max(0.0f, fadeEnd_));
        float squared = 0.0f;
        for (int i = 0; i < 3; ++i) {
            float nearest = position[i] + a * row0[i] + b * row1[i] + e * row2[i];
            squared += (nearest - p[i]) * (nearest - p[i]);
        }
        if (squared > r * r) return false;
    } else if (type_ != Directional) {
        return false;
    }
    float dot = direction[0] * toObject[0] + direction[1] * toObject[1] + direction[2] * toObject[2];
    influenceKey_ = k != 0.0f ? -dot / k : 0.0f;
    influenceDistance_ = 0.0f;
    return true;
}

bool Light::inRange(const float point[3], float radius, float cameraDistance, float& priorityOut,
                    float& distance) {
    if (!influences(point, radius, cameraDistance)) return false;
    priorityOut = influenceKey_;
    distance = influenceDistance_;
    return true;
}

Light* Light::findMainLight() {
    Light* chosen = nullptr;
    for (Light* light = lists().casters; light; light = light->casterNext_) {
        if (!light->active_ || light->brightness < kMinBrightness || !light->layer_) continue;
        if (!chosen) {
            chosen = light;
            continue;
        }
        bool chosenIn3D = (chosen->layer_->flags & kFlagIn3DLayer) != 0;
        bool candidateIn3D = (light->layer_->flags & kFlagIn3DLayer) != 0;
        if (!chosenIn3D && candidateIn3D) chosen = light;
        else if (chosen->type_ != Directional && light->type_ == Directional) chosen = light;
    }
    return chosen;
}

// --- Attributes -------------------------------------------------------------

void Light::applyAttributes(const Data& node) {
    EventDispatcher::applyAttributes(node);
    readFloat(node, "x", position[0]);
    readFloat(node, "y", position[1]);
    readFloat(node, "z", position[2]);
    readFloat(node, "rotationX", rotationX);
    readFloat(node, "rotationY", rotationY);
    if (const std::string* text = node.findText("lightType")) {
        int32_t t = Directional;
        if (*text == "p") t = Point;
        else if (*text == "s") t = Spot;
        else if (*text == "df") t = DirectionalBox;
        setType(t);
    }
    float start = -1.0f, end = -1.0f;
    readFloat(node, "fadeStart", start);
    readFloat(node, "fadeEnd", end);
    if (start >= 0.0f && end >= 0.0f) setFadeRange(start, end);
    readFloat(node, "width", width);
    readFloat(node, "dirX", direction[0]);
    readFloat(node, "dirY", direction[1]);
    readFloat(node, "dirZ", direction[2]);
    const char* colourKeys[3] = {"colorR", "colorG", "colorB"};
    for (int i = 0; i < 3; ++i)
        if (const Data* child = numeric(node, colourKeys[i])) color[i] = uint8_t(child->intValue());
    if (const Data* child = numeric(node, "priority")) priority = child->intValue();
    readFloat(node, "brightness", brightness);
    readFloat(node, "ambientStrength", ambientStrength);
    readFloat(node, "diffuseStrength", diffuseStrength);
    readFloat(node, "specularStrength", specularStrength);
    if (const std::string* text = node.findText("categories")) {
        uint32_t bits = 0;
        std::string_view rest(*text);
        while (true) {
            size_t comma = rest.find(',');
            Data piece;
            piece.setText(rest.substr(0, comma));
            int value = piece.intValue();
            if (value >= 0 && value <= 31) bits |= 1u << value;
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        categories_ |= bits;
        if (categories_ == 0) categories_ = 1;
    }
    applyFlickerFromAttributes(node);
    float delay = 0.0f, fadeInTime = 0.0f, fadeOutTime = 0.0f, total = 0.0f;
    readFloat(node, "time_delay", delay);
    readFloat(node, "time_fadeIn", fadeInTime);
    readFloat(node, "time_fadeOut", fadeOutTime);
    readFloat(node, "time_total", total);
    if (fadeInTime > 0.0f) fadeIn(fadeInTime, delay);
    if (total > 0.0f) fadeOut(true, fadeOutTime, total - fadeOutTime + delay);
}

void Light::applyFlickerFromAttributes(const Data& node) {
    const Data* fadeNode = numeric(node, "flicker_fade");
    if (!fadeNode) return;
    float f = fadeNode->floatValue();
    if (f == 1.0f) return;
    float baseStart = fadeStart_, baseEnd = fadeEnd_;
    if (flickerMode_ == 1 && dimmed_) {
        baseStart = currentFlickerRange_[0];
        baseEnd = currentFlickerRange_[1];
    }
    setFlickerRange(baseStart * f, baseEnd * f);
    float speed = 0.0f;
    readFloat(node, "flicker_speed", speed);
    float scale = speed > 0.0f ? 1.0f / speed : 1.0f;
    float burst[2] = {1.0f * scale, 2.0f * scale};
    float calm[2] = {0.1f * scale, 0.2f * scale};
    float togglesMin = 3.0f, togglesMax = 6.0f;
    if (const Data* count = numeric(node, "flicker_num")) {
        float n = count->floatValue();
        togglesMin = 3.0f * n;
        togglesMax = 6.0f * n;
    }
    setFlicker(burst[0], burst[1], togglesMin, togglesMax, calm[0], calm[1]);
}

}  // namespace keld
