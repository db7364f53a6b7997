#pragma once
// The node of every display tree, 3D world and 2D UI alike. Children sit in
// copy-on-write generations; the whole tree is threaded twice, depth-first
// (the pre-order thread, every node) and through the visible nodes only (the
// visible thread, which the layers' render walk follows), so that subtrees
// are walked without recursion. Alpha and scale changes are queued and
// applied by the per-frame flush; each layer's render walk
// (renderVisibleRange) makes the world matrices of the objects marked moved
// and of what hangs below them as it visits them (renderVisit).
//
// Later parts of the display list (render records and materials, textures
// and frames, input and focus, alignment and transitions) add their fields
// and the bodies of their virtual operations here.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/animation/Animation.h"
#include "engine/display/ChildGenerations.h"
#include "engine/core/object/Reference.h"
#include "engine/display/DisplayInput.h"
#include "engine/display/DisplayTexture.h"
#include "engine/display/Object3D.h"
#include "engine/display/Transitions.h"
#include "engine/graphics/material/RenderRecordOwner.h"
#include "engine/resources/texture/TextureUser.h"

namespace keld {

class Event;
class KdShader;
class Layer;
class RenderQueue;
class SelectableLight;
class SkeletalController;
class TextureData;
struct AtlasFrame;
struct RenderRecord;
struct VertexBatch;

// What a child's world matrix reads of its parent: the flags (the world
// flag as made, the unit scale), the matrix, the inputs from x to
// axisFactorZ and the child anchor.
struct WorldParentView {
    uint32_t flags;
    const float* matrix;
    const float* inputs;
    const float* anchor;
};

class DisplayObject : public Object3D, public AnimationTarget, public RenderRecordOwner, public TextureUser {
public:
    DisplayObject();
    ~DisplayObject() override;

    bool isDisplayObject() const override { return true; }

    // --- Billboards ---------------------------------------------------------
    // 0 none, 1 upright (turns about y), any other value full facing.
    virtual void setBillboardMode(int mode);
    virtual int getBillboardMode() const { return billboardMode; }

    // --- Events and display states ------------------------------------------
    virtual void onEvent(Event* event) {}
    // Hides or shows the object (hidden reason bit 0) by bit Device::inputMode()
    // of hiddenStates.
    virtual void onDisplayStateChanged();

    // --- Skeletal animation defaults -----------------------------------------
    virtual bool hasSkeletalAnimation() const { return false; }
    virtual void updateSkinning() {}
    virtual void onFrameChanged() {}

    // --- Tree ----------------------------------------------------------------
    // Appends the child on top. Nothing for itself, a released object, a
    // current child (it is not moved) or one of its own ancestors.
    virtual DisplayObject* addChild(DisplayObject* child);
    // Inserts at a position from the bottom (0 = first); an index at or past
    // the end, or negative, appends. A current child is moved there.
    virtual DisplayObject* addChildAt(DisplayObject* child, int32_t index);
    virtual DisplayObject* addChildBefore(DisplayObject* child, DisplayObject* sibling);
    virtual DisplayObject* addChildAfter(DisplayObject* child, DisplayObject* sibling);
    virtual void removeFromParent();
    // Null, changing nothing, when the object is not a child of this one.
    virtual DisplayObject* removeChild(DisplayObject* child);
    virtual DisplayObject* removeChildAt(int32_t index);
    // removeChild, then deferred deletion (only of a child of this object).
    virtual void destroyChild(DisplayObject* child);
    virtual void removeChildByName(const std::string& name, bool all);
    virtual void removeChildById(int32_t id, bool all);
    virtual void removeAllChildren();
    virtual void destroyAllChildren();
    // Moves listed children to running indexes (see the source).
    virtual void applyChildOrder(const std::map<int32_t, std::vector<DisplayObject*>>& order);
    // From the bottom; a negative index counts from the top (-1 = topmost);
    // null past either end.
    virtual DisplayObject* getChildAt(int32_t index) const;
    virtual DisplayObject* getChildByName(const std::string& name) const;
    virtual DisplayObject* getChildById(int32_t id) const;
    virtual DisplayObject* getTopChild() const { return getLastChild(); }
    virtual DisplayObject* getLastChild() const;
    virtual DisplayObject* getBottomChild() const { return getFirstChild(); }
    virtual DisplayObject* getFirstChild() const;
    // Position from the bottom, or -1.
    virtual int32_t getChildIndex(const DisplayObject* child) const;
    virtual void setChildIndex(DisplayObject* child, int32_t index);
    virtual bool containsChild(const DisplayObject* object) const;
    virtual int32_t getNumChildren() const { return int32_t(generations_.children().size()); }
    virtual bool hasChildren() const { return !generations_.children().empty(); }
    // Counts from 0 at the top: position n - 1 - index, never below 0.
    virtual void setIndexFromTop(int32_t index);
    virtual void setIndexInParent(int32_t index);
    virtual void setParent(DisplayObject* newParent) { parent = newParent; }

