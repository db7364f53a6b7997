// Layout values: the unit language of positions and sizes against the UI
// bounds, the screen and the parent, with inset offsets, comma terms by
// data-file version and global UI variables; read the same under a German
// LC_NUMERIC and whichever bounds object gives the same rectangle.
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/data/GlobalUIVariables.h"
#include "engine/display/AnimatedValue.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/ui/component/LayoutText.h"
#include "engine/ui/component/UIComponent.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

using K = int32_t;
constexpr K kX = LayoutValueKind::kX, kY = LayoutValueKind::kY, kW = LayoutValueKind::kWidth,
            kH = LayoutValueKind::kHeight, kAlpha = LayoutValueKind::kAlpha;

struct Case {
    K kind;
    const char* text;
    float expected;
};

// Bounds 1000 x 600 whose corner is at (40, 0) on a 1080 x 600 screen.
const std::vector<Case> kBoundsTable = {
    {kX, "0.5", 500},      {kX, "500", 500},      {kX, "0.5h", 300},     {kX, "0l", -40},      {kX, "1.0r", 1040},
    {kX, "0.25,10", 260},  {kX, "0lo", 40},       {kW, "1", 1000},       {kW, "1.0", 1000},    {kW, "2", 2},
    {kW, "2.0", 2000},     {kW, "1lr", 1080},     {kW, "0.5g", 540},     {kY, "0.5w", 500},    {kH, "0.5", 300},
    {kAlpha, "0.5", 0.5f}, {kW, "0.5,10,20", 520}, {kX, "1e400", 0},     {kX, "abc", 0},       {kX, "", 0},
    {kX, "  -0.5", -500},  {kX, "+20", 20},       {kX, "100,0.5", 100.5f},       {kW, "0", 0},          {kW, "-1", -1},       {kX, "1e39", 0},
};

class LayoutValueTest : public ::testing::Test {
protected:
    void SetUp() override {
        bounds.x = 40;
        bounds.w = 1000;
        bounds.h = 600;
        bounds.screenW = 1080;
        bounds.screenH = 600;
        savedBounds = uiBounds();
        setUIBounds(&bounds);
    }
    // The bounds go back as they were: later tests lay out on them.
    void TearDown() override {
        setUIBounds(savedBounds);
        clearGlobalUIVariables();
        clearDataFiles();
        resetDeviceValues();
        safeAreaBounds().setInsets(0, 0, 0, 0);
    }

    static float eval(K kind, const char* text, const DisplayObject* component = nullptr) {
        return UIComponent::evaluateLayoutValue(kind, text, component);
    }
    static void expectTable(const std::vector<Case>& table, const DisplayObject* component = nullptr) {
        for (const Case& c : table) {
            EXPECT_FLOAT_EQ(eval(c.kind, c.text, component), c.expected) << "kind " << c.kind << " \"" << c.text << "\"";
        }
    }
    static void defineVariables(const std::vector<std::pair<const char*, const char*>>& variables) {
        Data entry;
        for (const auto& [name, text] : variables) entry.child(name).setText(text);
        setGlobalUIVariables(entry);
    }
    static void useVersion(int version) {
        const std::string name = "layout_v" + std::to_string(version);
        ASSERT_TRUE(installDataFile(name, "<keld><version>" + std::to_string(version) + "</version></keld>"));
        loadDataFile(name);
        ASSERT_EQ(currentDataFileVersion(), version);
    }

    FixedUIBounds bounds;
    IUIBounds* savedBounds = nullptr;
};

TEST_F(LayoutValueTest, TheBoundsTableHoldsForEveryWayOfGivingTheBounds) {
    {
        SCOPED_TRACE("fixed bounds, UI scale 1");
        expectTable(kBoundsTable);
    }
    {
        // Twice the stage units per UI unit: the same rectangle in UI units.
        SCOPED_TRACE("fixed bounds, UI scale 2");
        bounds.uiScale = 2;
        bounds.x = 80;
        bounds.w = 2000;
        bounds.h = 1200;
        expectTable(kBoundsTable);
    }
    {
        SCOPED_TRACE("safe-area bounds");
        setStageSize(1080, 600);
        safeAreaBounds().setInsets(40.0f / 1080.0f, 40.0f / 1080.0f, 0, 0);
        safeAreaBounds().applySafeArea();
        setUIBounds(&safeAreaBounds());
        expectTable(kBoundsTable);
    }
}

