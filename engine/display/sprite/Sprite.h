#pragma once
// The textured quad of the display list: the base of every 2D image, of
// fills and of the UI widgets. One primary render record draws a rectangle
// of the object's width and height (x right, y up, the image's top row at
// y = height), with the texture, a texture region or the current frame of a
// frame grid. On top of the quad: a nine-slice grid (4 x 4 vertices whose
// border cells keep their texel size while the middle stretches), tiling,
// per-vertex colours, a flippable normal, blend modes, lighting control,
// frame stepping, ray hit tests, view culling, a screen rectangle for
// scissoring, and dragging with inertia (SpriteDrag.cpp).
//
// Every sprite draws from one shared index buffer of three ranges (the quad,
// the nine-slice border cells, all nine cells) and from shared constant
// normal, tangent and binormal arrays for 4 and 16 vertices.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/Rectangle.h"
#include "engine/display/DisplayObject.h"

namespace keld {

class KdIndexBuffer;
struct SpriteQuad;
class VertexAttributeArray;

// How far a dragged sprite may go: the rectangle around (x, y) that its
// anchor lays out. Off for a drag when neither size is above 0, off for a
// glide when both are 0.
using DragBounds = Rectangle;

class Sprite : public DisplayObject {
public:
    // Events dispatched on the sprite (plain events, no data).
    static constexpr int DRAG_STARTED = 0;
    static constexpr int DRAG_ENDED = 1;

    // Entries of the shared index buffer and the byte offsets of its ranges.
    static constexpr int kSharedIndexCount = 112;
    static constexpr uint32_t kQuadRangeOffset = 0;
    static constexpr uint32_t kBorderRangeOffset = 16;
    static constexpr uint32_t kFullRangeOffset = 112;
    static constexpr uint32_t kQuadTriangles = 2;
    static constexpr uint32_t kBorderTriangles = 16;
    static constexpr uint32_t kFullTriangles = 18;

    Sprite();
    Sprite(const std::string& textureName, float requestedWidth, float requestedHeight);
    ~Sprite() override;

    bool isSprite() const override { return true; }
    // The object text, ":" and the texture name.
    std::string toString() const override;
    // The transform keys, then "sprite", "alpha", "colorR/G/B", "width",
    // "height" and "ignoreLighting".
    void applyAttributes(const Data& node) override;

    // --- Shared GPU side -------------------------------------------------
    // The shared index buffer, made on the first request while a renderer
    // exists; null from a release of the GPU resources until their restore.
    static KdIndexBuffer* sharedIndexBuffer();
    // The GPU resources are restored / the buffer is handed back (the
    // listeners call these; public for them).
    static void createSharedIndexBuffer();
    static void releaseSharedIndexBuffer();
    // The 112 entries the shared buffer holds.
    static const uint16_t* sharedIndices();
    // The shared constant arrays (0: 4 vertices, 1: 16 vertices).
    static VertexAttributeArray* sharedNormals(int set);
    static VertexAttributeArray* sharedTangents(int set);
    static VertexAttributeArray* sharedBinormals(int set);

    // --- Size ----------------------------------------------------------------
    // Sets width and height and queues the object for the dimensions pass.
    void setDimensions(float newWidth, float newHeight);

    // --- Texture, region and frames --------------------------------------------
    void setTexture(const std::string& name, float requestedW = 0.0f, float requestedH = 0.0f) override;
    void setTextureRegion(float x, float y, float regionWidth, float regionHeight) override;
    void setFrameLayout(int32_t frameCount, int32_t rows, int32_t columns) override;
    void updateTextureDimensions() override;
    void onTextureReleased() override;
    // The grid and the size; the frame count stays.
    virtual void setFrameLayoutAndSize(int32_t frameCount, int32_t rows, int32_t columns, float newWidth,
                                       float newHeight);
    // Steps the frame, wrapping (or held at the ends with stopAtEnd).
    virtual void nextFrame();
    virtual void prevFrame();
    // Another texture, scaled to fit the current size; the pivot follows.
    virtual void replaceTexture(const std::string& name);

    // --- Tiling --------------------------------------------------------------------
    // Repeat addressing over the quad: the counts, or with both 0 the
    // texture's own pixel size. Applied by updateGeometry.
    virtual void setTiling(int32_t countX, int32_t countY);
    virtual void clearTiling();

    // --- Nine-slice ----------------------------------------------------------------
    // Border-only grid with the insets as given (no texture needed).
    virtual void setNineSliceBorder(float inset);
    virtual void setNineSliceBorder(float vertical, float horizontal);
    virtual void setNineSliceBorder(float top, float right, float bottom, float left);
    virtual void clearNineSliceBorder();
    // The full grid; ignored until the texture is loaded. Insets are at
    // least 1 and held inside the size.
    virtual void setNineSlice(float inset);
    virtual void setNineSlice(float vertical, float horizontal);
    virtual void setNineSlice(float top, float right, float bottom, float left);
    virtual void clearNineSlice();
    // Rebuilds what changed of the grid; `switching` when the grid was off.
    void rebuildNineSlice(bool switching);

