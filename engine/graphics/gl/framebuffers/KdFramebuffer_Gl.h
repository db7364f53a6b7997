#pragma once
// The GL framebuffer: one GL framebuffer object per engine framebuffer,
// made when its attachments are first brought up to date and changed point
// by point after that (a recorded state per point: colour 0-3, depth,
// stencil). A pass clears by the attachments' load actions; its end reads
// back a pending screenshot, resolves multisampled colour into the resolve
// framebuffer when a store action asks for it and invalidates (ES 2:
// discards) what need not be stored.

#include <cstdint>

#include "engine/graphics/gl/GlFunctions.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/ReadbackTarget.h"

namespace keld {

class KdFramebuffer_Gl : public KdFramebuffer {
public:
    // A point's recorded attachment.
    struct AttachmentState {
        GLuint name = 0;
        uint16_t isTexture = 0;  // 1 texture, 0 render buffer
        uint16_t isArray = 0;
        friend bool operator==(const AttachmentState&, const AttachmentState&) = default;
    };
    static constexpr int kDepthPoint = 4;
    static constexpr int kStencilPoint = 5;
    static constexpr int kPoints = 6;
    // A recorded name that no longer says what GL holds (its object was
    // deleted while attached elsewhere): the next attach sets the point.
    static constexpr GLuint kUnknownName = ~GLuint(0);

    explicit KdFramebuffer_Gl(int32_t kind) : KdFramebuffer(kind) {}
    // detachTextures, then the attachments forget this framebuffer.
    ~KdFramebuffer_Gl() override;

    // When the attachments changed: finishes the current framebuffer, brings
    // the resolve framebuffers up to date, then sets every point that
    // differs from its record, checks the status (an incomplete framebuffer
    // is logged with its name) and binds framebuffer 0.
    void attachTextures() override;
    // Detaches every point, deletes the framebuffer object and marks the
    // attachments changed. The textures stay attached in the base.
    void detachTextures() override;
    // Finishes the framebuffer bound before (and brings the attachments up
    // to date), binds this one, sets the draw buffers, clears, copies the
    // depth of the one before when asked (both the same size, else fatal),
    // and sets the viewport to fullRect.
    void beginPass(bool copyDepth) override;
    // Clears what the load actions do not keep (colour by slot 0's action,
    // depth and stencil by the depth attachment's). A clear of a screen
    // texture is timed: longer than a quarter of the frame time sets the
    // platform's drawableLate.
    virtual void clear();
    // The end of the pass: the pending read-back, then (once per pass) the
    // resolve and the invalidation of what is not stored.
    void finish() override;

    // Drops the texture's GL object from the point that holds it (the first
    // colour slot, else depth and stencil) and marks the attachments changed.
    void detachTexture(KdTexture* texture);
    // A texture left this framebuffer: a point that recorded its GL object
    // is set again at the next attach, even if GL hands the name out anew.
    void forgetAttachedObject(GLuint name, bool isTexture);

    GLuint glName() const { return name_; }
    const AttachmentState& attachmentState(int point) const { return states_[point]; }

private:
    // Sets one point to the wanted attachment unless its record holds it;
    // true when GL was told anything.
    bool attach(AttachmentState& recorded, const AttachmentState& wanted, GLenum point);
    // The attachment's resolve framebuffer when it is a GL one.
    KdFramebuffer_Gl* glResolveFramebuffer(int attachment) const;
    // Reads the request's rectangle from `source`: this framebuffer, or the
    // one its multisampled colour resolved into.
    void readBack(const KdFramebuffer_Gl& source);
    void resolveAndDiscard();
    // Binds the engine's current framebuffer again (0 without one).
    void rebindCurrent();

    GLuint name_ = 0;
    AttachmentState states_[kPoints];
    bool passOpen_ = false;
};

}  // namespace keld
