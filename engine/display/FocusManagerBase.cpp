#include "engine/display/FocusManagerBase.h"

#include "engine/display/DisplayObject.h"

namespace keld {

namespace {

FocusManagerFactory installedFactory = nullptr;

}  // namespace

FocusManagerFactory setFocusManagerFactory(FocusManagerFactory factory) {
    const FocusManagerFactory previous = installedFactory;
    installedFactory = factory;
    return previous;
}

FocusManagerBase* makeFocusManager(DisplayObject* owner) {
    if (installedFactory) return installedFactory(owner);
    return new FocusManagerBase(owner);
}

FocusManagerBase::FocusManagerBase(DisplayObject* owner) {
    className_ = "FocusManagerBase";
    setOwner(owner);
}

FocusManagerBase::~FocusManagerBase() = default;

void FocusManagerBase::destroy(bool deferred) { EventDispatcher::destroy(deferred || DisplayObject::isDispatchingInput()); }

void FocusManagerBase::setOwner(DisplayObject* owner) {
    DisplayObject* previous = owner_.get();
    if (previous == owner) return;
    if (previous) previous->removeInputHandler(this);
    owner_.reset(owner);
    if (owner) owner->addInputHandler(this);
}

void FocusManagerBase::addItem(DisplayObject* object, int32_t column, int32_t row) {
    if (!object) return;
    Item item;
    item.object.reset(object);
    item.column = column;
    item.row = row;
    items_.push_back(item);
}

void FocusManagerBase::focusItem(DisplayObject* object, bool on) {
    if (object) object->setFocusedWithTarget(on, this);
}

}  // namespace keld
