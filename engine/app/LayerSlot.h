#pragma once
// What the application frame asks of a layer in one of its three slots (top,
// 2D scene, 3D scene). The display list's layers implement it; tests use small
// stand-ins.

namespace keld {

class EventDispatcher;
struct InputEvent;

class LayerSlot {
public:
    // A layer deleted while in a slot leaves it (LayerSlot.cpp): the
    // application never holds a deleted layer.
    virtual ~LayerSlot();

    // Called once when the layer is installed in a slot.
    virtual void init() {}
    // Called on the new 2D and then 3D layer after a scene change.
    virtual void onSceneSet() {}

    // A state change was requested: start the leaving transition. True while
    // the transition runs; the layer then reports its end through
    // KeldApplication::onLayerTransitionDone (or event 0 on layerEvents()).
    virtual bool transitionOut() { return false; }
    // The new state was applied: start the entering transition; true as above.
    virtual bool transitionIn() { return false; }
    // Busy for a reason of its own (a 3D world still loading, say).
    virtual bool isBusy() const { return false; }
    // A top layer that holds an open blocking window.
    virtual bool hasOpenBlockingWindow() const { return false; }
    // Hands the window to the layer as its blocking window (top layer).
    virtual void setBlockingWindow(void* window) {}
    // Fades out the layer's message boxes (top layer); negative means 0.25 s.
    virtual void hideMessages(float duration) {}

    virtual void update() {}
    // Fills the layer's render queues for this frame and puts its camera in
    // the frame's camera list. Named apart from the display list's render so
    // that no layer overrides one for the other.
    virtual void fillQueues() {}
    // After the frame's draw, rendered or not (without a renderer, or while
    // the device resources are lost): the layer empties the frame's queues.
    virtual void afterRender() {}
    // Offers an input record, first to the objects on top when `capture`
    // (the top and 2D layers); true when consumed. The display list's
    // dispatch answers the other way round: a layer converts in one place.
    virtual bool offerInput(InputEvent& event, bool capture) { return false; }

    // Whether the application releases the layer when another replaces it (or
    // when the application ends), and how.
    virtual bool destroyWhenReplaced() const { return false; }
    virtual void releaseLayer() {}

    // The layer's own dispatcher, when it has one: the application then hears
    // the end of a transition as event 0 on it.
    virtual EventDispatcher* layerEvents() { return nullptr; }
};

}  // namespace keld
