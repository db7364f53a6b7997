// The game-pad map: its rows, their actions from the layer stack, their
// places and the map's size.
#include "engine/ui/input/GamePadMap.h"

#include <algorithm>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/display/text/TextField.h"
#include "engine/input/GamePad.h"
#include "engine/input/actions/InputActionController.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/layout/Layout.h"

namespace keld {

namespace {

constexpr float kPadMapStartWidth = 135.0f;
constexpr float kPadMapStartHeight = 180.0f;
constexpr int32_t kPadMapLabelSize = 10;

void padMapSetAlpha(DisplayObject* object, float value) {
    globalAnimator().stopPropertyAnimationsOf(object, &object->alpha);
    object->alpha = value;
    object->invalidateAnimated(AnimatedProperty::Alpha);
}

// The label sits before the glyph for the buttons on the pad's left side.
bool padMapLabelFirst(int32_t button) { return button >= kPadX && button <= kPadLeftTrigger; }

}  // namespace

GamePadMap::GamePadMap(const std::string& fontOrStyle) {
    className_ = "GamePadMap";
    width = kPadMapStartWidth;
    height = kPadMapStartHeight;
    container = new DisplayObject();
    addChild(container);
    for (int32_t i = 0; i < kRowCount; ++i) {
        auto* row = new Layout(1, 5.0f, 0.0f);
        row->alignment = Layout::kAlignCentre;
        auto* glyph = new Button();
        glyph->setInputAction(legacyInputName(i));
        glyph->setSize(cellWidth, cellHeight);
        auto* label = new TextField(fontOrStyle, kPadMapLabelSize, 8, 9);
        if (padMapLabelFirst(i)) {
            row->addChild(label);
            row->addChild(glyph);
        } else {
            row->addChild(glyph);
            row->addChild(label);
        }
        labels[i] = label;
        rows[i] = row;
        container->addChild(row);
    }
    relayout();
    onPadConnectionChanged(nullptr);
    inputBindingsDispatcher().addEventListener(INPUT_BINDINGS_CHANGED,
                                               SpecificFunctor<GamePadMap, Event*>(this, &GamePadMap::onActionsChanged));
    IGamePad* pad = IGamePad::current();
    listenedPad_.reset(pad);
    const auto onPad = SpecificFunctor<GamePadMap, Event*>(this, &GamePadMap::onPadConnectionChanged);
    pad->events.addEventListener(GAME_PAD_CONNECTED, onPad);
    pad->events.addEventListener(GAME_PAD_DISCONNECTED, onPad);
}

GamePadMap::~GamePadMap() {
    inputBindingsDispatcher().removeEventListener(
        INPUT_BINDINGS_CHANGED, SpecificFunctor<GamePadMap, Event*>(this, &GamePadMap::onActionsChanged));
    // The pad service may have been replaced (and deleted) since.
    if (auto* pad = listenedPad_.as<IGamePad>()) {
        const auto onPad = SpecificFunctor<GamePadMap, Event*>(this, &GamePadMap::onPadConnectionChanged);
        pad->events.removeEventListener(GAME_PAD_CONNECTED, onPad);
        pad->events.removeEventListener(GAME_PAD_DISCONNECTED, onPad);
    }
}

// --- Hiding ----------------------------------------------------------------------------------------------

void GamePadMap::hideRow(int32_t button) {
    if (button < 0 || button >= kRowCount || !rows[button]) return;
    padMapSetAlpha(rows[button], 0.0f);
}

void GamePadMap::hideShoulderButtons() {
    hideRow(kPadLeftShoulder);
    hideRow(kPadRightShoulder);
    relayout();
}

void GamePadMap::hideTriggers() {
    hideRow(kPadLeftTrigger);
    hideRow(kPadRightTrigger);
    relayout();
}

void GamePadMap::hideButtonRow(int32_t button) {
    if (button < 0 || button >= kRowCount || !rows[button]) return;
    hideRow(button);
    relayout();
}

void GamePadMap::excludeAction(const std::string& name) {
    excludedActions.insert(name);
    relayout();
}

// --- Layout ----------------------------------------------------------------------------------------------

void GamePadMap::relayout() {
    // One walk of the stack, top first, finds the first action on each
    // shown row's button.
    std::array<InputAction*, kRowCount> found{};
    int32_t wanted = 0;
    for (int32_t i = 0; i < kRowCount; ++i) {
        if (rows[i] && rows[i]->alpha > 0.0f) ++wanted;
    }
    if (wanted > 0) {
        // The pad buttons are read every pass: a binding may change without
        // the stack changing.
        for (InputAction* action : stackedActions()) {
            const int32_t b = action->padButton;
            if (b < 0 || b >= kRowCount || found[b] || !rows[b] || !(rows[b]->alpha > 0.0f)) continue;
            found[b] = action;
            if (--wanted == 0) break;
        }
    }

    const float w = width, c = cellWidth, h = cellHeight, g = gap;
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    for (int32_t i = 0; i < kRowCount; ++i) {
        Layout* row = rows[i];
        if (!row || !(row->alpha > 0.0f)) continue;
        if (InputAction* action = found[i]) {
            row->setVisible(excludedActions.count(action->name) != 0 ? 0 : 1);
            std::string name = action->getDisplayName();
            if (name != labels[i]->getText()) labels[i]->setText(name);
        }
        const RowMeasure measure = measureRow(i);
        if (!(measure == arrangedMeasures_[i])) {
            row->arrange();
            arrangedMeasures_[i] = measure;
        }
        if (row->getArrangedCount() < 1) continue;
        const float rw = row->width;
        float x = 0.0f, y = 0.0f;
        switch (i) {
            case kPadA: x = w / 2 - c / 2; y = 0.0f; break;
            case kPadB: x = w / 2 + g + 10; y = h + g - 9; break;
            case kPadX: x = w / 2 - rw - g - 10; y = h + g - 9; break;
            case kPadY: x = w / 2 - rw + c / 2; y = 2 * (h + g) - 18; break;
            case kPadLeftShoulder: x = w / 2 - rw - g; y = 3 * (h + g) - 18; break;
            case kPadLeftTrigger: x = w / 2 - rw - g; y = 4 * (h + g) - 18; break;
            case kPadRightShoulder: x = w / 2 + g; y = 3 * (h + g) - 18; break;
            default: x = w / 2 + g; y = 4 * (h + g) - 18; break;
        }
        row->setPosition(x, y, row->z);
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x + rw);
        maxY = std::max(maxY, y + row->height);
    }
    width = maxX - minX;
    height = maxY - minY;
    invalidateAnimated(AnimatedProperty::Dimension);
}

