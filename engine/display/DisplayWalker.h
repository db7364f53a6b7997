#pragma once
// The display list's side of the renderer's walks over every display object:
// clip rectangles converted again after a screen commit, the global specular
// and gloss handed on, masks found by id, model graphics state and materials
// refreshed, and the lighting option's change handed on.
// Installed for the renderer while the program runs.

#include "engine/graphics/providers/DisplayObjectWalker.h"

namespace keld {

class DisplayListWalker : public DisplayObjectWalker {
public:
    void reapplyViewports() override;
    void applyGlobalSpecular(float intensity) override;
    void applyGlobalGloss(float multiplier, float add) override;
    ReferenceObject* findById(uint16_t id) override;
    void refreshGraphicsState() override;
    void refreshMaterials() override;
    void onLightingModeChanged() override;
};

// The one walker the display list installs.
DisplayListWalker& displayListWalker();

}  // namespace keld