    // --- Render records (defaults) -------------------------------------------
    virtual void setupRenderRecordIndices() {}
    // A record with the material defaults, owned by this object; the first
    // becomes primaryRecord.
    RenderRecord* addRenderRecord();
    // Gives back the GPU side of every record and the matrix and skinning
    // blocks; the records stay and rebuild it when next drawn.
    virtual void destroyRenderRecords();
    // sortDepth for this frame: the fixed depth, the parent's plus the step,
    // or the distance of the point (through the world matrix) to the camera.
    void setDepthSortPoint(float x, float y, float z, float w);
    // Writes the record into the queue's batch: its indices (mirrored when a
    // cull override meets a mirroring world matrix), then its vertices.
    virtual BatchWriteResult appendToBatch(KdShader* program, RenderQueue& queue, RenderRecord& record);
    // Indices of a record without an index buffer copy; the base writes none.
    virtual void writeBatchIndices(RenderRecord& record, VertexBatch& batch, bool flipped) {}
    // The destructor's steps: records deleted (their GPU side released),
    // channel textures and the renderer listener given back, masks left.
    void releaseRenderSide();
    void leaveAllMasks();
    // Visits the object in a render walk, again while it asks for a revisit;
    // the request is cleared before each further visit. True when the walk
    // enters the children.
    static bool visitWithRevisits(DisplayObject* object);

    // --- Material options (pushed to every record on change) ----------------
    void setAlphaBlending(bool on);
    virtual void setIgnoreLighting(bool on);
    void setDepthWriteDisabled(bool on);
    void setDepthEnabled(bool on, bool recursive);
    void applyCullFaceOverride();
    void setShaderName(const std::string& name);
    void selectShader(RenderRecord* record);
    void setFlatColor(uint32_t rgb, bool recursive);
    void clearFlatColor(uint32_t rgb, bool recursive);
    void setColorOverlay(int32_t mode, bool recursive);
    void clearColorOverlay(bool recursive);
    void setDrawFirst(bool recursive);
    void clearDrawFirst(bool recursive);
    void setWireframe(bool on, bool recursive, float width);
    // Counted once per object in onTopCount.
    void setOnTop(bool on);
    void toggleOnTop() { setOnTop(!onTop); }
    void setOnBottom(bool on);
    // Each node's inherited top and bottom flags (and queue bits) from its
    // parent's and its own.
    void refreshTopBottomFlags();
    void setObscuredColor(int32_t value, bool recursive);
    void clearObscured(bool recursive);
    void setCastsShadows(bool on, bool recursive);
    void setReceivesShadows(bool on, bool recursive);
    // Listens to the renderer's shadow settings while shadows are cast or
    // received.
    void updateGraphicsOptionsListener();
    void setIgnoreFogRecursive(bool on, bool recursive);
    void updateFog();
    void updateFog3D();
    void setFarDistance(float distance);
    void resetFarDistance();
    // Only where supportsMaterialMaps: percent in the primary record.
    void setMaterialScalar(float value);
    float getMaterialScalar() const;
    void setSpecular(float strength);
    virtual void applySpecular(float intensity);
    virtual void applyGloss(float multiplier, float add);
    // Every effect of the subtree joins the detail group.
    void setDetailGroupRecursive(int32_t group);
    virtual void setTimeGroup(int32_t group) {}
    void setDrawOrder(int32_t value, bool recursive);
    void setNotifiesLayerQueueRecursive(bool on);
    // Refreshes what the object derived from model graphics state.
    virtual void refreshGraphicsState() {}
    // Sprites and primitives take material maps.
    virtual bool supportsMaterialMaps() const { return false; }

    // --- Material texture channels ---------------------------------------------
    enum MaterialChannel { kChannelSpecular = 0, kChannelNormal = 1, kChannelGloss = 2, kChannelReflection = 3 };
    // Same name: whether the channel holds a texture. Empty name: releases
    // the channel, false. Otherwise false when the texture cannot be had.
    bool setChannelTexture(const std::string& name, int channel);
    void releaseChannelTexture(int channel);
    bool setSpecularMap(const std::string& name) { return setChannelTexture(name, kChannelSpecular); }
    // Nothing without a tangent array in the primary record's geometry.
    bool setNormalMap(const std::string& name);
    bool setGlossMap(const std::string& name) { return setChannelTexture(name, kChannelGloss); }
    bool setReflectionMap(const std::string& name) { return setChannelTexture(name, kChannelReflection); }
    void releaseSpecularMap() { releaseChannelTexture(kChannelSpecular); }
    void releaseNormalMap() { releaseChannelTexture(kChannelNormal); }
    void releaseGlossMap() { releaseChannelTexture(kChannelGloss); }
    void releaseReflectionMap() { releaseChannelTexture(kChannelReflection); }
    void onChannelTextureLoaded(TextureData* texture);
    void onChannelTextureUnloaded(TextureData* texture);
    const std::string& channelName(int channel) const { return channels[channel].name; }

