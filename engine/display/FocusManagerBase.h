#pragma once
// The base of focus managers: the input handler that moves focus between
// the focusable objects of a display subtree. Display objects hold managers
// weakly as input handlers, newest first, and offer them the events their
// children left alone. This base keeps the items and answers like a manager
// with nothing to do; the UI's FocusManager derives from it and does the
// navigation.

#include <cstdint>
#include <vector>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Reference.h"

namespace keld {

class DisplayObject;
struct InputEvent;

class FocusManagerBase : public EventDispatcher {
public:
    // With an owner, the manager becomes one of the owner's input handlers.
    explicit FocusManagerBase(DisplayObject* owner = nullptr);
    ~FocusManagerBase() override;
    // Deferred while an input dispatch runs: the walk may still hold it.
    void destroy(bool deferred = false) override;

    // Leaves the old owner's input handlers and joins the new owner's.
    void setOwner(DisplayObject* owner);
    DisplayObject* owner() const { return owner_.get(); }

    // An item at a place of the navigation grid.
    virtual void addItem(DisplayObject* object, int32_t column, int32_t row);
    // False when the manager consumed the event.
    virtual bool handleInput(InputEvent& event) { return true; }
    // A nested manager is driven by its parent, never by the handler walk.
    virtual bool hasParentManager() const { return parent_.get() != nullptr; }
    void setParentManager(FocusManagerBase* parent) { parent_.reset(parent); }
    FocusManagerBase* parentManager() const { return parent_.get(); }
    // Passed on to DisplayObject::setFocused by the objects it focuses.
    virtual int32_t focusMode() const { return focusMode_; }
    void setFocusMode(int32_t mode) { focusMode_ = mode; }

    // Focuses or unfocuses an item's object through setFocusedWithTarget.
    void focusItem(DisplayObject* object, bool on);

    struct Item {
        TypedReference<DisplayObject> object;
        int32_t column = 0;
        int32_t row = 0;
    };
    const std::vector<Item>& items() const { return items_; }

    // A blocking manager ends the handler walk after it has seen the event.
    uint8_t blocking = 0;

private:
    TypedReference<DisplayObject> owner_;
    TypedReference<FocusManagerBase> parent_;
    std::vector<Item> items_;
    int32_t focusMode_ = 0;
};

// Makes the manager of DisplayObject::createFocusManager; the UI installs
// its own. Returns the factory it replaced (null: the base manager).
using FocusManagerFactory = FocusManagerBase* (*)(DisplayObject* owner);
FocusManagerFactory setFocusManagerFactory(FocusManagerFactory factory);
FocusManagerBase* makeFocusManager(DisplayObject* owner);

}  // namespace keld
