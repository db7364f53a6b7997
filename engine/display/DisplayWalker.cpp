#include "engine/display/DisplayWalker.h"

#include "engine/core/object/GlobalEvents.h"
#include "engine/display/DisplayObject.h"

namespace keld {

namespace {

template <class F>
void forAll(F&& apply) {
    for (DisplayObject* o = DisplayObject::allDisplayObjects.head(); o;) {
        DisplayObject* following = DisplayObject::AllList::next(o);
        apply(o);
        o = following;
    }
}

}  // namespace

void DisplayListWalker::reapplyViewports() {
    // Only objects that clip: converting the empty stored rectangle would
    // give "nothing visible".
    forAll([](DisplayObject* o) {
        if (o->clipRect.width == 0) return;
        const float* u = o->clipRectUnits;
        o->setClipRect(u[0], u[1], u[2], u[3]);
    });
}

void DisplayListWalker::applyGlobalSpecular(float intensity) {
    forAll([intensity](DisplayObject* o) { o->applySpecular(intensity); });
}

void DisplayListWalker::applyGlobalGloss(float multiplier, float add) {
    forAll([multiplier, add](DisplayObject* o) { o->applyGloss(multiplier, add); });
}

ReferenceObject* DisplayListWalker::findById(uint16_t id) { return DisplayObject::getMaskById(id); }

void DisplayListWalker::refreshGraphicsState() {
    forAll([](DisplayObject* o) { o->refreshGraphicsState(); });
}

void DisplayListWalker::refreshMaterials() {
    forAll([](DisplayObject* o) {
        o->updateFog3D();
        o->onMaterialRefresh();
    });
}

void DisplayListWalker::onLightingModeChanged() {
    forAll([](DisplayObject* o) { o->onLightingModeChanged(); });
}

DisplayListWalker& displayListWalker() {
    static DisplayListWalker* walker = new DisplayListWalker();
    return *walker;
}

namespace {

void installWalker() { setDisplayObjectWalker(&displayListWalker()); }
void removeWalker() {
    if (displayObjectWalker() == &displayListWalker()) setDisplayObjectWalker(nullptr);
}

}  // namespace

INITIALIZER(installWalker, removeWalker);

}  // namespace keld
