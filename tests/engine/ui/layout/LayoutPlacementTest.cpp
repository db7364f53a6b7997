// Placement by the layout manager: the anchor kinds, mirroring, stored
// positions, text fields, anchor chains, gliding, stretching, the change
// watch, show and hide, and entrance motions handed to the offsets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/component/UIComponent.h"
#include "engine/ui/layout/LayoutManager.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

struct PlacementAnchorCase {
    int32_t kind;
    float x, y;
};

class LayoutPlacementTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        manager = std::make_unique<LayoutManager>();
    }
    void TearDown() override {
        manager.reset();
        UiTest::TearDown();
    }
    // A fill of that size on the layer at (x, y).
    Fill* fillAt(float w, float h, float x = 0.0f, float y = 0.0f) {
        auto* fill = addToLayer<Fill>(0xFFFFFF, w, h, 1.0f);
        fill->setPosition(x, y, 0.0f);
        return fill;
    }

    std::unique_ptr<LayoutManager> manager;
};

TEST_F(LayoutPlacementTest, EveryAnchorKindAgainstAParent) {
    // A 100 x 50 component in a 300 x 200 parent at (0, 0).
    const std::vector<PlacementAnchorCase> cases = {
        {0, 0, 150},     {1, 100, 150},  {2, 200, 150},  {3, 0, 75},      {4, 100, 75},   {5, 200, 75},
        {6, 0, 0},       {7, 100, 0},    {8, 200, 0},    {9, 0, 0},       {10, 300, 200}, {11, -100, 200},
        {12, 100, 200},  {13, 300, 200}, {14, -100, 75}, {15, 300, 75},   {16, -100, -50}, {17, 100, -50},
        {18, 0, 0},      {19, 0, 150},   {20, 200, 200}, {21, 0, -50},    {22, 200, -50}, {23, -100, 150},
        {24, -100, 0},   {25, 300, 150}, {26, 300, 0},   {27, 0, 0},      {40, 0, 0},     {-3, 0, 0},
    };
    Fill* parent = fillAt(300, 200);
    manager->addComponent(parent, "parent", 6, false, 0.0f, 0.0f, 0.0f);
    for (const PlacementAnchorCase& c : cases) {
        Fill* component = fillAt(100, 50, 3, 3);
        const std::string name = "kind" + std::to_string(c.kind);
        manager->addComponentTo(component, name, parent, c.kind, false, 0.0f, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(component->x, c.x) << "kind " << c.kind;
        EXPECT_FLOAT_EQ(component->y, c.y) << "kind " << c.kind;
    }
}

TEST_F(LayoutPlacementTest, OffsetsPivotsAndAMovedParent) {
    Fill* parent = fillAt(300, 200);
    manager->addComponent(parent, "parent", 6, false, 0.0f, 0.0f, 0.0f);
    Fill* centred = fillAt(100, 50);
    manager->addComponentTo(centred, "centred", parent, 4, false, 10.0f, -5.0f, 0.0f);
    EXPECT_FLOAT_EQ(centred->x, 110.0f);
    EXPECT_FLOAT_EQ(centred->y, 70.0f);

    // The parent's position counts, less its pivot; the component's pivot
    // is added, scaled with it.
    Fill* pivoted = fillAt(100, 50);
    pivoted->pivotX = 4.0f;
    pivoted->pivotY = 2.0f;
    pivoted->setScale(2.0f, 2.0f, 1.0f);
    manager->addComponentTo(pivoted, "pivoted", parent, 6, true, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(pivoted->x, 8.0f);
    EXPECT_FLOAT_EQ(pivoted->y, 4.0f);
    parent->setPosition(20.0f, 30.0f, 0.0f);
    parent->pivotX = 5.0f;
    manager->relayoutComponent("pivoted");
    EXPECT_FLOAT_EQ(pivoted->x, 20.0f - 5.0f + 8.0f);
    EXPECT_FLOAT_EQ(pivoted->y, 30.0f + 4.0f);
}

TEST_F(LayoutPlacementTest, AMirroredComponentSitsItsWidthFurtherRight) {
    Fill* parent = fillAt(300, 200);
    manager->addComponent(parent, "parent", 6, false, 0.0f, 0.0f, 0.0f);
    // Right-edge kinds move a mirrored component by its width; the others
    // (unscaled) leave it where an unmirrored one sits.
    for (int32_t kind : {2, 5, 8, 20, 22, 25, 26, 0, 6, 10, 13}) {
        const bool mirroredKind = kind != 0 && kind != 6 && kind != 10 && kind != 13;
        for (bool scaled : {false, true}) {
            // Scaled, W carries the negative scale: kinds whose x holds no
            // -W (25, 26) then move left, as the table's rule reads.
            if (scaled && (!mirroredKind || kind == 25 || kind == 26)) continue;
            Fill* plain = fillAt(100, 50);
            Fill* mirrored = fillAt(100, 50);
            mirrored->setScale(-1.0f, 1.0f, 1.0f);
            manager->addComponentTo(plain, "plain", parent, kind, scaled, 0.0f, 0.0f, 0.0f);
            manager->addComponentTo(mirrored, "mirrored", parent, kind, scaled, 0.0f, 0.0f, 0.0f);
            EXPECT_FLOAT_EQ(mirrored->x - plain->x, mirroredKind ? 100.0f : 0.0f) << "kind " << kind << " scaled "
                                                                                 << scaled;
        }
    }
}

TEST_F(LayoutPlacementTest, AStoredPositionNeedsBothCoordinates) {
    Fill* fill = fillAt(100, 50);
    LayoutEntry* entry = manager->addComponent(fill, "f", 6, false, 5.0f, 6.0f, 0.0f);
    entry->storedX = 77.0f;
    manager->layoutAll();
    EXPECT_FLOAT_EQ(fill->x, 5.0f);
    EXPECT_FLOAT_EQ(manager->getComponentPosition(*entry).x, 5.0f);
    entry->storedY = 88.0f;
    manager->layoutAll();
    EXPECT_FLOAT_EQ(fill->x, 77.0f);
    EXPECT_FLOAT_EQ(fill->y, 88.0f);
    // The default position ignores what is stored.
    EXPECT_FLOAT_EQ(manager->computeDefaultPositionOf("f").x, 5.0f);
    EXPECT_FLOAT_EQ(manager->computeDefaultPositionOf("nobody").x, 0.0f);

    Fill* copy = fillAt(100, 50);
    manager->addComponent(copy, "copy", 6, false, 0.0f, 0.0f, 0.0f);
    manager->copyStoredPosition("copy", "f");
    EXPECT_FLOAT_EQ(copy->x, 77.0f);
    EXPECT_FLOAT_EQ(copy->y, 88.0f);
}

TEST_F(LayoutPlacementTest, TextFieldsAreMeasuredByTextOrBoxByAlignment) {
    Fill* parent = fillAt(300, 200);
    manager->addComponent(parent, "parent", 6, false, 0.0f, 0.0f, 0.0f);
    auto* field = addToLayer<TextField>(std::string("Arial.ttf"), 10, 8, 9);
    field->width = 200;
    field->height = 40;
    field->setText("Gold");
    const float textWidth = field->getTextWidth(false);
    ASSERT_GT(textWidth, 0.0f);
    ASSERT_LT(textWidth, 200.0f);
    field->alignX = 3;
    manager->addComponentTo(field, "field", parent, 8, false, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(field->x, 300.0f - 200.0f);
    field->alignX = 2;
    manager->relayoutComponent("field");
    EXPECT_FLOAT_EQ(field->x, 300.0f - textWidth);
}

TEST_F(LayoutPlacementTest, AChainIsPlacedFromItsOutermostAnchor) {
    // Names sort C's entry first, A's last.
    Fill* a = fillAt(10, 10);
    Fill* b = fillAt(10, 10);
    Fill* c = fillAt(10, 10);
    LayoutEntry* entryA = manager->addComponent(a, "z_a", 6, false, 0.0f, 0.0f, 0.0f);
    manager->addComponentTo(b, "m_b", a, 10, false, 0.0f, 0.0f, 0.0f);
    manager->addComponentTo(c, "a_c", b, 10, false, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(c->x, 20.0f);
    entryA->offsetX = 50.0f;
    manager->layoutAll();
    EXPECT_FLOAT_EQ(a->x, 50.0f);
    EXPECT_FLOAT_EQ(b->x, 60.0f);
    EXPECT_FLOAT_EQ(c->x, 70.0f);
}

TEST_F(LayoutPlacementTest, AnchorsPointingAtEachOtherEndThePass) {
    Fill* a = fillAt(10, 10);
    Fill* b = fillAt(10, 10);
    manager->addComponent(a, "a", 6, false, 0.0f, 0.0f, 0.0f);
    manager->addComponentTo(b, "b", a, 10, false, 0.0f, 0.0f, 0.0f);
    manager->getEntry("a")->parent = b;
    manager->layoutAll();
    EXPECT_TRUE(manager->hasEntryChanged(*manager->getEntry("a")));
    frames().step(2);
}

TEST_F(LayoutPlacementTest, LayoutAllGlidesWhereRelayoutJumps) {
    Fill* fill = fillAt(100, 50);
    LayoutEntry* entry = manager->addComponent(fill, "f", 6, false, 0.0f, 0.0f, 0.3f);
    entry->offsetX = 90.0f;
    manager->watchChanges = 0;
    manager->layoutAll();
    EXPECT_FLOAT_EQ(fill->x, 0.0f);
    const Animation* glide = globalAnimator().findAnimation(fill, &fill->x);
    ASSERT_NE(glide, nullptr);
    EXPECT_EQ(glide->easing(), 2);
    EXPECT_FLOAT_EQ(glide->duration(), 0.3f);
    frames().run(0.4);
    EXPECT_FLOAT_EQ(fill->x, 90.0f);

    entry->offsetX = 10.0f;
    manager->relayoutComponent("f");
    EXPECT_FLOAT_EQ(fill->x, 10.0f);
    EXPECT_EQ(globalAnimator().findAnimation(fill, &fill->x), nullptr);
}

TEST_F(LayoutPlacementTest, AStretchedFillCoversTheScreen) {
    Fill* fill = fillAt(48, 32);
    manager->scale = 2.0f;
    manager->addComponent(fill, "back", 9, false, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(fill->scaleX, 480.0f / 48.0f * 2.0f);
    EXPECT_FLOAT_EQ(fill->scaleY, 320.0f / 32.0f * 2.0f);
    manager->relayoutComponent("back");
    EXPECT_FLOAT_EQ(fill->scaleX, 10.0f);
    EXPECT_FLOAT_EQ(fill->scaleY, 10.0f);

    // Against a component it takes the component's size.
    Fill* panel = fillAt(96, 64);
    manager->addComponent(panel, "panel", 6, false, 0.0f, 0.0f, 0.0f);
    Fill* inner = fillAt(48, 32);
    manager->addComponentTo(inner, "inner", panel, 9, false, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(inner->scaleX, 2.0f);
    EXPECT_FLOAT_EQ(inner->scaleY, 2.0f);
}

TEST_F(LayoutPlacementTest, TheWatchPlacesAgainAfterAResize) {
    Fill* fill = fillAt(100, 50);
    manager->addComponent(fill, "f", 8, false, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(fill->x, 380.0f);
    frames().step();
    fill->width = 60.0f;
    EXPECT_FLOAT_EQ(fill->x, 380.0f);
    frames().step();
    EXPECT_FLOAT_EQ(fill->x, 420.0f);

    // Not while the watch is off or an edit mode runs.
    manager->watchChanges = 0;
    fill->width = 30.0f;
    frames().step();
    EXPECT_FLOAT_EQ(fill->x, 420.0f);
    manager->watchChanges = 1;
    manager->setEditMode(2);
    frames().step();
    EXPECT_FLOAT_EQ(fill->x, 420.0f);
    manager->setEditMode(0);
    frames().step();
    EXPECT_FLOAT_EQ(fill->x, 450.0f);
}

TEST_F(LayoutPlacementTest, AChangedAnchorCountsAsAChangeOfItsDependants) {
    Fill* a = fillAt(10, 10);
    Fill* b = fillAt(10, 10);
    manager->addComponent(a, "b_anchor", 6, false, 0.0f, 0.0f, 0.0f);
    LayoutEntry* dependant = manager->addComponentTo(b, "a_dependant", a, 10, false, 0.0f, 0.0f, 0.0f);
    // Registration remembers before it places: the next frames settle it.
    frames().step(2);
    EXPECT_FALSE(manager->hasEntryChanged(*dependant));
    a->height = 20.0f;
    EXPECT_TRUE(manager->hasEntryChanged(*dependant));
    frames().step();
    EXPECT_FLOAT_EQ(b->y, 20.0f);
}

TEST_F(LayoutPlacementTest, HidingAndShowingWithoutTransitions) {
    Fill* fill = fillAt(10, 10);
    manager->addComponent(fill, "f", 6, false, 0.0f, 0.0f, 0.0f);
    manager->hideComponent(fill, 0.0f);
    EXPECT_FLOAT_EQ(fill->alpha, 0.0f);
    EXPECT_FALSE(fill->isInputEnabled());
    manager->showComponentByName("f", 0.0f);
    EXPECT_FLOAT_EQ(fill->alpha, 1.0f);
    EXPECT_TRUE(fill->isInputEnabled());
    manager->hideComponent(nullptr, 0.0f);
    manager->showComponentByName("nobody", 0.0f);

    // A fade to 1 that ends within the time is not restarted.
    manager->hideComponent(fill, 0.0f);
    Animation* fade = animateAlpha(fill, 0, 0, 0.3f, 1.0f, 0.0f);
    ASSERT_NE(fade, nullptr);
    manager->showComponent(fill, 0.5f);
    EXPECT_EQ(globalAnimator().findAnimation(fill, &fill->alpha), fade);
    EXPECT_TRUE(fill->isInputEnabled());
    // A longer one is.
    manager->showComponent(fill, 0.1f);
    EXPECT_NE(globalAnimator().findAnimation(fill, &fill->alpha), fade);
    frames().run(0.5);
    EXPECT_FLOAT_EQ(fill->alpha, 1.0f);
    manager->hideAll(0.2f);
    frames().run(0.3);
    EXPECT_FLOAT_EQ(fill->alpha, 0.0f);
    manager->enableAll(0.5f);
    EXPECT_FLOAT_EQ(fill->alpha, 0.5f);
    EXPECT_TRUE(fill->isInputEnabled());
    manager->disableAll(-1.0f);
    EXPECT_FLOAT_EQ(fill->alpha, 0.5f);
    EXPECT_FALSE(fill->isInputEnabled());
}

TEST_F(LayoutPlacementTest, ATransitionsMotionMovesTheOffsets) {
    Fill* fill = fillAt(100, 50);
    manager->addComponent(fill, "f", 8, false, 0.0f, 0.0f, 0.0f);
    fill->addMoveTransition(kTransitionX, 0, 0.0f, 0.4f, fill->x - 200.0f, fill->x);
    // Shown: the hide runs first, its motion carried into the offset.
    manager->hideComponent(fill, 0.0f);
    EXPECT_FALSE(fill->isInputEnabled());
    frames().run(0.5);
    EXPECT_FLOAT_EQ(manager->getEntry("f")->offsetX, -200.0f);
    EXPECT_FLOAT_EQ(fill->x, 180.0f);
    manager->showComponent(fill, 0.0f);
    EXPECT_TRUE(fill->isInputEnabled());
    frames().run(0.6);
    EXPECT_FLOAT_EQ(manager->getEntry("f")->offsetX, 0.0f);
    EXPECT_FLOAT_EQ(fill->x, 380.0f);
}

TEST_F(LayoutPlacementTest, OffsetAnimationsEndWithTheirEntry) {
    Fill* fill = fillAt(100, 50);
    manager->addComponent(fill, "f", 6, false, 0.0f, 0.0f, 0.0f);
    manager->animateOffsets("f", 0, 1.0f, 40.0f, 0.0f, 0.0f);
    frames().run(0.5);
    // A second call jumps the first to its end.
    manager->animateOffsets("f", -1, 1.0f, 0.0f, 10.0f, 0.0f);
    EXPECT_FLOAT_EQ(manager->getEntry("f")->offsetX, 40.0f);
    manager->removeEntry("f");
    frames().run(1.0);
    manager->animateOffsets("nobody", 0, 1.0f, 1.0f, 1.0f, 0.0f);
}

TEST_F(LayoutPlacementTest, AContainerTakesTheTargetsSizeOverTheScale) {
    auto* pane = addToLayer<UIComponent>();
    pane->setSize(200.0f, 100.0f);
    LayoutManager local("", pane, true);
    local.scale = 2.0f;
    local.layoutAll();
    DisplayObject* container = local.container();
    ASSERT_NE(container, nullptr);
    EXPECT_FLOAT_EQ(container->width, 100.0f);
    EXPECT_FLOAT_EQ(container->height, 50.0f);
    EXPECT_FLOAT_EQ(container->scaleX, 2.0f);
    // Against the container: no reference point, its unscaled size.
    Fill* fill = make<Fill>(0xFFFFFF, 10.0f, 10.0f, 1.0f);
    local.addComponent(fill, "f", 8, false, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(fill->parent, container);
    EXPECT_FLOAT_EQ(fill->x, 90.0f);
}

TEST_F(LayoutPlacementTest, UiScaledEntriesScaleOffsetsAndSize) {
    Fill* fill = fillAt(10, 10);
    fill->setScale(1.5f, 1.5f, 1.0f);
    manager->scale = 2.0f;
    manager->scaleAllWithUI();
    LayoutEntry* entry = manager->addComponent(fill, "f", 6, false, 5.0f, 0.0f, 0.0f);
    EXPECT_EQ(entry->uiScaled, 1);
    EXPECT_FLOAT_EQ(fill->scaleX, 3.0f);
    EXPECT_FLOAT_EQ(fill->x, 10.0f);
}

// --- Documents and entrance motions -------------------------------------------------------------------

class LayoutIntroTest : public LayoutPlacementTest {
protected:
    // A right-anchored component whose x enters from 210 units further left.
    void useIntroDocument() {
        useDataFile("layoutIntroDoc",
                    "<version>2</version><scenes name=\"intro\"><objects name=\"panel\" type=\"uicomponent\">"
                    "<self type=\"base\" w=\"100\" h=\"50\" ori=\"8\" x=\"10{0.5,0{-200\"/></objects></scenes>");
    }
};

TEST_F(LayoutIntroTest, TheIntroEndsAtThePlacedPosition) {
    useIntroDocument();
    manager->watchChanges = 0;
    manager->loadLayout("intro");
    DisplayObject* panel = manager->getComponent("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FLOAT_EQ(manager->getEntry("panel")->offsetX, 10.0f);
    EXPECT_FLOAT_EQ(panel->x, 390.0f);
    panel->playTransitionsOut(0.0f);
    panel->finishTransitions();
    panel->playTransitionsIn(0.0f);
    frames().run(0.6);
    EXPECT_FLOAT_EQ(panel->x, 390.0f);
}

// Plays the intros of its components as the build places them all (its
// second layoutAll: the first comes with the registration), as a window
// opening with its transitions would.
class LayoutIntroManager : public LayoutManager {
public:
    void layoutAll() override {
        if (playIntros && ++calls == 2) {
            playIntros = false;
            for (const auto& [name, entry] : entries()) {
                if (DisplayObject* component = entry->component.get()) {
                    component->transitionsShown = 0;
                    component->playTransitionsIn(0.0f);
                }
            }
        }
        LayoutManager::layoutAll();
    }
    bool playIntros = false;
    int calls = 0;
};

TEST_F(LayoutIntroTest, ARunningIntroIsHandedToTheOffset) {
    useIntroDocument();
    LayoutIntroManager intro;
    intro.setLayoutName("intro", nullptr, true);
    intro.playIntros = true;
    const Data* scene = findDataFileScene("intro");
    ASSERT_NE(scene, nullptr);
    intro.applyAttributes(*scene);
    DisplayObject* panel = intro.getComponent("panel");
    LayoutEntry* entry = intro.getEntry("panel");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(globalAnimator().findAnimation(panel, &panel->x), nullptr);
    const Animation* moved = globalAnimator().findAnimation(panel, &entry->offsetX);
    ASSERT_NE(moved, nullptr);
    EXPECT_FLOAT_EQ(moved->startValue(), -200.0f);
    EXPECT_FLOAT_EQ(moved->endValue(), 10.0f);
    frames().run(0.25);
    EXPECT_GT(panel->x, 180.0f);
    EXPECT_LT(panel->x, 390.0f);
    frames().run(0.4);
    EXPECT_FLOAT_EQ(entry->offsetX, 10.0f);
    EXPECT_FLOAT_EQ(panel->x, 390.0f);
}

}  // namespace
}  // namespace keld::testing