    // --- Stencil masks -------------------------------------------------------------
    // The object of a mask id, or null.
    static DisplayObject* getMaskById(uint16_t id);
    void setMaskMode(bool on, bool stencilOnly, bool skipsSubtree, bool contentsFlag);
    // options: bit 0 stencil-only, bit 8 contents flag, bit 16 skips subtree;
    // modes: bit 0 inverted, bit 8 depth-sorted.
    void setMask(DisplayObject* mask, uint32_t options, uint32_t modes);
    // setMask along the pre-order thread of the subtree, ending after `stop`.
    void setMaskRecursive(DisplayObject* mask, uint32_t options, uint32_t modes, DisplayObject* stop);
    void removeMask();
    void removeMaskRecursive();
    bool hasMaskOwner() const { return maskOwner != nullptr; }
    void setMaskAutoRelease(bool on) { maskAutoRelease = uint8_t(on); }
    bool isMaskLocked() const { return maskLocked && !isReleased(); }
    void setMaskLocked(bool on) { maskLocked = uint8_t(on); }
    void lockMask(bool on);
    void lockMaskRecursive(bool on);

    // --- Light selection ----------------------------------------------------------
    // Up to maxLights + extraLights of the candidates (a layer's lights in
    // list order) into the record's light state: lights with a priority
    // first, nearer ones before farther; the first that meets
    // lightCategoryMask (or, allowed, is marked main) is the main light.
    void selectLights(const std::vector<SelectableLight*>& candidates, const float point[3], bool allowMarkedMain,
                      bool rangeMode, RenderRecord* record, float radius);

    // --- Scissor clipping ---------------------------------------------------------
    // A stage rectangle, kept and converted to pixels.
    void setClipRect(float x, float y, float width, float height);
    void setClipEnabled(bool on);
    void applyClipRect();

    // --- Record owner side -----------------------------------------------------------
    bool drawsThroughBatch(const RenderRecord&) const override { return isAlwaysBatched(); }
    KdUniformBuffer*& bonesBuffer() override { return skinningBuffer; }
    BatchWriteResult writeBatch(KdShader* program, RenderQueue& queue, RenderRecord& record, bool alone) override {
        return appendToBatch(program, queue, record);
    }
    void onChannelTextureLoadedEvent(Event* event);
    void onChannelTextureUnloadedEvent(Event* event);
    // Draws the primary record's positions at once, outside the render
    // queues, into the stencil bit the current framebuffer writes next, with
    // the built-in shader of the target key's family.
    virtual void drawDirect(const ShaderStateKey& target);
    // The object, then its visible descendants not culled this frame.
    void drawAsMask(const ShaderStateKey& key) override;

    // --- Input dispatch ----------------------------------------------------------
    // Dispatch answers false when the event was consumed.
    // Dispatched on an object whose focus confirm it took (a UI component,
    // a button).
    static constexpr int FOCUS_CONFIRMED = 3019;
    static constexpr int FOCUS_GAINED = 3020;
    static constexpr int FOCUS_LOST = 3021;
    // Runs dispatchInput in capture mode, where only objects on top (and
    // input handlers) take the event; true at once while none is on top.
    virtual bool dispatchInputCapture(InputEvent& event);
    // The children from the topmost down, then the input handlers (in
    // capture mode the handlers first). True without children or with input
    // off.
    virtual bool dispatchInput(InputEvent& event);
    // The handlers newest first; a blocking one ends the walk after itself.
    virtual bool dispatchToInputHandlers(InputEvent& event);
    // Every child with input on and alpha above 0, topmost first, down the
    // tree; no handlers.
    virtual bool dispatchInputToChildren(InputEvent& event);
    // Held weakly, newest first; a handler already there stays where it is.
    virtual void addInputHandler(FocusManagerBase* handler);
    virtual void removeInputHandler(FocusManagerBase* handler);
    // True while a capture dispatch runs; handlers may read it.
    static bool isInputCaptureMode() { return inputCaptureMode; }
    // True while any input dispatch runs: destroy() then defers the delete.
    static bool isDispatchingInput() { return inputDispatchDepth > 0; }

    // --- Input switches -------------------------------------------------------------
    // Switches input now; after `delay` seconds (when above 0) it flips back.
    // A new call replaces a pending flip.
    virtual void setInputEnabled(bool on, float delay = 0.0f);
    virtual void toggleInputEnabled();
    bool isInputEnabled() const { return inputEnabled != 0; }
    virtual void setInputTargetEnabled(bool on) { inputTargetEnabled = uint8_t(on); }
    // Input on (mode and enabled bytes), alpha above 0, shown. Classes may
    // be stricter without `lenient` (focus managers pass their leniency).
    virtual bool isInputTarget(bool lenient = true) const;
    // Own alpha times every ancestor's; input on only when on all the way up.
    virtual void getCumulativeAlphaAndInput(float& alphaOut, bool& enabledOut) const;
    virtual bool isInputReachable() const;

