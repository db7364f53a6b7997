#pragma once
// The root of a display tree, as far as the tree reads it: every node's
// `layer` points at it, its flags say whether it is a 3D layer
// (kFlagIn3DLayer, copied to its nodes), and it holds the camera that
// billboards face and the renderer draws with. To the renderer it is a RenderLayer, which keeps this
// frame's nested queues: one batched queue per draw order; to the
// application frame a LayerSlot, which updates it, has it fill its queues,
// offers it input and plays its state-change transitions.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/app/LayerSlot.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/LayerFrameStore.h"
#include "engine/graphics/providers/RenderLayer.h"

namespace keld {

class Camera;
class Light;
class RenderQueue;
class SelectableLight;

// What display objects read of their layer's camera.
struct LayerCameraView {
    float rotationX = 0.0f;  // degrees
    float rotationY = 0.0f;
    float position[3] = {0.0f, 0.0f, 0.0f};
    // The distance objects take as their far distance.
    float viewDistance = 0.0f;
    // The fog's end: the far distance while fog applies.
    float fogEnd = 0.0f;
};

class Layer : public DisplayObject, public RenderLayer, public LayerSlot {
public:
    static constexpr int kTableSize = 255;
    static constexpr float kDepthEpsilon = 3e-6f;

    // Takes the first free table entry from 1 on, sizes itself to the screen
    // and follows its resizes.
    Layer();
    // A camera still set is told to forget the layer (it is not deleted
    // here); the queues go, then the table entry.
    ~Layer() override;

    // The layer of a table entry, or null.
    static Layer* fromIndex(int index);
    // 1-254; 0 when the table was full.
    int layerIndex() const { return layerIndex_; }

    // --- Size --------------------------------------------------------------
    // Stores the size and aims the camera: at the layer's own size with its
    // own viewport, else at the screen, offset by the layer's position.
    virtual void setSize(float newWidth, float newHeight);
    void setFixedSize(float newWidth, float newHeight);
    // Sized by the UI bounds (the screen while none is installed) from now
    // on and at every screen resize.
    void followScreenSize();
    void stopFollowingScreenSize();
    bool followsScreenSize() const { return followsScreenSize_; }
    // The camera follows the layer's own size from the next setSize on.
    void useOwnViewport();
    bool hasOwnViewport() const { return ownViewport_; }
    virtual float getDepthEpsilon(float, float, float) const { return kDepthEpsilon; }
    bool isLandscape() const { return width >= height; }
    bool isPortrait() const { return width < height; }

    // --- Conversions (no guard against a zero scale) -------------------------
    Vector3 layerToScreen3D(float px, float py, float pz) const;
    Vector2 layerToScreen(float px, float py) const;
    Vector3 screenToLayer3D(float px, float py, float pz) const;
    Vector2 screenToLayer(float px, float py) const;

    // --- Queues ------------------------------------------------------------------
    // Takes ownership and registers the queue under the layer's entry (not
    // under the fallback 0, which selects nothing).
    RenderQueue* addRenderQueue(std::unique_ptr<RenderQueue> queue);
    const std::vector<std::unique_ptr<RenderQueue>>& getRenderQueues() const { return renderQueues_; }
    // Every queue out of every pass of the renderer's chain.
    void detachQueuesFromPasses() override;
    // Clears every queue and deletes the nested ones.
    virtual void clearRenderQueues();

    // False while the layer has no camera.
    bool cameraView(LayerCameraView& out) const;
    RenderCamera* renderCamera() override;

    // The nested queue of a draw order, made on first request in a frame:
    // an unordered batched queue "nested" that picks nothing by itself
    // (mask 0), depth-tested in a 3D layer, drawing with the layer's camera.
    RenderQueue* getNestedQueue(int32_t key, bool& created) override;
    // Ends the frame's nested queues (kept emptied for the next frames). Runs
    // after the frame's queues were cleared (an ordered queue's clear empties
    // the nested queues it carries).
    void deleteNestedQueues();
    int nestedQueueCount() const { return int(nestedQueues_.size()); }
    // A 2D object is drawn that changes the order of the layer's ordered
    // queue; the layer's queues mark it changed.
    virtual void markOrderedQueueChanged() {}

    // --- Sky boxes ------------------------------------------------------------------
    // Not owned. The flag is set while one of them ignores fog; a change
    // applies the camera's far distance again.
    void addSkyBox(DisplayObject* skyBox);
    void removeSkyBox(DisplayObject* skyBox);
    void refreshSkyBoxFlag();
    bool skyBoxIgnoresFog() const { return skyBoxIgnoresFog_; }

