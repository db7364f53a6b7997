#pragma once
// A cube-map sky behind a 3D layer. Every sky box draws one shared quad in
// clip space just in front of the far plane; before each draw it writes the
// four world-space view rays through the corners of the camera's view volume
// into its own array, so the shader samples the cube along the view
// direction whatever the camera does. It also keeps a sun direction on its
// cube and registers with its layer, whose camera follows the sky's fog
// setting.
//
// The quad's positions are one array for the whole process, made on first
// use and never freed (sky boxes hold it); its index buffer lives with the
// renderer's resources and is made again after they are restored.
//
// Game-and-render thread only.

#include <cstdint>
#include <string>

#include "engine/display/DisplayObject.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"

namespace keld {

class KdIndexBuffer;
struct DrawRange;

class SkyBox : public DisplayObject {
public:
    // The semantic of the view-ray array.
    static constexpr uint8_t kViewRaySemantic = 12;
    // Below this height the cube is sampled without a height offset.
    static constexpr float kHeightOffsetMinimum = 0.001f;

    explicit SkyBox(const std::string& textureName);
    ~SkyBox() override;
    SkyBox(const SkyBox&) = delete;
    SkyBox& operator=(const SkyBox&) = delete;

    // --- Shared quad ------------------------------------------------------------
    // Four corners (-1, -1), (-1, 1), (1, 1), (1, -1) at depth 0.99999.
    static VertexAttributeArray* sharedQuadPositions();
    // The strip 0, 3, 1, 2; made on request while a renderer exists, none
    // while the renderer's resources are released.
    static KdIndexBuffer* sharedQuadIndexBuffer();
    static DrawRange& sharedQuadDrawRange();
    // What the renderer's start, restore and release events do (idempotent).
    static void createSharedQuad();
    static void releaseSharedQuad();

    // --- Sun ----------------------------------------------------------------------
    // A direction through a point (u, v in 0-1) of a cube face (0-5); any
    // other face keeps the current direction.
    virtual void setSunPosition(int32_t face, float u, float v);
    // The direction turned by the sky's rotation, with its y position added
    // to the height.
    virtual Vector3 getSunDirection();

    // --- Fog and drawing ---------------------------------------------------------------
    // The base operation, then the layer's record of fog-ignoring skies.
    void setIgnoreFogRecursive(bool on, bool recursive);
    // Drawn while the texture has loaded, unless fog hides it: in a 3D layer,
    // not ignoring fog, while the renderer's fog is on.
    void applyDrawableRule();

    // --- Display object overrides ------------------------------------------------------
    void setTexture(const std::string& name, float requestedW = 0.0f, float requestedH = 0.0f) override;
    void updateTextureDimensions() override;
    void onTextureReleased() override;
    void onLayerChanged() override;
    void updateLighting() override;
    bool renderVisit() override;
    bool isCulled() override { return false; }
    void drawDirect(const ShaderStateKey&) override {}
    bool prepareRenderRecord(RenderRecord* record) override;
    void submitRenderRecord(RenderRecord* record) override;

    // --- Fields --------------------------------------------------------------------------
    // One view ray per quad corner.
    VertexAttributeArray viewRays;
    Vector3 sunDirection{0.0f, 1.0f, 0.0f};
    Layer* registeredLayer = nullptr;
    // The height offset the cube is sampled with (|y|, 0.001) while on.
    float cubeMapOffset[2] = {0.0f, 0.0f};
};

}  // namespace keld
