// The check scene's game-pad map on the right of its 2D layer, above the
// buttons: shown while a pad is attached, naming what each pad button does.
// Showing it logs one line with the rows' names.
#include <string>

#include "app/scenes/CheckScene.h"
#include "engine/app/Device.h"
#include "engine/core/os/Log.h"
#include "engine/display/Layer2D.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/input/GamePadMap.h"

namespace keld::app {

namespace {

constexpr const char* kPadMapRowNames[GamePadMap::kRowCount] = {"A", "B", "X", "Y", "LB", "LT", "RB", "RT"};
constexpr float kPadMapAboveButtons = 8.0f;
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
};

}  // namespace

void CheckScene::addPadMap() {
    Layer2D* overlay = overlay_.get();
    if (!overlay) return;
    auto* map = new CheckScenePadMap(kLabelFont);
    const Vector2 corner = buttonCorner(kCheckSceneButtonCount - 1, screenWidth());
    map->setPosition(corner.x + CheckSceneLayout::kButtonWidth - map->width,
                     corner.y + CheckSceneLayout::kButtonHeight + kPadMapAboveButtons, 0.0f);
    overlay->addChild(map);
    padMap_.reset(map);
}

}  // namespace keld::app
