#include "engine/graphics/renderer/RenderPass.h"

#include "engine/graphics/context/ScreenMetrics.h"

namespace keld {

RenderPass::RenderPass(const char* passName) : name(passName) {}

RenderPass::~RenderPass() {
    if (chain_) chain_->remove(this);
}

ViewportRect RenderPass::renderViewport() const { return screenViewport(); }

RenderPassChain::~RenderPassChain() {
    while (head_) remove(head_);
}

void RenderPassChain::append(RenderPass* pass) {
    if (!pass || pass->chain_) return;
    pass->chain_ = this;
    pass->previous_ = tail_;
    pass->next_ = nullptr;
    if (tail_) tail_->next_ = pass;
    else head_ = pass;
    tail_ = pass;
    ++count_;
}

void RenderPassChain::replace(RenderPass* old, RenderPass* pass) {
    if (!pass || pass == old) return;
    if (pass->chain_) pass->chain_->remove(pass);
    if (!old || old->chain_ != this) {
        append(pass);
        return;
    }
    pass->chain_ = this;
    pass->previous_ = old->previous_;
    pass->next_ = old->next_;
    if (pass->previous_) pass->previous_->next_ = pass;
    else head_ = pass;
    if (pass->next_) pass->next_->previous_ = pass;
    else tail_ = pass;
    old->chain_ = nullptr;
    old->previous_ = old->next_ = nullptr;
}

void RenderPassChain::remove(RenderPass* pass) {
    if (!pass || pass->chain_ != this) return;
    if (pass->previous_) pass->previous_->next_ = pass->next_;
    else head_ = pass->next_;
    if (pass->next_) pass->next_->previous_ = pass->previous_;
    else tail_ = pass->previous_;
    pass->chain_ = nullptr;
    pass->previous_ = pass->next_ = nullptr;
    --count_;
}

}  // namespace keld