    // --- Focus ----------------------------------------------------------------------
    virtual bool isFocused() const { return focused != 0; }
    // Dispatches FOCUS_GAINED or FOCUS_LOST when the state changes; the base
    // ignores the mode.
    virtual void setFocused(bool on, int32_t mode = 0);
    // A manager focusing or unfocusing the object: focusTarget holds the
    // manager while focused, and its focus mode goes to setFocused.
    virtual void setFocusedWithTarget(bool on, FocusManagerBase* manager);
    virtual bool activateFocus() { return true; }
    virtual void focusPress() {}
    virtual void focusRelease() {}
    virtual void focusMove() {}
    // The bottom centre in the root's space.
    virtual Vector2 getFocusPoint();
    virtual void setFocusNeighbours(int32_t a, int32_t b, int32_t c, int32_t d);
    // The children's items, depth first; focusable widgets add themselves.
    virtual void collectFocusItems(FocusManagerBase* manager, int32_t a, int32_t b, int32_t depth);
    // An owned manager of the installed kind, unless there is one.
    virtual void createFocusManager();
    // The same manager again only changes the ownership.
    virtual void setFocusManager(FocusManagerBase* manager, bool owned);
    // An owned manager is destroyed (deferred); the object forgets it.
    virtual void destroyFocusManager();
    virtual FocusManagerBase* getFocusManager() const { return focusManager.get(); }
    // Item at column 0, row 0 of the manager, when there is one.
    virtual void addFocusItem(DisplayObject* object);
    // The object's input-action layers (its embedded layer manager).
    virtual void acquireInputActionLayer(int32_t layer, bool force);
    virtual void releaseInputActionLayer(int32_t layer);
    virtual void releaseAllInputActionLayers();

    // --- Coordinate conversion --------------------------------------------------------
    // Points go between this object's space and its root's (the layer's).
    // The root's own rotation is never applied on the way up.
    virtual Vector2 localToGlobal2D(bool minusPivot, bool inScreenUnits, float px, float py);
    // Up to the root, or to `stop`: the result is then in stop's space.
    virtual Vector3 localToGlobal(const DisplayObject* stop, bool minusPivot, float px, float py, float pz);
    // A direction: scales and rotations below the root only.
    virtual Vector3 localToGlobalPoint(float px, float py, float pz);
    // With inScreenUnits in screen units (UI scale, safe-area insets).
    virtual Vector3 localToScreen(float px, float py, float pz, bool inScreenUnits);
    // depth counts the calls below this one (0 for the caller's object).
    virtual Vector3 globalToLocal(bool addPivot, int32_t depth, float px, float py, float pz);
    virtual Vector2 globalToLocal2D(bool addPivot, int32_t depth, float px, float py);
    virtual Vector3 globalToLocalPoint(float px, float py, float pz);
    // The event's own ray for a ray device; otherwise the layer camera's ray
    // through the point. False when there is none.
    virtual bool getScreenRay(const InputEvent* event, float px, float py, ScreenRay& out);
    virtual bool getBoundsRect(float rect[4]) { return false; }

    // --- Hit tests (drawable classes test themselves) -----------------------------------
    // Recursive: the children, bottom first, until one is hit.
    virtual bool hitTestPoint(const InputEvent* event, bool recursive, float px, float py);
    // Recursive: the nearest positive distance of the children (its hit
    // point into ray.hit), 1 at the first one with firstHit; -1 for none.
    virtual float rayHitDistance(ScreenRay& ray, const InputEvent* event, bool recursive, bool firstHit, float px,
                                 float py);
    virtual float intersectRay(const Vector3& start, const Vector3& direction, Vector3* hitOut, bool recursive);

    // --- Culling ---------------------------------------------------------------
    // mode 0 tested each frame, 1 never culled, 2 always culled; `subtree`
    // takes the subtree with the object.
    virtual void setCullMode(int mode, bool subtree);
    virtual void setCullModeRecursive(int mode);

    // --- Drawing hooks (defaults) ---------------------------------------------
    virtual void requestRevisit() { revisitRequested = 1; }
    virtual bool isRevisitRequested() const { return revisitRequested != 0; }
    virtual void onBeforeDraw() {}
    virtual int getLightingBounds() { return 0; }
    virtual void onSelectLights() {}

    // --- World matrix and the render walk --------------------------------------
    virtual void updateWorldMatrix();
    // The world matrix the object's inputs and its parent's block make now,
    // written to w (16 floats) and anchor, with kFlagWorldNotIdentity in
    // worldFlags: updateWorldMatrix's arithmetic, changing nothing.
    void makeWorldMatrix(float* w, float anchor[3], uint32_t& worldFlags) const;
    // The arithmetic of every world matrix, from the flags and inputs (x to
    // axisFactorZ) wherever they are kept, a custom matrix or null, the
    // layer a camera-facing pivot faces (null: none) and the parent's side.
    static void composeWorldMatrix(uint32_t flags, const float* inputs, const float* customMatrix, const Layer* layer,
                                   const WorldParentView& parent, float* w, float anchor[3], uint32_t& worldFlags);
    // The parent's side as the object holds it (null: no parent).
    static WorldParentView worldParentView(const DisplayObject* parent);
    // After the matrix and childAnchor were made: a new stamp, the flag as
    // made, the block's copies and the renderer's upload.
    void noteWorldMatrixMade(uint32_t madeFlags);
    // The world pass over the objects below this one (as a layer's walk, not
    // the object itself): updateWorldMatrix for every object marked moved
    // (markWorldMoved) and everything below it; subtrees with nothing marked
    // are skipped without being visited. Clears the marks. Builds that
    // verify the marks then check every object below for inputs changed
    // without a mark (see unannouncedWorldWrite).
    void updateWorldMatrices();
    // True when the walk enters the object's children. Makes the object's
    // world matrix first, unless worldPassMadeMatrices is set and nothing
    // marked the object since the walk made it.
    virtual bool renderVisit();
    // visitWithRevisits for an object whose class is DisplayObject itself,
    // without reading its class: the packed walk knows it from packing.
    bool visitAsDisplayObject();
    // A layer's render walk over the visible objects below this one (not the
    // object itself): each is visited (visitWithRevisits), and its world
    // matrix made first when it is marked moved or below a moved object, as
    // the world pass does; unmarked objects' matrices are taken as they are.
    // Builds that verify the marks check the range afterwards, as after a
    // world pass.
    void renderVisibleRange();
    // Set while renderVisibleRange runs: visits take the matrices as the
    // walk made them instead of comparing every object's inputs. Code
    // visiting objects by hand leaves it clear.
    static bool worldPassMadeMatrices;
    // Set while a walk loads the objects it visits next itself (a layer's
    // packed walk): visits then do not load their visible-thread
    // neighbours.
    static bool walkLoadsAhead;
    // Called by the verifying builds' check after a world pass for an object
    // whose world-matrix inputs changed without markWorldMoved (a field
    // written directly): the default logs the object's class and name and
    // aborts. Tests of the check put their own here.
    using UnannouncedWorldWriteHandler = void (*)(DisplayObject& object);
    static UnannouncedWorldWriteHandler unannouncedWorldWrite;
    // Cleared by benchmarks of the walks, whose times are the walk's and
    // not the verifying builds' check after it.
    static bool worldPassesChecked;

