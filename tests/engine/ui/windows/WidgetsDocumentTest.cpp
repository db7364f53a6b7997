// The bundle's widgets document built end to end into a window on the UI
// layer: every component of the "widgets" scene built and named, the three
// tabs one group with the first selected, the close button bound to cancel
// and closing the window, the panel's style animations played forward on
// open, and a second build giving the same tree with no override left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/Data.h"
#include "engine/display/text/TextField.h"
#include "engine/particles/Effect.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/button/LabelToggle.h"
#include "engine/ui/button/ListItem.h"
#include "engine/ui/button/ToggleManager.h"
#include "engine/ui/component/ComponentBuilder.h"
#include "engine/ui/dropdown/DropDown.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/layout/LayoutManager.h"
#include "engine/ui/lists/DynamicList.h"
#include "engine/ui/lists/List.h"
#include "engine/ui/progress/ProgressBar.h"
#include "engine/ui/slider/Slider.h"
#include "UILayer2DTestSupport.h"

namespace keld::testing {
namespace {

// A window of the game: its close button closes it.
struct WidgetsDocumentWindow : Window {
    void onLayoutEvent(Event* event) override {
        if (!event || event->type != Button::CLICKED || !getLayoutManager()) return;
        if (event->target == dynamic_cast<EventDispatcher*>(getLayoutManager()->getComponent("closeBtn"))) {
            close(true);
        }
    }
};

// Each component's name and what it must be.
struct WidgetsDocumentPart {
    const char* name;
    bool (*is)(DisplayObject*);
};

template <class T>
bool widgetsDocumentIs(DisplayObject* object) {
    return dynamic_cast<T*>(object) != nullptr;
}

const WidgetsDocumentPart kWidgetsDocumentParts[] = {
    {"panel", &widgetsDocumentIs<UIComponent>},     {"closeBtn", &widgetsDocumentIs<LabelButton>},
    {"title", &widgetsDocumentIs<TextField>},       {"tabEasy", &widgetsDocumentIs<LabelToggle>},
    {"tabNormal", &widgetsDocumentIs<LabelToggle>}, {"tabHard", &widgetsDocumentIs<LabelToggle>},
    {"volume", &widgetsDocumentIs<Slider>},         {"loading", &widgetsDocumentIs<ProgressBar>},
    {"icons", &widgetsDocumentIs<List>},            {"rows", &widgetsDocumentIs<DynamicList>},
    {"choice", &widgetsDocumentIs<DropDown>},       {"column", &widgetsDocumentIs<Layout>},
    {"nameText", &widgetsDocumentIs<TextField>},      {"sparkle", &widgetsDocumentIs<Effect>},
    {"widgetsRow", &widgetsDocumentIs<UIComponent>},
};

class WidgetsDocumentTest : public UiLayerTest {
protected:
    WidgetsDocumentWindow* loadWidgets() {
        auto* window = addLayerWindow<WidgetsDocumentWindow>(10, 10);
        window->loadLayout("widgets", "widgets");
        return window;
    }
    static DisplayObject* part(Window* window, const char* name) {
        return window->getLayoutManager()->getComponent(name);
    }
    // The tree as names and classes, depth first.
    static void describe(const DisplayObject* object, int depth, std::vector<std::string>& out) {
        out.push_back(std::string(size_t(depth) * 2, ' ') + object->getName() + ":" + object->getClassName());
        for (const DisplayObject* child : object->children()) describe(child, depth + 1, out);
    }
};

TEST_F(WidgetsDocumentTest, EveryComponentIsBuiltAndNamed) {
    WidgetsDocumentWindow* window = loadWidgets();
    for (const WidgetsDocumentPart& expected : kWidgetsDocumentParts) {
        DisplayObject* object = part(window, expected.name);
        ASSERT_NE(object, nullptr) << expected.name;
        EXPECT_TRUE(expected.is(object)) << expected.name << " is a " << object->getClassName();
        EXPECT_EQ(object->getName(), expected.name);
    }
    // The list holds its icons; the scene object holds the row's parts (and takes its name).
    auto* icons = static_cast<List*>(part(window, "icons"));
    EXPECT_EQ(icons->getItemCount(), 4);
    DisplayObject* sample = part(window, "widgetsRow");
    EXPECT_NE(sample->getChildByName("tick"), nullptr);
    EXPECT_NE(sample->getChildByName("caption"), nullptr);
    // The buttons click with the bundle's blip.
    auto* closer = static_cast<Button*>(part(window, "closeBtn"));
    EXPECT_EQ(closer->clickSound, "blip_8bit.wav");
    EXPECT_EQ(closer->getInputAction(), Window::kCancelAction);
    EXPECT_EQ(closer->backgroundFrameCount(), 2);
}

TEST_F(WidgetsDocumentTest, TheThreeTabsAreOneGroupWithTheFirstSelected) {
    WidgetsDocumentWindow* window = loadWidgets();
    ToggleManager* group = window->getLayoutManager()->getToggleGroup("widgetsTabs");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->getToggleCount(), 3);
    EXPECT_EQ(group->getSelectedToggle(), part(window, "tabEasy"));
    EXPECT_FALSE(static_cast<LabelToggle*>(part(window, "tabNormal"))->isOn());
    EXPECT_FALSE(static_cast<LabelToggle*>(part(window, "tabHard"))->isOn());
    EXPECT_TRUE(group->toggleByName("tabHard", true));
    EXPECT_FALSE(static_cast<LabelToggle*>(part(window, "tabEasy"))->isOn());
}

TEST_F(WidgetsDocumentTest, TheStyleAnimationsPlayOnOpenAndTheCloseButtonCloses) {
    WidgetsDocumentWindow* window = loadWidgets();
    DisplayObject* panel = part(window, "panel");
    // Played back from the load on: at their start values before opening.
    frames().run(1.0);
    EXPECT_EQ(panel->alpha, 0.0f);
    EXPECT_FLOAT_EQ(panel->scaleX, 0.8f);
    window->open(true, 3);
    frames().step(2);
    EXPECT_TRUE(window->isOpen());
    EXPECT_GT(panel->alpha, 0.0f);
    EXPECT_LT(panel->alpha, 1.0f);
    frames().run(1.0);
    EXPECT_FLOAT_EQ(panel->alpha, 1.0f);
    EXPECT_FLOAT_EQ(panel->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(panel->scaleY, 1.0f);

    // A click on the close button (centre of its 32 x 32 at 560, 380 in the
    // centred 600 x 420 panel).
    const Vector3 centre = panel->localToGlobal(nullptr, false, 576.0f, 396.0f, 0.0f);
    route(makePress(centre.x, centre.y));
    route(makeTap(centre.x, centre.y));
    frames().run(1.0);
    EXPECT_FALSE(window->isOpen());

    // The cancel action reaches it through its binding too.
    window->open(true, 3);
    frames().run(1.0);
    ASSERT_TRUE(window->isOpen());
    route(makeAction(Window::kCancelAction, kInputKeyDown));
    route(makeAction(Window::kCancelAction, kInputKeyUp));
    frames().run(1.0);
    EXPECT_FALSE(window->isOpen());
}

TEST_F(WidgetsDocumentTest, BuiltTwiceTheTreeIsTheSameAndNoOverrideStays) {
    WidgetsDocumentWindow* first = loadWidgets();
    std::vector<std::string> once;
    describe(first, 0, once);
    WidgetsDocumentWindow* second = loadWidgets();
    std::vector<std::string> twice;
    describe(second, 0, twice);
    EXPECT_EQ(once, twice);
    EXPECT_TRUE(pendingOverrides().children().empty());
}

TEST_F(WidgetsDocumentTest, TheRowSceneIsAListItemTemplate) {
    ASSERT_TRUE(loadDataFile("widgets"));
    auto* row = make<ListItem>(nullptr, "widgets_row", "widgetsRow", "widgets");
    EXPECT_NE(row->getChildByName("tick"), nullptr);
    EXPECT_NE(row->getChildByName("caption"), nullptr);
    EXPECT_FLOAT_EQ(row->width, 180.0f);
}

}  // namespace
}  // namespace keld::testing