const std::vector<InputAction*>& GamePadMap::stackedActions() {
    const InputActionController* controller = InputActionController::instance();
    const uint32_t version = controller->stackVersion(), generation = actionLayerRegistryGeneration();
    if (stackedValid_ && version == stackedVersion_ && generation == stackedGeneration_) return stacked_;
    stacked_.clear();
    StackedActionIterator walk = controller->beginActionIteration();
    while (InputAction* action = walk.next()) stacked_.push_back(action);
    stackedVersion_ = version;
    stackedGeneration_ = generation;
    stackedValid_ = true;
    return stacked_;
}

GamePadMap::RowMeasure GamePadMap::measureRow(int32_t button) {
    RowMeasure m;
    Layout* row = rows[button];
    const int32_t count = std::min(row->getNumChildren(), 2);
    for (int32_t c = 0; c < count; ++c) {
        DisplayObject* item = row->getChildAt(c);
        const Vector2 size = row->measureChild(item, false);
        float* out = m.values + c * 4;
        out[0] = size.x;
        out[1] = size.y;
        out[2] = item->scaleX;
        out[3] = item->scaleY;
    }
    return m;
}

void GamePadMap::onActionsChanged(Event*) { relayout(); }

void GamePadMap::onPadConnectionChanged(Event*) {
    if (IGamePad::current()->isConnected(0)) {
        padMapSetAlpha(container, 1.0f);
        relayout();
    } else {
        padMapSetAlpha(container, 0.0f);
    }
}

}  // namespace keld