    // --- Colours, normals, blending and lighting --------------------------------------
    virtual void setUntextured(bool on);
    virtual void enableVertexColors();
    virtual void disableVertexColors();
    // Vertices 0-3 only; others do nothing.
    virtual void setVertexColor(int32_t index, int32_t rgb, float vertexAlpha);
    virtual void setLit(bool on);
    // 1 and 2 are the two special blend modes, anything else the default.
    virtual void setBlendMode(int32_t mode);
    // Turns the normal between +z and -z (own normals made first).
    virtual void flipNormals();
    void createOwnNormals();
    void updateLighting() override;
    void setIgnoreLighting(bool on) override;

    // --- Dragging (SpriteDrag.cpp) -----------------------------------------------------
    // Turning on listens to the scene update for the glide; off stops it
    // and ends a drag without an event.
    virtual void setDraggable(bool on, const DragBounds& bounds, bool withInertia);
    void setDraggableOnly(bool on);
    DragBounds& getDragBounds() { return dragBounds; }
    int32_t getDragPointerIndex() const { return dragPointerIndex; }
    // A drag begun or ended by the owner: no events.
    void startDrag(int32_t pointerIndex, float pointerX, float pointerY);
    void cancelDrag();
    // Moves to the drag start plus the pointer's travel, within the bounds.
    void dragTo(float pointerX, float pointerY);
    // True when the pointer event was used for dragging.
    bool handleDragInput(InputEvent& event);
    // Once per frame while draggable.
    void updateDragGlide();
    // The drag handling first; the result is the base dispatch's.
    bool dispatchInput(InputEvent& event) override;

    // --- Hooks ----------------------------------------------------------------------
    void updateCumulative() override;
    void updateCumulativeRoot() override;
    void onDimensionsChanged() override;
    // The records select their queues from the new layer's slot.
    bool isCulled() override;
    // isCulled's test of the quad's corners against the layer camera's volume.
    bool cullTest() const;
    // For the layer's store: a kept visit's steps (LayerFrameStore::Keep).
    static bool keepVisit(DisplayObject* object, bool drawn);
    bool prepareRenderRecord(RenderRecord* record) override;
    void submitRenderRecord(RenderRecord* record) override;
    void updateGeometry() override;
    void setupRenderRecordIndices() override;
    bool hitTestPoint(const InputEvent* event, bool recursive, float px, float py) override;
    float rayHitDistance(ScreenRay& ray, const InputEvent* event, bool recursive, bool firstHit, float px,
                         float py) override;
    float intersectRay(const Vector3& start, const Vector3& direction, Vector3* hitOut, bool recursive) override;
    // x, y, width, height in pixels (width 0xFFFF: nothing visible); false
    // unless the quad is an axis-aligned rectangle on screen.
    bool getBoundsRect(float rect[4]) override;
    bool supportsMaterialMaps() const override { return true; }

    // The primary record's quad as the batch would write it, when the sprite
    // is a plain quad the packed batch writer covers: false otherwise (the
    // record is then written by its owner as before).
    bool packedQuad(const RenderRecord& record, SpriteQuad& quad) const;
    // Sets the draw flag exactly when there is a size and a ready texture
    // (or no texture is wanted).
    void refreshDrawFlag();
    bool isNineSlice() const { return nineSlice; }
    bool isTiled() const { return tiled; }
    bool isUntextured() const { return untextured; }

    // --- Fields ----------------------------------------------------------------------
    // What the per-frame geometry step reads comes first.
    VertexAttributeArray* positions = nullptr;
    bool untextured = false;
    bool nineSlice = false;
    bool tiled = false;
    // The frame whose UVs are written; -1 none yet.
    int32_t shownFrame = -1;
    // Frames of the grid the frame steps run through.
    int32_t animationFrameCount = 1;
    float dragFriction = 0.2f;
    VertexAttributeArray* texCoords = nullptr;
    VertexAttributeArray* vertexColors = nullptr;
    VertexAttributeArray* ownNormals = nullptr;
    bool draggable = false;
    bool dragging = false;
    int32_t dragPointerIndex = -1;
    float dragStartPosition[2] = {0.0f, 0.0f};
    float dragStartPointer[2] = {0.0f, 0.0f};
    bool inertia = false;
    float velocity[2] = {0.0f, 0.0f};
    float lastPosition[2] = {0.0f, 0.0f};
    DragBounds dragBounds;
    bool lit = false;
    int32_t tileCountX = 0, tileCountY = 0;
    bool nineSliceBorderOnly = false;
    bool positionsDirty = true;
    bool uvsDirty = true;
    float builtWidth = -1.0f, builtHeight = -1.0f;
    float insetTop = 0.0f, insetRight = 0.0f, insetBottom = 0.0f, insetLeft = 0.0f;
    // The own scale is not uniform: normals need the full normal matrix.
    uint8_t nonUniformScale = 0;

protected:
    // Writes the quad UVs at corner (u, v) when they differ.
    void writeQuadUVs(float u, float v, float extentU, float extentV);
    // The lighting switch of the primary record by the rule.
    void applyLightingRule();

private:
    void commonSetUp();
    void refreshScaleShape();
    // The draw range of the current mode, on the shared buffer that exists.
    void applyDrawRange();
    void swapSharedArrays(int fromSet, int toSet);
    void setNineSliceInsets(float top, float right, float bottom, float left, bool borderOnly);
    // Allowed position range of the drag bounds on each axis.
    void dragRange(float& minX, float& maxX, float& minY, float& maxY) const;
};

}  // namespace keld
