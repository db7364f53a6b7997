// Input dispatch through a display tree: children from the topmost down,
// over a pinned child generation so that handlers may change the tree while
// the event travels; then the object's input handlers. False = consumed.
#include <algorithm>
#include <array>
#include <vector>

#include "engine/core/animation/DelayObject.h"
#include "engine/display/DisplayObject.h"

namespace keld {

bool DisplayObject::inputCaptureMode = false;
int32_t DisplayObject::inputDispatchDepth = 0;

namespace {

// Counts the dispatches under way, so that destroy() defers the delete of
// an object a pinned list may still hold.
struct DispatchScope {
    DispatchScope() { ++DisplayObject::inputDispatchDepth; }
    ~DispatchScope() { --DisplayObject::inputDispatchDepth; }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;
};

// Handlers walked over a copy, so that they may add and remove handlers
// while they run. Few objects have more than a handful: those copy into the
// inline array and allocate nothing.
constexpr size_t kInlineHandlers = 8;

// The walk is bound by loading objects that lie apart in memory: the next
// sibling's lines that dispatch reads are fetched while this one is visited.
void prefetchForInput(DisplayObject* o) {
    __builtin_prefetch(o);
    __builtin_prefetch(reinterpret_cast<const char*>(o) + 64);
    __builtin_prefetch(&o->alpha);
    __builtin_prefetch(&o->inputEnabled);
    __builtin_prefetch(&o->onTopInherited);
    __builtin_prefetch(&o->childGenerations());
}

}  // namespace

bool DisplayObject::dispatchInputCapture(InputEvent& event) {
    if (onTopCount == 0) return true;
    const bool before = inputCaptureMode;
    inputCaptureMode = true;
    const bool result = dispatchInput(event);
    inputCaptureMode = before;
    return result;
}

bool DisplayObject::dispatchInput(InputEvent& event) {
    if (!(flags & kFlagHasChildren) || !inputEnabled) return true;
    DispatchScope scope;
    const bool capture = inputCaptureMode;
    if (capture && !inputHandlers.empty() && !dispatchToInputHandlers(event)) return false;
    {
        PinnedChildren pinned(generations_);
        const std::vector<DisplayObject*>& list = pinned.children();
        for (size_t i = list.size(); i-- > 0;) {
            DisplayObject* child = list[i];
            if (i >= 3) prefetchForInput(list[i - 3]);
            // Destroyed by an earlier listener: gone for input.
            if (child->isReleased()) continue;
            if (!capture || child->onTopInherited) {
                if (child->inputEnabled && child->alpha > 0.0f && !child->dispatchInput(event)) return false;
            } else if (!child->DisplayObject::dispatchInput(event)) {
                // Only looks for objects on top below it.
                return false;
            }
        }
    }
    if (!capture && !inputHandlers.empty()) return dispatchToInputHandlers(event);
    return true;
}

bool DisplayObject::dispatchToInputHandlers(InputEvent& event) {
    const size_t count = inputHandlers.size();
    if (count == 0) return true;
    DispatchScope scope;
    std::array<TypedReference<FocusManagerBase>, kInlineHandlers> inlineCopy;
    std::vector<TypedReference<FocusManagerBase>> spill;
    TypedReference<FocusManagerBase>* copy = inlineCopy.data();
    if (count > kInlineHandlers) {
        spill = inputHandlers;
        copy = spill.data();
    } else {
        std::copy(inputHandlers.begin(), inputHandlers.end(), inlineCopy.begin());
    }
    for (size_t i = 0; i < count; ++i) {
        FocusManagerBase* handler = copy[i].get();
        if (!handler || handler->isReleased() || handler->hasParentManager()) continue;
        if (!handler->handleInput(event)) return false;
        // Read again: the handler may have died while it ran.
        handler = copy[i].get();
        if (handler && handler->blocking) return true;
    }
    return true;
}

bool DisplayObject::dispatchInputToChildren(InputEvent& event) {
    if (!hasChildren()) return true;
    DispatchScope scope;
    PinnedChildren pinned(generations_);
    const std::vector<DisplayObject*>& list = pinned.children();
    for (size_t i = list.size(); i-- > 0;) {
        DisplayObject* child = list[i];
        if (child->isReleased()) continue;
        if (child->inputEnabled && child->alpha > 0.0f && !child->dispatchInputToChildren(event)) return false;
    }
    return true;
}

void DisplayObject::addInputHandler(FocusManagerBase* handler) {
    if (!handler) return;
    for (const TypedReference<FocusManagerBase>& h : inputHandlers) {
        if (h.get() == handler) return;
    }
    // Entries of handlers that died are dropped on the way.
    std::erase_if(inputHandlers, [](const TypedReference<FocusManagerBase>& h) { return !h; });
    inputHandlers.insert(inputHandlers.begin(), TypedReference<FocusManagerBase>(handler));
}

void DisplayObject::removeInputHandler(FocusManagerBase* handler) {
    std::erase_if(inputHandlers,
                  [handler](const TypedReference<FocusManagerBase>& h) { return !h || h.get() == handler; });
}

// --- Input switches ------------------------------------------------------------------

void DisplayObject::setInputEnabled(bool on, float delay) {
    inputEnabled = uint8_t(on);
    const SpecificFunctor flip(this, &DisplayObject::toggleInputEnabled);
    globalDelayObject().cancelDelayedCall(flip);
    if (delay > 0.0f) delayCall(flip, nullptr, delay);
}

void DisplayObject::toggleInputEnabled() { setInputEnabled(!inputEnabled, 0.0f); }

bool DisplayObject::isInputTarget(bool) const {
    return inputTargetEnabled && inputEnabled && alpha > 0.0f && visibilityCounter > 0;
}

void DisplayObject::getCumulativeAlphaAndInput(float& alphaOut, bool& enabledOut) const {
    float product = 1.0f;
    bool enabled = true;
    for (const DisplayObject* a = this; a; a = a->parent) {
        product *= a->alpha;
        enabled = enabled && a->inputEnabled;
    }
    alphaOut = product;
    enabledOut = enabled;
}

bool DisplayObject::isInputReachable() const {
    float cumulative = 0.0f;
    bool enabled = false;
    getCumulativeAlphaAndInput(cumulative, enabled);
    return cumulative > 0.0f && enabled;
}

}  // namespace keld
