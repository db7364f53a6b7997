#include "app/scenes/ScreenLayoutCheck.h"

#include <algorithm>
#include <cstdio>

#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/progress/LabelBox.h"
#include "engine/ui/windows/UILayer2D.h"
#include "engine/ui/windows/Window.h"

namespace keld::app {

namespace {

// Half a unit of slack: edges that meet are not past each other.
constexpr float kLayoutSlack = 0.5f;

struct LayoutRect {
    float x0, y0, x1, y1;
    bool holds(float x, float y) const {
        return x >= x0 - kLayoutSlack && x <= x1 + kLayoutSlack && y >= y0 - kLayoutSlack && y <= y1 + kLayoutSlack;
    }
    bool holds(const LayoutRect& r) const { return holds(r.x0, r.y0) && holds(r.x1, r.y1); }
};

// The object's drawn box on the layer.
LayoutRect layoutRectOf(DisplayObject& object, float width, float height) {
    const Vector2 a = object.localToGlobal2D(true, false, 0.0f, 0.0f);
    const Vector2 b = object.localToGlobal2D(true, false, width, height);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool layoutShown(const DisplayObject& object) { return object.alpha > 0.0f && object.isVisibleInHierarchy(); }

// False with the offending point when a quad corner of the field's text
// lies outside the rectangle.
bool layoutTextInside(TextField& field, const LayoutRect& rect) {
    const VertexAttributeArray* positions = field.positions;
    if (!positions || !positions->data || field.getText().empty()) return true;
    const auto* xyz = reinterpret_cast<const float*>(positions->data);
    const int32_t vertices = std::min<int32_t>(positions->count, field.glyphCount * 4);
    for (int32_t i = 0; i < vertices; ++i) {
        const Vector2 at = field.localToGlobal2D(true, false, xyz[i * 3], xyz[i * 3 + 1]);
        if (!rect.holds(at.x, at.y)) return false;
    }
    return true;
}

void layoutWalk(DisplayObject& object, Window& window, const LayoutRect& windowRect, const LayoutRect& screen,
                std::vector<std::string>& out) {
    if (!layoutShown(object)) return;
    const std::string windowName = window.getName().empty() ? window.getClassName() : window.getName();
    auto report = [&](const std::string& what) { out.push_back(what + " (window " + windowName + ")"); };
    if (auto* component = dynamic_cast<UIComponent*>(&object); component && component->isScrollPane()) {
        // The content is clipped to the viewport: the viewport must lie in the window.
        if (!windowRect.holds(layoutRectOf(object, object.width, object.height))) report("list past its window");
        return;
    }
    if (auto* field = dynamic_cast<TextField*>(&object)) {
        if (!layoutTextInside(*field, windowRect)) report("text \"" + field->getText() + "\" outside its window");
    }
    if (auto* button = dynamic_cast<Button*>(&object)) {
        auto* cap = dynamic_cast<LabelBox*>(button->promptGlyph.get());
        if (cap && layoutShown(*cap) && cap->width > 0.0f && cap->height > 0.0f) {
            const LayoutRect capRect = layoutRectOf(*cap, cap->width, cap->height);
            if (!screen.holds(capRect)) report("key cap off the screen");
            if (!windowRect.holds(capRect)) report("key cap outside its window");
            if (TextField* label = cap->label(); label && layoutShown(*label) && !layoutTextInside(*label, capRect)) {
                report("key cap text \"" + label->getText() + "\" off its cap");
            }
        }
    }
    for (int32_t i = 0; i < object.getNumChildren(); ++i) {
        if (DisplayObject* child = object.getChildAt(i)) layoutWalk(*child, window, windowRect, screen, out);
    }
}

}  // namespace

std::vector<std::string> screenLayoutProblems(const std::vector<UILayer2D*>& layers) {
    std::vector<std::string> out;
    const SafeAreaBounds& bounds = safeAreaBounds();
    const LayoutRect screen{-bounds.getX(), -bounds.getY(), -bounds.getX() + bounds.getScreenWidth(),
                            -bounds.getY() + bounds.getScreenHeight()};
    for (UILayer2D* layer : layers) {
        if (!layer) continue;
        for (const TypedReference<Window>& entry : layer->getWindows()) {
            Window* window = entry.get();
            // Open and settled: a window on its way in or out is scaled and faded.
            if (!window || !window->isOpen() || window->isOpening() || !layoutShown(*window)) continue;
            const LayoutRect windowRect = layoutRectOf(*window, window->width, window->height);
            layoutWalk(*window, *window, windowRect, screen, out);
        }
    }
    return out;
}

}  // namespace keld::app
