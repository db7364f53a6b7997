#pragma once
// A scene light held by a layer: directional, point, spot, or a directional
// light inside a box that fades along the box's third axis. It carries colour
// and strengths, a fade range, the light categories it lights, optional
// flicker, timed fades, and can follow a display object or one of its attach
// points. Shadow-casting lights own four cascade records.
//
// Every light sits in the process-wide light table (32000 slots, slot 0 never
// used), by which the renderer finds it from its id. The light's position and
// direction are the RenderLight fields themselves, so the renderer always
// reads current values.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Reference.h"
#include "engine/display/LightSelection.h"
#include "engine/graphics/providers/RenderLight.h"

namespace keld {

class Data;
class DisplayObject;
class Layer;

// One shadow cascade: the light-space bounds of the slice it covers and its
// matrices (column-major).
struct ShadowCascade {
    float width = 0.0f, height = 0.0f, depth = 0.0f;
    float halfWidth = 0.0f, halfHeight = 0.0f;
    float minX = 0.0f, minY = 0.0f, minZ = 0.0f;
    float maxX = 0.0f, maxY = 0.0f, maxZ = 0.0f;
    float centreX = 0.0f, centreY = 0.0f;
    float farZ = 0.0f;
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float viewProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float textureScale[3] = {0.0f, 0.0f, 0.0f};
    float textureOffset[3] = {0.0f, 0.0f, 0.0f};
    bool trapezoidUsed = false;
    float volumeDepth = 0.0f;
};

class Light : public EventDispatcher, public RenderLight, public SelectableLight {
public:
    enum Type : int32_t { Directional = 0, Point = 1, Spot = 2, DirectionalBox = 3 };

    static constexpr int kTableSize = 32000;
    static constexpr uint64_t kBaseShaderKey = 0x7000000000020000ull;
    static constexpr uint64_t kPointKey = 0x8;
    static constexpr uint64_t kSpotKey = 0x400008;
    static constexpr uint64_t kShadowMapKey = 0x2;
    static constexpr uint64_t kShadowVolumeKey = 0x4;

    explicit Light(int32_t type = Directional);
    ~Light() override;

    // A light in a layer leaves it first.
    void destroy(bool deferred = false) override;
    // The object text, ":" and the type number.
    std::string toString() const override;
    // Reads the light's keys from a definition node.
    void applyAttributes(const Data& node) override;

    // --- Fields -------------------------------------------------------------
    int32_t type() const { return type_; }
    void setType(int32_t type);
    int32_t tableIndex() const { return tableIndex_; }
    uint64_t shaderKey() const { return shaderKey_; }
    uint64_t secondKey = 0;

    void setPosition(float x, float y, float z);
    void setColor(uint8_t r, uint8_t g, uint8_t b);
    void setColorHex(uint32_t rgb);
    // end = start + 1 when start >= end.
    void setFadeRange(float start, float end);
    // Scales the fade and flicker ranges, keeping each end above its start.
    void scaleRange(float factor);
    // Both the current and the flicker range; end = start + 0.1 when start >= end.
    void setFlickerRange(float start, float end);
    // Toggle counts both <= 0 switch flicker off.
    void setFlicker(float burstMin, float burstMax, float togglesMin, float togglesMax, float calmMin, float calmMax);

    void turnOn() { active_ = true; }
    void turnOff() { active_ = false; }
    bool isActive() const { return active_; }
    void setLayer(Layer* layer);
    Layer* layer() const { return layer_; }
    // Leaves the layer it is in, if any.
    void removeFromLayer();

    // Allocates (or frees) the four cascade records and joins (or leaves) the
    // shadow-caster list.
    void setCastsShadows(bool on);
    // The cascade records while casting shadows, else null.
    ShadowCascade* cascades() { return cascades_.get(); }

    // --- Timed changes --------------------------------------------------------
    virtual void fadeIn(float duration, float delay);
    virtual void fadeOut(bool destroyWhenDone, float duration, float delay);
    virtual void destroyAfter(float seconds);
    virtual void destroyAfterFade();
    virtual void destroyDeferred();

    // --- Following ------------------------------------------------------------
    virtual void follow(DisplayObject* target, bool destroyWithTarget, bool activeFromTarget, float offsetX,
                        float offsetY, float offsetZ);
    virtual void followAttachPoint(DisplayObject* target, std::string_view attachPoint, bool destroyWithTarget,
                                   bool activeFromTarget, float offsetX, float offsetY, float offsetZ);
    virtual void updateFollow();
    bool isFollowing() const { return inFollowerList_; }

    // --- Shadows ----------------------------------------------------------------
    // Fitting comes with the cascade fitting itself; nothing to do yet.
    virtual void updateShadowMatrices(RenderCamera* camera, bool cascaded);
    // Whether the world point lies inside the cascade's light-space extent in
    // x and y around the cascade's centre, grown by the margin (a negative
    // margin shrinks it). False without cascades or for an index outside 0-3.
    virtual bool isInCascade(int cascade, float x, float y, float z, float margin) const;
    // (start, end) of a cascade; zeros outside 0-3.
    std::pair<float, float> getCascadeRange(int cascade) const;
    std::array<float, 4> getCascadeEnds() const;
    void setCascadeRange(int cascade, float start, float end);

