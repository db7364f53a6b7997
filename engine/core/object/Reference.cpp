#include "engine/core/object/Reference.h"

namespace keld {

ReferenceObject::~ReferenceObject() {
    Reference* r = firstReference_;
    firstReference_ = nullptr;
    while (r) {
        Reference* next = r->next_;
        r->target_ = nullptr;
        r->previous_ = nullptr;
        r->next_ = nullptr;
        r = next;
    }
}

void Reference::reset(ReferenceObject* target) {
    if (target_ == target) return;
    if (target_) {
        if (previous_) {
            previous_->next_ = next_;
        } else {
            target_->firstReference_ = next_;
        }
        if (next_) next_->previous_ = previous_;
    }
    target_ = target;
    previous_ = nullptr;
    next_ = nullptr;
    if (target) {
        next_ = target->firstReference_;
        if (next_) next_->previous_ = this;
        target->firstReference_ = this;
    }
}

}  // namespace keld
