#pragma once
// What a render-to-texture request needs of the display object it draws (a
// layer with its own camera and queues). The display list implements it;
// textures stand below the display list and reach it only through this.

namespace keld {

class RenderPass;

class TextureRenderSource {
public:
    virtual ~TextureRenderSource() = default;
    // False once the display object is gone.
    virtual bool alive() const = 0;
    // Brings the object's camera up to date for this frame.
    virtual void updateCamera() = 0;
    // The object's queues join the pass, then the object fills them for this
    // frame (its camera joins the frame's cameras).
    virtual void linkQueuesAndFill(RenderPass* pass) = 0;
    // The object's queues leave the pass.
    virtual void unlinkQueues(RenderPass* pass) = 0;
    // Destroys the object at the next deferred deletion.
    virtual void destroyLater() = 0;
};

}  // namespace keld
