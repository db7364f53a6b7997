#include "engine/graphics/gl/objects/KdRenderableObject_Gl.h"

#include "engine/graphics/context/GraphicsContext.h"

namespace keld {

namespace {

KdRenderableObject_Gl* currentRenderable = nullptr;
KdRenderableObject_Gl* firstRenderable = nullptr;
// Every renderable alive, newest first.
KdRenderableObject_Gl* liveRenderables = nullptr;

bool es3() { return graphicsApiVersion() >= 30; }

void bindVertexArray(GLuint name) {
    if (es3()) gl().glBindVertexArray(name);
    else gl().glBindVertexArrayOES(name);
}

}  // namespace

// Loaders make renderables on their own threads: the list changes and is
// walked under the graphics lock.
KdRenderableObject_Gl::KdRenderableObject_Gl() {
    GraphicsLockGuard hold;
    next_ = liveRenderables;
    if (next_) next_->previous_ = this;
    liveRenderables = this;
    if (!firstRenderable) {
        firstRenderable = this;
        currentRenderable = this;
    }
}

KdRenderableObject_Gl::~KdRenderableObject_Gl() {
    GraphicsLockGuard hold;
    if (previous_) previous_->next_ = next_;
    else liveRenderables = next_;
    if (next_) next_->previous_ = previous_;
    if (currentRenderable == this) {
        currentRenderable = nullptr;
        if (firstRenderable && firstRenderable != this) firstRenderable->makeCurrent();
    }
    if (firstRenderable == this) firstRenderable = nullptr;
    if (vertexArray_) {
        if (es3()) gl().glDeleteVertexArrays(1, &vertexArray_);
        else gl().glDeleteVertexArraysOES(1, &vertexArray_);
    }
}

KdRenderableObject_Gl* KdRenderableObject_Gl::current() { return currentRenderable; }

KdRenderableObject_Gl* KdRenderableObject_Gl::defaultRenderable() { return firstRenderable; }

void KdRenderableObject_Gl::makeCurrent() {
    if (currentRenderable == this) return;
    currentRenderable = this;
    if (!isDefault() && vertexArray_ == 0) {
        if (es3()) gl().glGenVertexArrays(1, &vertexArray_);
        else gl().glGenVertexArraysOES(1, &vertexArray_);
    }
    bindVertexArray(vertexArray_);
}

void KdRenderableObject_Gl::bindIndexBuffer(GLuint name) {
    makeCurrent();
    if (elementBuffer_ == name) return;
    elementBuffer_ = name;
    gl().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
}

void KdRenderableObject_Gl::forgetIndexBuffer(GLuint name) {
    if (name != 0 && elementBuffer_ == name) elementBuffer_ = 0;
}

void KdRenderableObject_Gl::forgetVertexBuffer(GLuint name) {
    if (name == 0) return;
    for (AttributeRecord& record : records_) {
        if (record.buffer != name) continue;
        record.buffer = 0;
        record.offset = 0;
    }
}

void KdRenderableObject_Gl::forgetIndexBufferEverywhere(GLuint name) {
    GraphicsLockGuard hold;
    for (KdRenderableObject_Gl* r = liveRenderables; r; r = r->next_) r->forgetIndexBuffer(name);
}

void KdRenderableObject_Gl::forgetVertexBufferEverywhere(GLuint name) {
    GraphicsLockGuard hold;
    for (KdRenderableObject_Gl* r = liveRenderables; r; r = r->next_) r->forgetVertexBuffer(name);
}

}  // namespace keld