    // --- Per frame ----------------------------------------------------------------
    // Readies the working values; false when the light takes no part.
    bool prepare();
    // Whether the light reaches a sphere at p with radius r; leaves the
    // influence key (sorting) and distance. k scales the key.
    bool influences(const float p[3], float r, float k);
    float influenceKey() const { return influenceKey_; }
    float influenceDistance() const { return influenceDistance_; }

    // The active, bright, layered shadow caster preferred for shadows:
    // 3D layers before others, then directional lights before others.
    static Light* findMainLight();
    // The light in a table slot, or null.
    static Light* lightAt(int index);
    static int lightCount();
    static Light* firstLight();
    Light* nextLight() const { return allNext_; }
    // The shadow casters, by ascending table index.
    static Light* firstShadowCaster();
    Light* nextShadowCaster() const { return casterNext_; }

    // SelectableLight
    RenderLight* renderLight() override { return this; }
    int32_t categories() const override { return int32_t(categories_); }
    bool inRange(const float point[3], float radius, float cameraDistance, float& priority, float& distance) override;

    // --- Fields set from outside --------------------------------------------------
    float rotationX = 0.0f, rotationY = 0.0f;
    int32_t priority = 0;
    uint32_t categoryBits() const { return categories_; }
    void setCategoryBits(uint32_t bits) { categories_ = bits; }
    float brightness = 1.0f;
    float ambientStrength = 0.2f;
    float diffuseStrength = 1.0f;
    float specularStrength = 1.0f;
    float fadeStart() const { return fadeStart_; }
    float fadeEnd() const { return fadeEnd_; }
    int32_t secondColor[3] = {0, 0, 0};
    float width = 0.0f;
    float spotInnerAngle = 20.0f, spotOuterAngle = 21.0f;
    bool invertedRange = false;
    bool fixedRangeScale = false;
    uint8_t color[3] = {255, 255, 255};
    int32_t cascadeCount = 1;
    std::string deferredShaderName;

    // Written by prepare (with RenderLight's colour, terms and fade range).
    float workingSecondColor[3] = {0.0f, 0.0f, 0.0f};
    float boxRotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // rows
    float lightView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Flicker state.
    int32_t flickerMode() const { return flickerMode_; }
    bool flickerDimmed() const { return dimmed_; }
    const float* currentFlickerRange() const { return currentFlickerRange_; }
    const float* flickerRange() const { return flickerRange_; }
    float burstTime[2] = {0.0f, 0.0f};
    int32_t toggleCount[2] = {0, 0};
    float calmTime[2] = {0.0f, 0.0f};

    // The layer keeps these links for its light list.
    Light* layerPrevious = nullptr;
    Light* layerNext = nullptr;

    // RenderLight: no records until the light uniforms are written.
    void countRecords(LightRecordCount& count) const override {}
    void writeRecords(uint8_t*& first, uint8_t*& second) override {}

    // How a light leaves its layer; the layer installs it. Without one the
    // light only forgets the layer.
    using LayerRemoval = void (*)(Light& light);
    static void setLayerRemoval(LayerRemoval removal);
    // Moves every following light to its target (once per frame, after the update).
    static void onPostUpdateHook();

private:
    void updateShaderKey();
    void onGraphicsSettingsChanged();
    void applyFlickerFromAttributes(const Data& node);
    void joinFollowers();
    void leaveFollowers();
    void stepFlicker();

    friend struct LightLists;

    int32_t type_;
    int32_t tableIndex_ = 0;
    uint64_t shaderKey_ = kBaseShaderKey;
    uint32_t categories_ = 1;
    float fadeStart_ = 100.0f, fadeEnd_ = 200.0f;
    Layer* layer_ = nullptr;
    bool active_ = false;

    float influenceKey_ = 0.0f, influenceDistance_ = 0.0f;

    int32_t flickerMode_ = 0;
    bool burst_ = false;
    bool dimmed_ = false;
    float phaseTimer_ = 0.0f, toggleTimer_ = 0.0f;
    float currentFlickerRange_[2] = {0.0f, 100.0f};
    float flickerRange_[2] = {0.0f, 100.0f};

    float followOffset_[3] = {0.0f, 0.0f, 0.0f};
    std::string followAttachPoint_;
    Reference followTarget_;
    bool destroyWithTarget_ = true;
    bool activeFromTarget_ = true;
    bool inFollowerList_ = false;

    std::unique_ptr<ShadowCascade[]> cascades_;
    float cascadeRanges_[4][2] = {};
    bool volumeDirty_ = true;

    Light* allPrevious_ = nullptr;
    Light* allNext_ = nullptr;
    Light* followerPrevious_ = nullptr;
    Light* followerNext_ = nullptr;
    Light* casterPrevious_ = nullptr;
    Light* casterNext_ = nullptr;
};

}  // namespace keld
