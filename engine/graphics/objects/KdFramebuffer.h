#pragma once
// The API-neutral framebuffer: up to four colour attachments and a depth
// attachment, its clear colour and load and store actions, the stencil-mask
// bits drawn into it, its format class and the full-screen clears. Back ends
// derive from it and keep the API objects. All framebuffers are linked in one
// process-wide list; the bound one is the current framebuffer.

#include <cstdint>
#include <string>

#include "engine/core/object/Reference.h"
#include "engine/graphics/objects/ObjectRegistry.h"

namespace keld {

class KdTexture;
class ReadbackTarget;

struct PixelRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// One pending read-back of a framebuffer: which colour attachment (-1 none),
// the rectangle, 3 or 4 channels and where the pixels go.
struct ReadbackRequest {
    int32_t attachment = -1;
    PixelRect rect;
    int32_t channels = 4;
    ReadbackTarget* target = nullptr;
};

class KdFramebuffer : public ReferenceObject {
public:
    static constexpr int kColorAttachments = 4;
    static constexpr int kDepthAttachment = 4;  // descriptor index
    static constexpr int kMaskBits = 8;
    // Load actions (0 don't care, 1 clear, 2 keep) and store actions
    // (0 don't care, 1 store, 2 resolve).
    static constexpr uint8_t kLoadClear = 1;
    static constexpr uint8_t kLoadKeep = 2;
    static constexpr uint8_t kStoreNothing = 0;
    static constexpr uint8_t kStoreKeep = 1;
    static constexpr uint8_t kStoreResolve = 2;
    struct Attachment {
        uint64_t value = 0;
        uint8_t loadAction = 1;
        uint8_t storeAction = 1;
    };
    // The kind the screen framebuffers are made with.
    static constexpr int32_t kKindScreen = 9;

    explicit KdFramebuffer(int32_t kind);
    // Leaves the attachments' user lists and the process-wide list.
    ~KdFramebuffer() override;

    // --- Virtual operations ---------------------------------------------
    // Stored when 0 <= index < colour attachment count.
    virtual void setActiveLayer(int index);
    void bindForDrawing() { bind(false); }
    void bindKeepingDepth() { bind(true); }
    // Back end: makes or drops the API attachments.
    virtual void attachTextures() = 0;
    virtual void detachTextures() = 0;
    // Waits for the display when the platform asks (screen framebuffers on
    // the game thread only, bounded), resets the masks, begins the pass,
    // becomes the current framebuffer and publishes the texel sizes.
    virtual void bind(bool keepDepth);
    // Back end: with keepDepth the depth of the framebuffer bound before is
    // copied into this one.
    virtual void beginPass(bool keepDepth) = 0;
    // detachTextures, then needs create unless the storage is the platform's.
    virtual void onGraphicsReset();
    // Ends the frame's work on it (resolve, discard, read-back); nothing in
    // the base.
    virtual void finish() {}

    // --- Read-back ------------------------------------------------------
    // Reads the attachment back at the end of the pass (or the frame) into
    // the request's target; attachment -1 cancels. The back end serves it.
    virtual void requestReadback(const ReadbackRequest& request) { readback_ = request; }
    bool readbackPending() const { return readback_.attachment >= 0; }
    const ReadbackRequest& readbackRequest() const { return readback_; }

    // --- Attachments ----------------------------------------------------
    // Nothing when texture and actions are unchanged; otherwise the old
    // texture loses this user, the new one gains it, the descriptor value is
    // reset and the colour attachments recounted.
    void setColorAttachment(int index, KdTexture* texture, uint8_t loadAction = 1, uint8_t storeAction = 1);
    void setDepthAttachment(KdTexture* texture, uint8_t loadAction = 1, uint8_t storeAction = 1);
    KdTexture* colorAttachment(int index) const;
    KdTexture* depthAttachment() const { return depth_; }
    // A texture that dies drops out of every slot.
    void forgetTexture(KdTexture* texture);
    // Where an attachment (colour 0-3, kDepthAttachment) resolves to when
    // its store action is 2; kept in the attachment's descriptor value as
    // the registry id + 1, so a new texture in the slot clears it. Null
    // clears it; an index outside 0-4 does nothing.
    virtual void setResolveFramebuffer(int attachment, KdFramebuffer* target);
    // Null when none is set or it no longer exists.
    KdFramebuffer* resolveFramebuffer(int attachment) const;

    void setClearColor(float r, float g, float b, float a);
    // Used when both width and height are positive.
    void setViewportOverride(int32_t x, int32_t y, int32_t width, int32_t height);
    // The override when it is positive, else 0, 0 and the size of colour
    // attachment 0 (or the depth attachment), else all 0.
    PixelRect fullRect() const;
    // Width (low 16 bits) and height of colour attachment 0 or the depth
    // attachment; 0 without attachments.
    uint32_t size() const;
    // 0-13: the combination of attachment formats (3 for any other).
    int formatClass() const;

    // --- Stencil masks --------------------------------------------------
    // The bit 0-7 that mask object holds, or -1.
    int findMaskBit(const ReferenceObject* mask) const;
    // Opens a mask: stores the object for the next bit, or when the bits are
    // used up clears the stencil and starts again at bit 0.
    void beginMask(ReferenceObject* mask, bool flag);
    // Closes a mask: returns the bit it was drawn into and advances (to 7 at
    // most).
    int endMask();
    int getIndex() const { return nextMaskBit; }
    void resetMasks();

    // --- Full-screen clears (draws of built-in shader 0) ------------------
    void clearStencilMasks();
    // Draws the far quad (depth 1) with depth test always and writes on.
    void clearDepth();
    void clearDepthAndStencil();

    // The framebuffer bound last; cleared by the driver's frame begin and end.
    static KdFramebuffer* current();
    static void setCurrent(KdFramebuffer* framebuffer);
    // Framebuffers alive in the process.
    static int liveCount();

    static ObjectRegistry<KdFramebuffer>& registry();
    static KdFramebuffer* find(uint32_t id) { return registry().find(id); }

    std::string name = "unnamed";
    const int32_t kind;
    float clearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    Attachment attachments[kColorAttachments + 1];
    const uint16_t registryId;
    uint8_t colorAttachmentCount = 0;
    uint8_t isScreen = 0;
    uint8_t platformDrawable = 0;
    uint8_t depthClearPending = 0;
    Reference maskObjects[kMaskBits];
    int32_t nextMaskBit = 0;
    int32_t openMasks = 0;
    uint8_t maskFlag = 0;
    int32_t activeLayer = -1;
    PixelRect viewportOverride;
    uint8_t needsCreate = 1;

protected:
    // The pending request, which is then no longer pending.
    ReadbackRequest takeReadback() {
        const ReadbackRequest request = readback_;
        readback_.attachment = -1;
        return request;
    }

private:
    void recountColorAttachments();
    void drawClear(uint64_t renderState, bool farQuad);

    KdTexture* colors_[kColorAttachments] = {};
    KdTexture* depth_ = nullptr;
    KdFramebuffer* previous_ = nullptr;
    KdFramebuffer* next_ = nullptr;
    ReadbackRequest readback_;
};

}  // namespace keld
