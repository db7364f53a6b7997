// Values with entrance animations, the easing names, nine-slice insets and
// aspect fitting; the reader is the one the display list calls, and what it
// stores plays when the object's transitions play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/Data.h"
#include "engine/display/AnimatedValue.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/component/UIComponent.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

constexpr int32_t kStyleValueX = LayoutValueKind::kX;
constexpr int32_t kStyleValueAlpha = LayoutValueKind::kAlpha;

class StyleValueTest : public UiTest {
protected:
    // The stored show transition of a kind, or null.
    static const TransitionRecord* stored(const DisplayObject& object, int32_t kind) {
        const TransitionRecord* found = nullptr;
        for (const TransitionRecord& record : object.transitions) {
            if (record.show->kind() == uint8_t(kind)) {
                EXPECT_EQ(found, nullptr) << "two records of kind " << kind;
                found = &record;
            }
        }
        return found;
    }
};

TEST_F(StyleValueTest, ABraceStoresTheEntranceAndAnswersTheFinalValue) {
    auto* object = addToLayer<UIComponent>();
    struct Row {
        const char* name;
        int32_t kind;
        const char* text;
        float answer, start, end, duration;
        int32_t easing;
        float delay;
    };
    const Row rows[] = {
        {"start only", kStyleValueAlpha, "1{0", 1, 0, 1, 0.25f, 2, 0},
        {"parameters", kStyleValueX, "100{0.5,boo,0.2{-50", 100, -50, 100, 0.5f, 17, 0.2f},
        {"duration only", kStyleValueX, "100{1{0", 100, 0, 100, 1, 2, 0},
        {"duration and easing", kStyleValueX, "100{1,sio{0", 100, 0, 100, 1, 6, 0},
        // Four parts: the second is the start, the parameters stay default.
        {"four parts", kStyleValueX, "10{20{30{40", 10, 20, 10, 0.25f, 2, 0},
        {"empty start", kStyleValueX, "0.5{", 240, 0, 240, 0.25f, 2, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        float* property = row.kind == kStyleValueX ? &object->x : &object->alpha;
        // Through the display list's reader: the UI's is installed.
        EXPECT_FLOAT_EQ(readAnimatedValue(row.kind, row.text, object, property), row.answer);
        const TransitionRecord* record = stored(*object, row.kind);
        ASSERT_NE(record, nullptr);
        EXPECT_FLOAT_EQ(record->show->startValue(), row.start);
        EXPECT_FLOAT_EQ(record->show->endValue(), row.end);
        EXPECT_FLOAT_EQ(record->show->duration(), row.duration);
        EXPECT_EQ(record->show->easing(), row.easing);
        EXPECT_FLOAT_EQ(record->delay, row.delay);
        EXPECT_FLOAT_EQ(record->offset, row.end - row.start);
        EXPECT_EQ(record->show->valueAddress(), property);
    }
    // The x record was replaced each time; alpha's is still there.
    EXPECT_EQ(object->transitions.size(), 2u);
    // Without an object or a brace: the plain layout value, nothing stored.
    EXPECT_FLOAT_EQ(readAnimatedValue(kStyleValueX, "0.5", object, &object->x), 240);
    EXPECT_FLOAT_EQ(readAnimatedValue(kStyleValueX, "0.5{0", nullptr, nullptr), 240);
    // Nor without a property to drive.
    EXPECT_FLOAT_EQ(readAnimatedValue(LayoutValueKind::kY, "5{0", object, nullptr), 5);
    EXPECT_EQ(object->transitions.size(), 2u);
}

TEST_F(StyleValueTest, StoredEntrancesPlayFromTheStartValueAfterTheirDelay) {
    auto* object = addToLayer<UIComponent>();
    object->alpha = readAnimatedValue(kStyleValueAlpha, "1{0", object, &object->alpha);
    object->x = readAnimatedValue(kStyleValueX, "100{0.5,boo,0.2{-50", object, &object->x);
    int32_t objectType = 0;
    EXPECT_FLOAT_EQ(UIComponent::readAnimatedValue(LayoutValueKind::kObjectType, "5{1", object,
                                                   reinterpret_cast<float*>(&objectType)),
                    5);
    objectType = 5;
    // Shown as a window shows it: hidden first, then played in.
    object->playTransitionsOut(0);
    frames().run(1.0);
    EXPECT_FLOAT_EQ(object->playTransitionsIn(0), 0.7f);
    EXPECT_FLOAT_EQ(object->alpha, 0);
    EXPECT_FLOAT_EQ(object->x, -50);
    EXPECT_EQ(objectType, 1);
    frames().run(0.1);
    EXPECT_GT(object->alpha, 0.0f);
    EXPECT_LT(object->alpha, 1.0f);
    EXPECT_FLOAT_EQ(object->x, -50);
    frames().run(0.7);
    EXPECT_FLOAT_EQ(object->alpha, 1);
    EXPECT_FLOAT_EQ(object->x, 100);
    EXPECT_EQ(objectType, 5);
}

TEST_F(StyleValueTest, EasingNames) {
    const std::vector<std::pair<const char*, int32_t>> names = {
        {"ri", 1},  {"ro", 2},    {"rio", 3},  {"si", 4},   {"so", 5},    {"sio", 6},  {"boi", 16}, {"boo", 17},
        {"boio", 18}, {"bai", 19}, {"bao", 20}, {"baio", 21}, {"BAO", 20},  {"Sio", 6},  {"rx", 2},   {"b", 2},
        {"7", 7},   {"x", 0},     {"40", 2},   {"", 2},     {"21", 21},   {"22", 2},   {"-1", 2},   {"0", 0},
        {"3.9", 3}, {"99999999999999999999", 2},
    };
    for (const auto& [text, code] : names) EXPECT_EQ(UIComponent::easingFromName(text), code) << '"' << text << '"';
}

TEST_F(StyleValueTest, NineSliceInsetsAndTheSpritesGrid) {
    struct Row {
        const char* horizontal;
        const char* vertical;
        NineSliceInsets expected;
    };
    // (horizontal first, second, vertical first, second) on 200 x 100.
    const Row rows[] = {
        {"10", "", {10, 10, 0, 0}},
        {"0.25,0.5", "", {50, 100, 0, 0}},
        {"", "1", {0, 0, 1, 1}},
        {"", "0.5", {0, 0, 50, 50}},
        {"1 0, 2 0", "3,4,5", {10, 20, 3, 4}},
        {",", "", {0, 0, 0, 0}},
        {"-5,abc", "", {-5, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.horizontal) + " / " + row.vertical);
        const NineSliceInsets insets = UIComponent::readNineSliceInsets(row.horizontal, row.vertical, 200, 100);
        EXPECT_FLOAT_EQ(insets.horizontalFirst, row.expected.horizontalFirst);
        EXPECT_FLOAT_EQ(insets.horizontalSecond, row.expected.horizontalSecond);
        EXPECT_FLOAT_EQ(insets.verticalFirst, row.expected.verticalFirst);
        EXPECT_FLOAT_EQ(insets.verticalSecond, row.expected.verticalSecond);
    }

    addTexture("panel", 64, 32);
    auto* panel = addToLayer<UIComponent>();
    panel->setTexture("panel");
    ASSERT_EQ(panel->width, 64.0f);
    Data entry;
    EXPECT_FALSE(UIComponent::readNineSlice(panel, entry, ""));
    entry.child("9h").setText("0");
    EXPECT_FALSE(UIComponent::readNineSlice(panel, entry, ""));
    EXPECT_FALSE(panel->isNineSlice());
    // The second vertical inset is the top one.
    entry.child("9h_on").setText("4,6");
    entry.child("9v_on").setText("2,8");
    EXPECT_TRUE(UIComponent::readNineSlice(panel, entry, "_on"));
    EXPECT_TRUE(panel->isNineSlice());
    EXPECT_FLOAT_EQ(panel->insetLeft, 4);
    EXPECT_FLOAT_EQ(panel->insetRight, 6);
    EXPECT_FLOAT_EQ(panel->insetBottom, 2);
    EXPECT_FLOAT_EQ(panel->insetTop, 8);
    // "9h" alone: the vertical insets are raised to the sprite's least.
    entry.child("9h").setText("10");
    EXPECT_TRUE(UIComponent::readNineSlice(panel, entry, ""));
    EXPECT_FLOAT_EQ(panel->insetLeft, 10);
    EXPECT_FLOAT_EQ(panel->insetRight, 10);
    EXPECT_FLOAT_EQ(panel->insetTop, 1);
}

TEST_F(StyleValueTest, FitAspectFillsOrFitsTheOldAspect) {
    struct Row {
        const char* name;
        float w, h;
        bool fill;
        float oldW, oldH;
        bool changed;
        float newW, newH;
    };
    const Row rows[] = {
        {"width changed", 200, 50, true, 100, 50, true, 200, 100},
        {"both, fill", 200, 200, true, 100, 50, true, 400, 200},
        {"both, fit", 200, 200, false, 100, 50, true, 200, 100},
        {"both, fit, taller", 400, 100, false, 100, 50, true, 200, 100},
        {"unchanged", 100, 50, true, 100, 50, false, 100, 50},
        {"no height", 200, 0, true, 100, 50, true, 200, 100},
        {"no height, same width", 100, 0, true, 100, 50, false, 100, 0},
        {"height changed", 100, 80, true, 100, 50, true, 160, 80},
        {"no width", 0, 80, true, 100, 50, true, 160, 80},
        {"no width, same height", 0, 50, true, 100, 50, false, 0, 50},
        {"nothing", 0, 0, true, 100, 50, false, 0, 0},
        {"no old width", 200, 100, true, 0, 50, true, 200, 200},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* component = make<UIComponent>();
        component->setSize(row.w, row.h);
        DisplayObject::flushInvalidations();
        EXPECT_EQ(UIComponent::fitAspect(component, row.fill, row.oldW, row.oldH), row.changed);
        EXPECT_FLOAT_EQ(component->width, row.newW);
        EXPECT_FLOAT_EQ(component->height, row.newH);
        EXPECT_EQ(DisplayObject::dimensionsInvalidatedList.contains(component), row.changed);
    }
}

TEST_F(StyleValueTest, AnObjectTypeOutsideInt32ReadsAsZero) {
    auto* field = addToLayer<TextField>();
    Data entry;
    entry.child("otype").setText("3e10");
    field->applyAttributes(entry);
    EXPECT_EQ(field->objectType, 0);
    entry.child("otype").setText("12");
    field->applyAttributes(entry);
    EXPECT_EQ(field->objectType, 12);
}

}  // namespace
}  // namespace keld::testing
