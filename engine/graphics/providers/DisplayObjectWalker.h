#pragma once
// What the renderer does to every display object, through the display list's
// walker: give each its viewport again after a screen commit, hand on the
// global specular intensity and gloss, refresh materials after fog or
// lighting changes, and find one by its 16-bit id (stencil masks). The
// display list installs it; without one these steps do nothing.

#include <cstdint>

namespace keld {

class ReferenceObject;

class DisplayObjectWalker {
public:
    virtual ~DisplayObjectWalker() = default;
    // Every display object: setViewport with the rectangle it stored last.
    virtual void reapplyViewports() = 0;
    // Every display object: its specular intensity = the global one times its
    // own (on when at least 0.01 or with a specular map).
    virtual void applyGlobalSpecular(float intensity) = 0;
    // Every display object: the global gloss multiplier and add term.
    virtual void applyGlobalGloss(float multiplier, float add) = 0;
    // The display object of an id, or null.
    virtual ReferenceObject* findById(uint16_t id) = 0;
    // Every display object: refresh what it derived from model graphics state.
    virtual void refreshGraphicsState() = 0;
    // Every display object: its materials follow the renderer's fog and
    // material switches again (fog switched on or off).
    virtual void refreshMaterials() {}
    // Every display object: the lighting option changed.
    virtual void onLightingModeChanged() {}
};

DisplayObjectWalker* displayObjectWalker();
void setDisplayObjectWalker(DisplayObjectWalker* walker);

}  // namespace keld