    // --- Drawing ----------------------------------------------------------------
    // Draws the primary record: prepareRenderRecord, then submitRenderRecord.
    virtual void render();
    // render's first steps: the 2D layer's ordered queue told, the frame noted.
    void noteRendered();
    virtual void submitRenderRecord(RenderRecord* record) {}
    virtual bool isCulled() { return false; }
    virtual bool prepareRenderRecord(RenderRecord* record) { return false; }
    virtual void onAfterRender() {}
    virtual void updateGeometry() {}
    virtual bool isAlwaysBatched() const { return alwaysBatched != 0; }
    virtual int getPrimitiveMode() const { return 6; }
    virtual bool isDirectDrawReady() { return false; }
    virtual bool prepareDirectDraw() { return false; }
    void onTextureReleased() override {}

    // --- Layer ----------------------------------------------------------------
    virtual void setLayer(Layer* newLayer);
    virtual void updateClipRect();
    virtual void updateCumulative();
    virtual void updateCumulativeRoot();
    // Every record selects its queues among the new layer's (slot 0 without one).
    virtual void onLayerChanged();
    virtual void updateLighting() {}
    // The outline follows the new size.
    virtual void onDimensionsChanged();
    virtual void onMaskIdAssigned() {}
    virtual void onObscuredChanged() {}
    virtual void updateShadowSettings() {}
    virtual void onMaterialRefresh() {}
    // The renderer's lighting option changed.
    virtual void onLightingModeChanged() {}
    // Unless set by hand, the far distance follows the camera's.
    virtual void setFarDistanceFromCamera(float distance);
    virtual void debugPrintAncestors() {}

    // --- Textures ------------------------------------------------------------
    // Lets go of the held texture (one use less, off its user list) and
    // clears the name, frame, region and requested size.
    virtual void releaseTexture();
    // A texture file or an atlas frame by name, at a requested size (0 or
    // less: the texture's or the frame's own).
    virtual void setTexture(const std::string& name, float requestedW = 0.0f, float requestedH = 0.0f);
    // Natural size and UV scale from the texture; the texture calls it when
    // it (re)loads.
    void updateTextureDimensions() override;
    // A part of the texture in texels; a width or height of 0 keeps the size.
    virtual void setTextureRegion(float x, float y, float regionWidth, float regionHeight);
    // The frame count is the subclasses' to use.
    virtual void setFrameLayout(int32_t frameCount, int32_t rows, int32_t columns);
    // The UV origin of a frame of the grid: columns 0 is one row, -1 one
    // column.
    TextureUV getFrameUV(int32_t frame) const;
    // The atlas frame's name when there is one, else the texture's.
    const std::string& getTextureName() const;
    TexturePoint getTextureOffset() const { return regionOffset; }

    // --- Frame playback ---------------------------------------------------------
    // Runs frame playback; the frame listeners come with an animation only.
    virtual void play();
    virtual void stop();
    // Ignored with skeletal animation; below 0 is 0.
    virtual void setFrame(float frame);
    // The draw-begin and draw-end listeners, added once.
    void addFrameListener();
    void removeFrameListener();
    virtual void onFrameBegin() { advancedThisFrame = 0; }
    virtual void onFrameEnd();
    // Moves the frame time on by dt seconds at 30 frames a second times the
    // speed; returns the new frame time.
    virtual float advanceFrames(bool playSounds, float dt);
    // Plays the frame sounds passed between two frame times.
    void playFrameSounds(float from, float to);
    // One sound per frame time: a later one replaces it.
    void addFrameSound(const std::string& soundName, float frame);
    virtual bool hasAnimation() const { return hasSkeletalAnimation() || lastFrame > 0; }
    virtual void setStopAtEnd(bool on) { stopAtEnd = on ? 1 : 0; }
    virtual bool isAnimationComplete();

