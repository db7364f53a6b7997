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

class Camera;
class Data;
class DisplayObject;
class KdBuffer;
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
    bool isActive() const override { return active_; }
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

    // --- Shadows (LightCascades.cpp) ---------------------------------------------
    // Fits one cascade (or four) of a directional light to the camera's view:
    // the light view when the direction changed, then each cascade's bounds,
    // view, projection and view-projection (depth 0..1), and its place in the
    // shadow atlas. A zero direction, or a camera that is not a scene camera,
    // keeps the last matrices.
    virtual void updateShadowMatrices(RenderCamera* camera, bool cascaded);
    // Rebuilds the light view (rows a, b, d) when the direction changed.
    void updateLightView();
    // Fits cascade i to the slice [N + (F - N) lo, N + (F - N) hi] of the
    // camera's view; a failed or non-finite trapezoid falls back to the
    // affine fit, and a non-finite result keeps the cascade as it was.
    void fitCascade(int index, const Camera& camera, bool useTrapezoid, float nearDistance, float farDistance,
                    float startFraction, float endFraction, float focusFactor);
    // The trapezoid around the slice in light space (x, y), with the slice's
    // light-space depth range (max z with room for casters); false when
    // degenerate.
    bool fitTrapezoid(const Camera& camera, float start, float end, float focusDistance, float points[4][2],
                      float& minZ, float& maxZ) const;
    // The affine projection of the slice (column-major).
    void fitSlice(const Camera& camera, float start, float end, float out[16]) const;
    // The projective matrix that maps the trapezoid to the unit square.
    static void trapezoidToSquare(const float points[4][2], float out[16]);
    const float* cachedDirection() const { return cachedDirection_; }
    // Whether the world point lies inside the cascade's light-space extent in
    // x and y around the cascade's centre, grown by the margin (a negative
    // margin shrinks it). False without cascades or for an index outside 0-3.
    virtual bool isInCascade(int cascade, float x, float y, float z, float margin) const;
    // (start, end) of a cascade; zeros outside 0-3.
    std::pair<float, float> getCascadeRange(int cascade) const;
    std::array<float, 4> getCascadeEnds() const;
    // The cascade (1-4) of the first directional shadow-casting light that a
    // world sphere is drawn into, 0 with no such light or none fitting.
    static int lightingCascadeOf(const Camera* camera, const float centre[3], float radius);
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

    // --- Uniforms (LightUniforms.cpp) ------------------------------------------------
    static constexpr uint32_t kRecordBytes = 272;
    static constexpr uint32_t kVolumeMatrixBytes = 112;
    static constexpr float kDefaultDepthEpsilon = 3e-06f;
    // How far apart records and volume matrices lie in the light block: the
    // Light and Transform block sizes rounded up to the driver's uniform
    // offset alignment, so every record and matrix can be bound where it
    // starts (at least the sizes above).
    static uint32_t recordStride();
    static uint32_t volumeStride();

    // Fill `uniforms` in world space, in the view space of the layer's
    // camera, or in an object's space (column-major world-to-object matrix,
    // the object's uniform scale).
    void computeUniforms() { computeUniforms(uniforms); }
    void computeViewUniforms();
    void computeObjectUniforms(const float toObject[16], float scale) {
        computeObjectUniforms(toObject, scale, uniforms);
    }
    void computeUniforms(LightUniformValues& out) const override;
    void computeObjectUniforms(const float toObject[16], float scale, LightUniformValues& out) const override;
    // Bytes 192-263 of a record from `uniforms`.
    void fillUniformRecord(uint8_t* record) const;
    // Writes 1 or 4 records (recordStride apart, the padding zero) and the
    // volume matrix (volumeStride bytes); the handles are the records' and
    // the matrix's offsets in the renderer's light block. Returns the record
    // bytes written in the low half and the volume stride in the high half;
    // 0 when culled.
    uint64_t writeUniforms(uint8_t* record, uint8_t* volumeOut, uint32_t handleA, uint32_t handleB);
    // Scales point lights' fade ranges (those without a fixed range scale);
    // 1 by default.
    static void setPointLightRangeScale(float scale);
    static float pointLightRangeScale();
    // A spot's half angles (degrees) from its inner and outer angles.
    static void spotHalfAngles(float inner, float outer, float& innerHalf, float& outerHalf);
    // The fade range the uniforms use: the flicker's while dimmed, scaled for
    // point lights.
    void fadePair(float& start, float& end) const;
    // A shadow-casting directional light in cascaded shadow-map mode.
    bool isCascadedMapCaster() const;
    // The light cannot contribute this frame.
    bool isCulled() const;
    // 0 when culled, 4 for a cascaded shadow-map caster, else 1.
    int getInstanceCount() const;
    // The world matrix of the light's volume (point: sphere, spot: cone).
    void updateVolumeMatrix();
    uint32_t recordHandle() const { return handleA_; }
    uint32_t volumeHandle() const { return handleB_; }

    LightUniformValues uniforms;
    // The volume's world matrix (column-major) and a 3 x 4 block of rows
    // (1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0): 112 bytes handed together.
    float volumeMatrix[28] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

    // RenderLight: the records go to the first region, the volume matrix to
    // the second.
    void countRecords(LightRecordCount& count) const override;
    void writeRecords(uint8_t*& first, uint8_t*& second) override;

    // --- Deferred volumes (LightVolumes.cpp) ------------------------------------------
    // The stencil pass of instance i; true when it drew into the stencil.
    bool drawVolume(int instance, bool lastPass);
    void drawDeferred(const DeferredLightInputs& inputs) override;
    void updateLightGeometry() override { updateCascadeVolumes(); }
    // Once per frame: the cascades' end quads and boxes into the next buffer
    // of a ring of three (under the graphics lock); released when the light
    // no longer needs them.
    void updateCascadeVolumes();
    bool volumeDirty() const { return volumeDirty_; }
    void markVolumeDirty() { volumeDirty_ = true; }
    // Hands the cascade volume buffers to the deferred release.
    void releaseCascadeVolumes();
    // The draw's state words: the first carries the low-flag and clip-space
    // volume bits, the second the base state.
    struct DrawState {
        uint64_t first = 0;
        uint64_t second = 0;
    };
    DrawState drawState;
    KdBuffer* cascadeVolumeBuffer() const { return volumeRing_ ? volumeRing_->buffers[volumeRing_->index] : nullptr; }
    static constexpr uint32_t kCascadeVolumeBytes = 624;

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

    bool fitFinite(int index, const ShadowCascade& fitted) const;

    std::unique_ptr<ShadowCascade[]> cascades_;
    float cascadeRanges_[4][2] = {};
    float cachedDirection_[3] = {-999.0f, -999.0f, -999.0f};
    bool volumeDirty_ = true;
    uint32_t handleA_ = 0, handleB_ = 0;
    struct VolumeRing {
        KdBuffer* buffers[3] = {};
        int index = 0;
        uint32_t size = 0;
    };
    std::unique_ptr<VolumeRing> volumeRing_;

    Light* allPrevious_ = nullptr;
    Light* allNext_ = nullptr;
    Light* followerPrevious_ = nullptr;
    Light* followerNext_ = nullptr;
    Light* casterPrevious_ = nullptr;
    Light* casterNext_ = nullptr;
};

}  // namespace keld