TEST_F(LayoutValueTest, AGermanNumericLocaleChangesNothing) {
    const std::string previous = setlocale(LC_NUMERIC, nullptr);
    if (!setlocale(LC_NUMERIC, "de_DE.UTF-8") && !setlocale(LC_NUMERIC, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale installed";
    expectTable(kBoundsTable);
    EXPECT_FLOAT_EQ(leadingNumber("0.5"), 0.5f);
    setlocale(LC_NUMERIC, previous.c_str());
}

TEST_F(LayoutValueTest, VerticalInsetsParentUnitsAndLettersOfTheOtherAxis) {
    // Bounds 1000 x 560 at (40, 20) on 1080 x 600: every inset is there.
    bounds.y = 20;
    bounds.h = 560;
    DisplayObject parent;
    DisplayObject child;
    parent.width = 200;
    parent.height = 50;
    parent.addChild(&child);
    DisplayObject orphan;
    const std::vector<Case> withParent = {
        {kY, "0b", -20},    {kY, "1.0t", 580},  {kH, "1bt", 600},  {kY, "0bo", 20},     {kH, "0.5g", 300},
        {kY, "0.5", 280},   {kX, "0.5b", 500},  {kY, "0.5l", 280}, {kX, "0.5p", 100},   {kY, "0.5p", 25},
        {kX, "p0.5", 100},  {kW, "1p", 200},    {kY, "1.0tb", 560}, {kY, "0.5,5,10", 290}, {kH, "0.5bo", 260},
    };
    expectTable(withParent, &child);
    // Without a parent "p" stays a letter: after the number it ends it,
    // before it there is no number.
    const std::vector<Case> withoutParent = {{kX, "0.5p", 500}, {kX, "p0.5", 0}, {kW, "1p", 1000}};
    expectTable(withoutParent, &orphan);
    expectTable(withoutParent, nullptr);
    parent.removeChild(&child);
}

TEST_F(LayoutValueTest, CommaTermsFollowTheDataFileVersion) {
    EXPECT_FLOAT_EQ(eval(kW, "0.5,10,20"), 520);
    useVersion(1);
    // The second term joins the unit, the later ones the offset.
    EXPECT_FLOAT_EQ(eval(kW, "0.5,10,20"), 525);
    EXPECT_FLOAT_EQ(eval(kX, "0.25,10"), 252.5f);
    EXPECT_FLOAT_EQ(eval(kX, "100,10,5,5"), 110);
    useVersion(2);
    EXPECT_FLOAT_EQ(eval(kW, "0.5,10,20"), 520);
}

TEST_F(LayoutValueTest, VariablesReplaceWholeTermsBeforeAnyLetterIsRead) {
    EXPECT_FLOAT_EQ(eval(kX, "size"), 0);
    defineVariables({{"size", "0.05"}, {"wh", "0.25"}, {"self", "self"}, {"half", "0.5"}, {"blank", ""}});
    EXPECT_FLOAT_EQ(eval(kX, "size"), 50);
    EXPECT_FLOAT_EQ(eval(kX, "size,10"), 60);
    EXPECT_FLOAT_EQ(eval(kX, "10,size"), 10.05f);
    EXPECT_FLOAT_EQ(eval(kX, "sizes"), 0);
    // Unit letters only: still a variable name.
    EXPECT_FLOAT_EQ(eval(kX, "wh"), 250);
    // A variable that names itself is read once: "self" holds an "l".
    EXPECT_FLOAT_EQ(eval(kX, "self"), -40);
    EXPECT_FLOAT_EQ(eval(kX, "blank,10"), 10);
    // Plain kinds take a variable as the whole text only.
    EXPECT_FLOAT_EQ(eval(kAlpha, "half"), 0.5f);
    EXPECT_FLOAT_EQ(eval(kAlpha, "half,1"), 0);
    // Without variables the bounds table is unchanged.
    clearGlobalUIVariables();
    expectTable(kBoundsTable);
}

TEST_F(LayoutValueTest, NumbersReadAsTheCLocaleAndNeverInfinite) {
    const std::vector<std::pair<const char*, float>> numbers = {
        {"1.5", 1.5f}, {" \t2", 2},   {"-.5", -0.5f}, {".5x", 0.5f}, {"5.", 5},       {"1e3", 1000}, {"1e", 1},
        {"1e+2", 100}, {"--1", 0},    {"+-1", 0},     {".", 0},      {"inf", 0},      {"nan", 0},    {"0x10", 0},
        {"1e38", 1e38f}, {"3.5e38", 0}, {"-1e39", 0}, {"1e-400", 0}, {"1,5", 1},      {"", 0},
    };
    for (const auto& [text, expected] : numbers) EXPECT_FLOAT_EQ(leadingNumber(text), expected) << text;
    // Short decimals take a quicker path than from_chars: the same double,
    // then the same float.
    std::mt19937 random(11);
    for (int i = 0; i < 20000; ++i) {
        const int digits = 1 + int(random() % 17);
        std::string text;
        for (int d = 0; d < digits; ++d) text.push_back(char('0' + random() % 10));
        if (random() % 4) text.insert(random() % (text.size() + 1), ".");
        double expected = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_EQ(leadingNumber(text), float(expected)) << text;
    }
    const std::vector<std::pair<const char*, int32_t>> objectTypes = {
        {"7", 7}, {"-7.9", -7}, {"2147483520", 2147483520}, {"3e10", 0}, {"-3e10", 0}, {"1e400", 0}};
    for (const auto& [text, expected] : objectTypes) {
        EXPECT_EQ(objectTypeFromValue(eval(LayoutValueKind::kObjectType, text)), expected) << text;
    }
    EXPECT_EQ(objectTypeFromValue(std::numeric_limits<float>::quiet_NaN()), 0);
    // Sums and products that leave the float range read as 0.
    EXPECT_FLOAT_EQ(eval(kX, "3e38.,3e38,3e38"), 0);
    EXPECT_FLOAT_EQ(eval(kW, "2e38,3e38,3e38"), 0);
}

}  // namespace
}  // namespace keld::testing