    // --- Colour -------------------------------------------------------------------
    // 0xRRGGBB.
    int32_t getColor() const;
    // An alpha below 0 leaves the alpha alone.
    virtual void setColor(int32_t red, int32_t green, int32_t blue, float newAlpha = -1.0f);
    virtual void setColorHex(int32_t rgb, float newAlpha = -1.0f);
    // Each byte times the factor, truncated and held within 0 to 255.
    virtual void multiplyColor(float factor);
    // setColorHex(rgb) on the object and every descendant; alpha stays.
    virtual void setColorRecursive(int32_t rgb);

    // --- Outline (DisplayOutline.cpp) -------------------------------------------
    // An untextured border-only sprite child that frames the object and
    // follows its size.
    void setOutlineVisible(bool on);
    // Sized to the object, the border outlineWidth wide, in the outline colour.
    virtual void createOutline();
    // `margin` wider on every side (placed at -margin, -margin), then the
    // colour and the border width.
    virtual void createOutlineWithMargin(int32_t rgb, float outlineAlphaIn, float lineWidth, float margin);
    // Destroyed deferred.
    virtual void destroyOutline();
    virtual void setOutlineColor(int32_t rgb, float outlineAlphaIn);
    virtual void setOutlineWidth(float lineWidth);
    DisplayObject* getOutline() const { return outlineSprite.get(); }

    // --- Overrides ---------------------------------------------------------------
    // Faces the point given in the root's space, less the ancestors' angles.
    void lookAt(float tx, float ty, float tz) override;
    // Leaves the parent first.
    void destroy(bool deferred = false) override;

    // AnimationTarget: alpha, scale and size animations queue the object.
    ReferenceObject* animationObject() override { return this; }
    float* animatedAlpha() override { return &alpha; }
    float* animatedScale(int axis) override;
    void invalidateAnimated(AnimatedProperty property) override;

    // RenderRecordOwner: the 28-float world matrix block.
    float* transformStorage() override { return worldMatrix(); }
    KdUniformBuffer*& transformBuffer() override { return matrixBuffer; }

    // --- Alignment, fitting and transitions --------------------------------------
    // Sets the pivot from the size by alignment code: horizontal 2 left (0),
    // 3 right (width), 6 centre; vertical 1 bottom (0), 0 top (height), 6
    // centre; depth 4 near (0), 5 far (depthSize), 6 centre. Any other code
    // leaves that axis.
    virtual void setPivotAlign(int horizontal, int vertical, int depthCode = -1);
    // The object's box in its parent's space (y grows upwards: the top is
    // the lower y edge, as the alignment codes read it).
    float getLeft() const;
    float getRight() const;
    float getTop() const;
    float getCenterX() const;
    float getCenterY() const;
    // Places the object against the target's box by an alignment code (0-8
    // inside, 11-18 outside at an edge or corner, 19-26 outside with an edge
    // aligned; others leave the position) plus the offsets, and remembers
    // the alignment for realignChildren. With animate the object also
    // follows a move of the target that the global animator is running. A
    // negative code makes the target adopt the object at the offsets, unless
    // either is named "self".
    virtual void alignTo(DisplayObject* target, int code, bool animate = false, float offsetX = 0.0f,
                         float offsetY = 0.0f);
    // Aligns again every child that has an alignment target, a child aligned
    // to a sibling only after that sibling.
    virtual void realignChildren();
    // Centres the object on the container's box in the container's parent's
    // space, or in the container's own space, plus the offsets.
    void centerIn(DisplayObject* container, bool inContainersParent, float offsetX = 0.0f, float offsetY = 0.0f,
                  float offsetZ = 0.0f);
    // Uniform scale (resizeToFit: size) that fits the box, when `always` or
    // when the object does not fit yet; maxHeight 0 or less is maxWidth. An
    // object without width or height is left alone.
    void scaleToFit(bool always, float maxWidth, float maxHeight);
    void resizeToFit(bool always, float maxWidth, float maxHeight);
    // Takes the show animation of a transition as a template (its target,
    // value, kind, easing, duration, start and end values); the hide moves
    // the value back by end - start.
    void addTransition(Animation* show, float delay);
    // A transition of x (kind 0) or y (kind 1) from `from` to `to`.
    void addMoveTransition(uint8_t kind, int easing, float delay, float duration, float from, float to);
    // With recursive the children's lists count too (not deeper).
    virtual bool hasTransitions(bool recursive) const;
    virtual bool isTransitionRunning(bool recursive) const;
    // Jumps the running transitions to their ends (events fire); true when
    // there was one.
    virtual bool finishTransitions();
    // Play the show (hide) transitions over the subtree once per state
    // change; the time by which they end.
    virtual float playTransitionsIn(float extraDelay);
    virtual float playTransitionsOut(float delay);
    // The x and y transitions end at the current position again.
    virtual void updateTransitionBases();

    // --- Visibility ----------------------------------------------------------------
    // Shown while the counter is at least 1.
    virtual void setVisible(int32_t counter);
    void show();
    void hide();
    void addHiddenReason(uint32_t bit);
    void removeHiddenReason(uint32_t bit);
    bool isHiddenInCurrentState() const { return (hiddenReasons & 1u) != 0; }
    // Bit n hides the object while the input mode is n; a non-zero mask
    // brings bit 2 (game pad) with it. Bit 1 is kept across calls.
    void setHiddenStates(uint32_t mask);
    // Threads the object into or out of the visible thread.
    void refreshVisibility();
    // Shown on screen as far as the tree tells: the object and every ancestor
    // shown (counter at least 1, no hidden reason, not always culled) and the
    // product of their alphas above 0.
    virtual bool isVisibleInHierarchy() const;

