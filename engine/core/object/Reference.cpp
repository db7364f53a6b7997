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

}  // namespace keld