    // Lights
    // The layer owns its lights and turns them on. A light still in another
    // layer leaves that layer first; adding a light twice keeps one entry.
    void addLight(Light* light);
    // Unlinks one of the layer's lights and turns it off; any other light is
    // returned untouched.
    Light* removeLight(Light* light);
    // Unlinks the light when it is one of the layer's, then deletes it.
    void destroyLight(Light* light);
    void destroyAllLights();
    // The attached lights in list order (on through Light::layerNext).
    Light* firstLight() const { return lightsHead_; }
    int attachedLightCount() const { return attachedLightCount_; }
    // The same lights as light selection takes its candidates.
    const std::vector<SelectableLight*>& selectableLights() const { return selectableLights_; }
    // Once per frame before the walk: the lights whose prepare() lets them
    // take part, by ascending priority, equal priorities in list order.
    void rebuildActiveLights();
    // Sorted insertion; a light already listed, or of another layer, is left out.
    void addActiveLight(Light* light);
    const std::vector<Light*>& activeLights() const { return activeLights_; }
    // The renderer reads this frame's active lights.
    int lightCount() const override { return int(activeLights_.size()); }
    RenderLight* light(int index) override;

    // --- Hooks of the application frame ---------------------------------------------
    // Right after the application installed the layer in a slot.
    virtual void onActivated() {}
    // True while the layer plays a transition; it ends it with dispatchComplete.
    // The application keeps the answer as the layer's busy flag
    // (KeldApplication::isLayerInTransition).
    virtual bool onStateChangeRequested() { return false; }
    virtual bool onStateEntered() { return false; }
    // Event 0 on the layer.
    void dispatchComplete();
    void dispatchCompleteAfter(float seconds);
    void update() override {}
    void render() override {}

    // The application frame's slot
    // ----------------------------------------------------------------------------------
    // init runs onActivated, the transitions the two state hooks.
    void init() override;
    bool transitionOut() override;
    bool transitionIn() override;
    // This layer forwards every event it dispatches to the other scene layer
    // installed with it (2D to 3D, 3D to 2D). An override calls it first.
    void onSceneSet() override;
    // render, then the layer's camera joins the frame's camera list; once
    // per render frame (until afterRender).
    void fillQueues() override;
    // The frame's queues emptied, nested ones deleted.
    void afterRender() override;
    // The tree's dispatch (capture first when asked), its "consumed" answer
    // turned round for the application.
    bool offerInput(InputEvent& event, bool capture) override;
    bool destroyWhenReplaced() const override { return destroyWhenReplaced_; }
    void setDestroyWhenReplaced(bool on) { destroyWhenReplaced_ = on; }
    // Destroyed deferred.
    void releaseLayer() override;
    // The application hears dispatchComplete's event 0 here.
    EventDispatcher* layerEvents() override { return this; }
    // ----------------------------------------------------------------------------------

    // A layer has no parent to inherit from.
    void updateCumulative() override {}
    // The smallest scale axis, the layer's own alpha and clip.
    void updateCumulativeRoot() override;

    // Made and deleted by the concrete layer; the camera points back.
    Camera* camera = nullptr;

    // The visible thread in walk order, which the layer's world pass and
    // render walk run over.
    LayerFrameStore& frameStore() { return frameStore_; }
    const LayerFrameStore& frameStore() const { return frameStore_; }

protected:
    // Renders the layer's visible thread in order: a subtree whose object
    // answers false is skipped, and a requesting object is revisited once.
    void renderVisibleThread();
    // Owns the queue in the drawing list without registering it (layers
    // whose selection order differs register themselves).
    RenderQueue* ownRenderQueue(std::unique_ptr<RenderQueue> queue);
    // Takes the UI bounds' size (the screen's without bounds) while the
    // layer follows the screen size.
    virtual void onScreenResized(Event* event);

private:

    void unlinkLight(Light* light);
    void insertActiveLight(Light* light);

    Light* lightsHead_ = nullptr;
    Light* lightsTail_ = nullptr;
    int attachedLightCount_ = 0;
    std::vector<SelectableLight*> selectableLights_;
    std::vector<Light*> activeLights_;

    bool destroyWhenReplaced_ = true;
    int layerIndex_ = 0;
    // The render frame whose queues the layer filled; -1 once emptied.
    int filledFrame_ = -1;
    bool followsScreenSize_ = false;
    bool ownViewport_ = false;
    bool skyBoxIgnoresFog_ = false;
    std::vector<std::unique_ptr<RenderQueue>> renderQueues_;
    std::vector<DisplayObject*> skyBoxes_;
    // By draw order, ascending.
    std::vector<std::pair<int32_t, std::unique_ptr<RenderQueue>>> nestedQueues_;
    // Emptied nested queues of earlier frames, reused before any is made.
    std::vector<std::unique_ptr<RenderQueue>> nestedPool_;
    LayerFrameStore frameStore_;
};

}  // namespace keld