    // The frame's flush: cumulative values, rotation bases, sizes, billboards.
    static void flushInvalidations();

    // The custom matrix block, made as the identity on first use (used
    // instead of the local transform while kFlagCustomMatrix is set).
    float* ensureCustomMatrix();
    void setPivotAppliesToChildren(bool on);
    float getScaledWidth() const { return width * scaleX; }
    float getScaledHeight() const { return height * scaleY; }

    // Pins the newest child generation for a reader that runs code per child.
    ChildGenerations& childGenerations() { return generations_; }
    const std::vector<DisplayObject*>& children() const { return generations_.children(); }

    // --- Fields ------------------------------------------------------------------
    // What the render walk reads and writes of every object comes first,
    // right after Object3D's flags, marks and links.
    int32_t cullFrame = 0;
    int32_t lastRenderFrame = 0;
    uint16_t maskId = 0;
    uint8_t maskStencilOnly = 0, maskSkipsSubtree = 0;
    uint8_t cullMode = 0;
    // Bit 0: culling takes the subtree; bit 1: set by models and primitives.
    uint8_t cullSubtree = 1;
    uint8_t culledThisFrame = 0;
    uint8_t revisitRequested = 0;
    uint8_t notifiesLayerQueue = 0;
    uint8_t alphaByte = 255;
    // The owning layer (root of the tree).
    Layer* layer = nullptr;
    RenderRecord* primaryRecord = nullptr;
    KdUniformBuffer* matrixBuffer = nullptr;
    // Changed by a drawable whenever its cull volumes change other than
    // through its world matrix: layers then visit it again.
    uint32_t cullVolumeStamp = 0;
    float cumulativeScale = 1.0f;
    float farDistance = 0.0f;
    int32_t drawOrder = -1;
    std::unique_ptr<float[]> customMatrix;
    float width = 0.0f, height = 0.0f;
    // Frame playback and colour.
    uint8_t playing = 0;
    uint8_t frameListenerActive = 0;
    uint8_t advancedThisFrame = 0;
    // Blue, green, red.
    uint8_t color[3] = {255, 255, 255};
    uint16_t stopAtEnd = 0;
    int16_t firstFrame = 0, lastFrame = 0;
    float frameTime = 0.0f;
    float playbackSpeed = 1.0f;
    // Frame time taken from the n-th ancestor (0: own playback), at most
    // followFrameLimit.
    int32_t followAncestorLevel = 0;
    int32_t followFrameLimit = 0;
    SkeletalController* boneController = nullptr;
    std::map<float, std::string> frameSounds;
    // Texture: null or TextureData::emptyTexture() while none is held.
    TextureData* texture = nullptr;
    // Goes null when the registry deletes the held texture.
    Reference textureAlive;
    const AtlasFrame* atlasFrame = nullptr;
    std::string textureName;
    float requestedWidth = 0.0f, requestedHeight = 0.0f;
    float textureWidth = 0.0f, textureHeight = 0.0f;
    TextureRegion textureRegion;
    TextureUV uvScale, uvOffset;
    TexturePoint regionOffset;
    int32_t frameRows = 1, frameColumns = 1;
    // Frames of the texture sheet; particle emitters wrap their frames into it.
    int32_t frameCount = 0;
    // A distance at which the object fades, set from definitions; 0 for none.
    float alphaDistanceOverride = 0.0f;

