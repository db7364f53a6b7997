// The check scene's game-pad map on the right half of its 2D layer, above
// the stick and below the badges, scaled down to fit there: shown while a
// pad is attached, naming what each pad button does. Showing it logs one
// line with the rows' names.
#include <algorithm>
#include <string>

#include "app/scenes/CheckScene.h"
#include "app/scenes/CheckSceneTextures.h"
#include "engine/app/Device.h"
#include "engine/core/os/Log.h"
#include "engine/display/Layer2D.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/input/GamePadMap.h"
#include "engine/ui/layout/Layout.h"

namespace keld::app {

namespace {

constexpr const char* kPadMapRowNames[GamePadMap::kRowCount] = {"A", "B", "X", "Y", "LB", "LT", "RB", "RT"};
constexpr float kPadMapLabelWidth = 90.0f;
constexpr float kPadMapLabelHeight = 16.0f;

class CheckScenePadMap : public GamePadMap {
public:
    explicit CheckScenePadMap(const std::string& font) : GamePadMap(font) {
        // A field without a box lays out nothing; the rows measure the text.
        for (TextField* label : labels) {
            label->width = kPadMapLabelWidth;
            label->height = kPadMapLabelHeight;
            label->setColorHex(kLabelRgb);
            label->setIgnoreLighting(true);
        }
        relayout();
    }

    // Rows are placed with the previous pass's width: the second pass
    // settles a change before the map is fitted.
    void relayout() override {
        GamePadMap::relayout();
        GamePadMap::relayout();
        fitIntoItsBox();
    }

    void onPadConnectionChanged(Event* event) override {
        const bool wasShown = container && container->alpha > 0.0f;
        GamePadMap::onPadConnectionChanged(event);
        const bool shown = container && container->alpha > 0.0f;
        if (shown == wasShown) return;
        if (!shown) {
            logMessage("check scene: pad map hidden");
            return;
        }
        std::string line;
        for (int32_t b = 0; b < kRowCount; ++b) {
            if (!line.empty()) line += ", ";
            line += kPadMapRowNames[b];
            line += " ";
            line += labels[b]->getText();
        }
        logMessage("check scene: pad map shown: %s", line.c_str());
    }

private:
    // Right-aligned on the box's bottom edge, never larger than made.
    void fitIntoItsBox() {
        using L = CheckSceneLayout;
        float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
        for (const Layout* row : rows) {
            if (!row || !(row->alpha > 0.0f) || row->getArrangedCount() < 1) continue;
            minX = std::min(minX, row->x);
            minY = std::min(minY, row->y);
            maxX = std::max(maxX, row->x + row->width);
            maxY = std::max(maxY, row->y + row->height);
        }
        float badgeHeight = 0.0f;
        for (const AtlasFrameBox& badge : kAtlasFrames) badgeHeight = std::max(badgeHeight, float(badge.height));
        const Vector2 size = CheckScene::overlaySize();
        const float right = size.x - L::kOverlayMargin;
        const float left = size.x * 0.5f + L::kOverlayMargin;
        const float bottom = CheckScene::stickCorner(size.x).y + L::kStickSize + L::kOverlayMargin;
        const float top = size.y - 2.0f * L::kOverlayMargin - badgeHeight;
        float scale = 1.0f;
        if (maxX - minX > 0.0f) scale = std::min(scale, (right - left) / (maxX - minX));
        if (maxY - minY > 0.0f) scale = std::min(scale, (top - bottom) / (maxY - minY));
        scale = std::max(scale, 0.1f);
        setScale(scale, scale, 1.0f);
        setPosition(right - maxX * scale, bottom - minY * scale, 0.0f);
    }
};

}  // namespace

void CheckScene::addPadMap() {
    Layer2D* overlay = overlay_.get();
    if (!overlay) return;
    auto* map = new CheckScenePadMap(kLabelFont);
    overlay->addChild(map);
    padMap_.reset(map);
}

}  // namespace keld::app