    DisplayObject* visiblePrevious = nullptr;
    DisplayObject* preorderPrevious = nullptr;
    DisplayObject* preorderNext = nullptr;
    DisplayObject* subtreeLast = this;
    // Parent's depth + 1.
    int32_t depth = 0;
    float cumulativeAlpha = 1.0f;
    float cumulativeScaleCopy = 1.0f;
    float alpha = 1.0f;
    int32_t visibilityCounter = 1;
    uint32_t hiddenReasons = 0;
    uint32_t hiddenStates = 0;
    // Width 0xFFFF: clipped away.
    ClipRect effectiveClipRect;
    ListLinks<DisplayObject> allDisplayObjectsLinks;
    ListLinks<DisplayObject> billboardLinks;
    ListLinks<DisplayObject> dimensionsInvalidatedListObject;
    // The object queued when width or height changes.
    DisplayObject* dimensionsTarget = nullptr;
    // Alignment and transitions.
    TypedReference<DisplayObject> alignTarget;
    float alignOffsetX = 0.0f, alignOffsetY = 0.0f;
    int32_t alignCode = 0;
    std::vector<TransitionRecord> transitions;
    // The show transitions were played last.
    uint8_t transitionsShown = 1;
    // Outline: 0xRRGGBB, its alpha and border width, the sprite child while
    // there is one, and the margin it keeps around the object.
    int32_t outlineColor = 0xFFFFFF;
    float outlineAlpha = 1.0f, outlineWidth = 1.0f;
    float outlineMargin = 0.0f;
    TypedReference<DisplayObject> outlineSprite;
    // The size along z (depth is the tree depth).
    float depthSize = 0.0f;
    // Deleted with this object.
    std::unique_ptr<Object> ownedHelper;
    // The class's kind code (DisplayKinds.h).
    int32_t kindCode = 0;
    // The object type a definition or layout document gives ("otype"); its
    // meaning is the game's.
    int32_t objectType = 0;
    uint8_t onBottomInherited = 0, onTopInherited = 0;
    uint8_t onTop = 0, onBottom = 0;
    uint8_t destroyChildrenOnDestruction = 1;
    uint8_t alwaysBatched = 0;
    uint8_t farDistanceByHand = 0;
    int32_t billboardMode = 0;
    // Owned; deleted with the object.
    std::vector<RenderRecord*> renderRecords;
    KdUniformBuffer* skinningBuffer = nullptr;
    std::string shaderName;
    float lineWidth = 1.0f;
    int32_t colorOverlayMode = 0;
    DisplayObject* obscuredOwner = nullptr;
    int32_t obscuredValue = 0;
    float specularStrength = 0.0f;
    float sortStep = 0.0f, sortDepthFixed = 0.0f, sortDepth = 0.0f;
    int32_t sortDepthFrame = 0;
    int32_t maxLights = 8, extraLights = 1;
    int32_t excludedLightCategories = -2, lightCategoryMask = 0;
    uint8_t alphaBlendingForced = 0, ignoreLighting = 0, depthWriteDisabled = 0, depthForced = 0;
    uint8_t flatColorOn = 0, wireframe = 0, colorOverlayOn = 0, ignoresFog = 0;
    uint8_t castsShadows = 0, receivesShadows = 0, graphicsListenerActive = 0;
    uint8_t cullFrontFaces = 0, cullFaceOverride = 0;
    struct ChannelTexture {
        std::string name;
        TextureData* texture = nullptr;
    };
    ChannelTexture channels[4];
    // Mask side: the objects this mask clips, newest first.
    DisplayObject* firstClipped = nullptr;
    DisplayObject* lastClipped = nullptr;
    int32_t clippedCount = 0;
    uint8_t maskContentsFlag = 0, maskAutoRelease = 0, maskLocked = 0, maskInverted = 0;
    // Clipped side: the mask and the neighbours in its list.
    DisplayObject* maskOwner = nullptr;
    DisplayObject* nextClipped = nullptr;
    DisplayObject* previousClipped = nullptr;
    // Pixels; width 0 none, 0xFFFF nothing visible.
    ClipRect clipRect;
    float clipRectUnits[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Objects with onTop set.
    static int32_t onTopCount;

    // Input and focus; what dispatch reads last, beside the child lists.
    int32_t focusNeighbours[4] = {-1, -1, 0, 0};
    // Added to the focus cursor's place on the object.
    float focusCursorOffsetX = 0.0f, focusCursorOffsetY = 0.0f;
    // The manager that focused the object, while focused.
    TypedReference<FocusManagerBase> focusTarget;
    TypedReference<FocusManagerBase> focusManager;
    InputActionLayerAcquisitionManager inputLayers;
    uint8_t focused = 0;
    // Where the focus cursor sits on the object: horizontal 2 left, 3 right,
    // 6 centre; vertical 0 top, 1 bottom, 6 centre; -1 the cursor's default.
    int8_t focusCursorAnchorX = -1;
    int8_t focusCursorAnchorY = -1;
    uint8_t inputTargetEnabled = 1;
    uint8_t focusManagerOwned = 0;
    // Conversions rotate even with all angles 0 (the basis may be a billboard's).
    uint8_t alwaysRotate = 0;
    uint8_t inputEnabled = 1;
    std::vector<TypedReference<FocusManagerBase>> inputHandlers;
    static bool inputCaptureMode;
    static int32_t inputDispatchDepth;

    using AllList = IntrusiveList<DisplayObject, &DisplayObject::allDisplayObjectsLinks>;
    using BillboardList = IntrusiveList<DisplayObject, &DisplayObject::billboardLinks>;
    using DimensionsList = IntrusiveList<DisplayObject, &DisplayObject::dimensionsInvalidatedListObject>;
    // Every display object, in construction order.
    static AllList allDisplayObjects;
    static BillboardList billboardList;
    static DimensionsList dimensionsInvalidatedList;

private:
    // renderVisit's steps; kPlain: the class is DisplayObject itself, its
    // own steps called without reading the class.
    template <bool kPlain>
    bool visitAs();
    void linkPreorderAfter(DisplayObject* after, bool updateAncestors);
    void unlinkPreorder(DisplayObject* child);
    void insertVisible();
    void unlinkVisible();
    void attachUpdate(DisplayObject* child);
    void markCulled(int mode);
    void markSubtreeAlwaysCulled();
    void remarkSubtreeFromOwnModes();
    void removeFromChildList(DisplayObject* child);
    void insertIntoChildList(DisplayObject* child, int32_t index);
    bool isAncestorOf(const DisplayObject* object) const;
    void cutChildren(bool destroyThem);

    ChildGenerations generations_;
};

}  // namespace keld
