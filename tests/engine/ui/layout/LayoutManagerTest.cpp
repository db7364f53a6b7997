// The layout manager's life, registry and the build of layout documents:
// defaults, container, registration and its removal, the creation order of
// a document's components, filters, toggle groups, forwarded events, the
// data file restored after loading, "ref" cycles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object/Event.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/text/TextStyle.h"
#include "engine/ui/button/LabelToggle.h"
#include "engine/ui/button/ToggleManager.h"
#include "engine/ui/component/ComponentBuilder.h"
#include "engine/ui/component/UIComponent.h"
#include "engine/ui/layout/LayoutManager.h"
#include "support/LogCapture.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

std::vector<std::string> layoutManagerChildNames(const DisplayObject* object) {
    std::vector<std::string> names;
    if (!object) return names;
    for (const DisplayObject* child : object->children()) names.push_back(child->getName());
    return names;
}

class LayoutManagerTest : public UiTest {
protected:
    void TearDown() override {
        manager.reset();
        clearTemplates();
        UiTest::TearDown();
    }

    // A data file "layoutManagerDoc" of that version whose scene "s" holds
    // the objects, made current.
    void useDocument(const std::string& objects, int version = 2) {
        useDataFile("layoutManagerDoc",
                    "<version>" + std::to_string(version) + "</version><scenes name=\"s\">" + objects + "</scenes>");
    }
    // A "uicomponent" object whose "self" has the attributes.
    static std::string component(const std::string& name, const std::string& self, const std::string& extra = "") {
        return "<objects name=\"" + name + "\" type=\"uicomponent\"><self type=\"base\" w=\"10\" h=\"10\" " + self +
               "/>" + extra + "</objects>";
    }
    LayoutManager& load(const std::string& objects, int version = 2) {
        useDocument(objects, version);
        manager = std::make_unique<LayoutManager>();
        manager->loadLayout("s");
        return *manager;
    }
    std::vector<std::string> built() const { return layoutManagerChildNames(manager->container()); }

    std::unique_ptr<LayoutManager> manager;
};

TEST_F(LayoutManagerTest, StartsWithItsDefaultsOnTheSceneLayer) {
    manager = std::make_unique<LayoutManager>();
    EXPECT_EQ(manager->getClassName(), "LayoutManager");
    EXPECT_EQ(manager->target(), layer);
    EXPECT_EQ(manager->container(), nullptr);
    EXPECT_EQ(manager->editMode(), 0);
    EXPECT_EQ(manager->watchChanges, 1);
    EXPECT_EQ(manager->sizeContainer, 1);
    EXPECT_EQ(manager->uiScaleByDefault, 0);
    EXPECT_FLOAT_EQ(manager->scale, 1.0f);
    EXPECT_FLOAT_EQ(manager->editButtonSpacing, 5.0f);
    EXPECT_TRUE(manager->layoutName().empty());

    manager->setLayoutName("hud", nullptr, true);
    ASSERT_NE(manager->container(), nullptr);
    EXPECT_EQ(manager->container()->parent, layer);
    EXPECT_EQ(manager->layoutName(), "hud");
    // The container is made once.
    DisplayObject* first = manager->container();
    manager->setLayoutName("hud", nullptr, true);
    EXPECT_EQ(manager->container(), first);
}

TEST_F(LayoutManagerTest, TheEditModeIsTheTag) {
    manager = std::make_unique<LayoutManager>();
    EXPECT_TRUE(manager->setEditMode(2));
    EXPECT_FALSE(manager->setEditMode(2));
    EXPECT_EQ(manager->getTag(), 2);
    manager->setTag(0);
    EXPECT_EQ(manager->editMode(), 0);
}

TEST_F(LayoutManagerTest, ANewContainerReplacesTheOldOne) {
    auto* pane = addToLayer<UIComponent>();
    manager = std::make_unique<LayoutManager>("", pane, true);
    TypedReference<DisplayObject> old(manager->container());
    auto* replacement = make<DisplayObject>();
    manager->setContainer(replacement);
    EXPECT_EQ(manager->container(), replacement);
    EXPECT_EQ(replacement->parent, pane);
    frames().step();
    EXPECT_FALSE(old) << "the old container is destroyed";
}

TEST_F(LayoutManagerTest, RegistrationFillsTheEntryAndPlacesAtOnce) {
    manager = std::make_unique<LayoutManager>();
    auto* fill = addToLayer<Fill>(0xFFFFFF, 100.0f, 50.0f, 1.0f);
    fill->setScale(2.0f, 3.0f, 1.0f);
    LayoutEntry* entry = manager->addComponent(fill, "badge", 6, false, 10.0f, 20.0f, 0.3f);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(manager->getEntry("badge"), entry);
    EXPECT_EQ(fill->getName(), "badge");
    EXPECT_EQ(entry->component.get(), fill);
    EXPECT_EQ(entry->parent.get(), layer);
    EXPECT_EQ(entry->componentId, fill->getId());
    EXPECT_EQ(entry->anchorKind, 6);
    EXPECT_EQ(entry->scaled, 0);
    EXPECT_EQ(entry->pivot, 1);
    EXPECT_FLOAT_EQ(entry->storedX, kNoStoredPosition);
    EXPECT_FLOAT_EQ(entry->storedY, kNoStoredPosition);
    EXPECT_FLOAT_EQ(entry->baseScaleX, 2.0f);
    EXPECT_FLOAT_EQ(entry->baseScaleY, 3.0f);
    EXPECT_FLOAT_EQ(entry->moveTime, 0.3f);
    // Placed without gliding, although the move time is set afterwards.
    EXPECT_FLOAT_EQ(fill->x, 10.0f);
    EXPECT_FLOAT_EQ(fill->y, 20.0f);
    EXPECT_EQ(manager->getComponent("badge"), fill);
}

TEST_F(LayoutManagerTest, ADestroyedComponentTakesItsEntryWithIt) {
    manager = std::make_unique<LayoutManager>();
    auto* fill = addToLayer<Fill>(0xFFFFFF, 10.0f, 10.0f, 1.0f);
    manager->addComponent(fill, "gone", 6, true, 0.0f, 0.0f, 0.0f);
    delete fill;
    EXPECT_EQ(manager->getEntry("gone"), nullptr);
    EXPECT_EQ(manager->getComponent("gone"), nullptr);
    frames().step();
}

TEST_F(LayoutManagerTest, ANameRegisteredAgainForgetsItsOldComponent) {
    manager = std::make_unique<LayoutManager>();
    auto* first = addToLayer<Fill>(0xFFFFFF, 10.0f, 10.0f, 1.0f);
    auto* second = addToLayer<Fill>(0xFFFFFF, 10.0f, 10.0f, 1.0f);
    LayoutEntry* entry = manager->addComponent(first, "slot", 6, true, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(manager->addComponent(second, "slot", 8, true, 0.0f, 0.0f, 0.0f), entry);
    // The old component's death no longer concerns the name.
    delete first;
    ASSERT_NE(manager->getEntry("slot"), nullptr);
    EXPECT_EQ(manager->getEntry("slot")->component.get(), second);
}

TEST_F(LayoutManagerTest, RemovalForgetsNamesAndDestroysOnlyWhenAsked) {
    manager = std::make_unique<LayoutManager>();
    TypedReference<DisplayObject> kept(addToLayer<Fill>(0xFFFFFF, 10.0f, 10.0f, 1.0f));
    TypedReference<DisplayObject> destroyed(addToLayer<Fill>(0xFFFFFF, 10.0f, 10.0f, 1.0f));
    manager->addComponent(kept.get(), "kept", 6, true, 0.0f, 0.0f, 0.0f);
    manager->addComponent(destroyed.get(), "destroyed", 6, true, 0.0f, 0.0f, 0.0f);
    manager->removeEntryOf(kept.get());
    manager->removeComponent("destroyed");
    frames().step();
    EXPECT_TRUE(manager->entries().empty());
    EXPECT_TRUE(kept);
    EXPECT_FALSE(destroyed);

    auto* a = addToLayer<Fill>(0xFFFFFF, 10.0f, 10.0f, 1.0f);
    auto* b = addToLayer<Fill>(0xFFFFFF, 10.0f, 10.0f, 1.0f);
    manager->addComponent(a, "a", 6, true, 0.0f, 0.0f, 0.0f);
    manager->addComponent(b, "b", 6, true, 0.0f, 0.0f, 0.0f);
    manager->removeAllEntries();
    EXPECT_TRUE(manager->entries().empty());
    EXPECT_EQ(a->parent, layer);
}

TEST_F(LayoutManagerTest, DestructionLeavesTheComponentsAndStopsListening) {
    manager = std::make_unique<LayoutManager>();
    auto* fill = addToLayer<Fill>(0xFFFFFF, 10.0f, 10.0f, 1.0f);
    manager->addComponent(fill, "stays", 6, true, 5.0f, 0.0f, 0.0f);
    manager.reset();
    fill->setPosition(1.0f, 1.0f, 0.0f);
    // Neither a resize nor a frame reaches the manager that is gone.
    GlobalEvents::dispatchEvent(GlobalEvents::SCREEN_RESIZED);
    frames().step();
    EXPECT_EQ(fill->parent, layer);
    EXPECT_FLOAT_EQ(fill->x, 1.0f);
    delete fill;
}

// --- Documents ------------------------------------------------------------------------------------------

TEST_F(LayoutManagerTest, ARefChainIsCreatedFromItsEndWhateverTheDocumentOrder) {
    const std::string a = component("A", "ori=\"6\" ref=\"B\"");
    const std::string b = component("B", "ori=\"6\" ref=\"C\"");
    const std::string c = component("C", "ori=\"6\"");
    for (const std::string& objects : {a + b + c, c + b + a, b + a + c}) {
        load(objects);
        EXPECT_EQ(built(), (std::vector<std::string>{"C", "B", "A"})) << objects;
        EXPECT_EQ(manager->getEntry("A")->parent.get(), manager->getComponent("B"));
        manager.reset();
    }
}

TEST_F(LayoutManagerTest, AComponentNamedOnlyByARefIsCreatedFirstAndNotRegistered) {
    load(component("main", "ori=\"6\" ref=\"helper\"") +
         "<objects name=\"helper\" type=\"uicomponent\"><self type=\"base\" w=\"10\" h=\"10\" x=\"7\" y=\"9\"/>"
         "</objects>");
    EXPECT_EQ(built(), (std::vector<std::string>{"helper", "main"}));
    EXPECT_EQ(manager->getEntry("helper"), nullptr);
    DisplayObject* helper = manager->getComponent("helper");
    ASSERT_NE(helper, nullptr);
    EXPECT_FLOAT_EQ(helper->x, 7.0f);
    EXPECT_FLOAT_EQ(helper->y, 9.0f);
}

TEST_F(LayoutManagerTest, ARefToALaterTextStyleIsNeverCreated) {
    load(component("label", "ori=\"6\" ref=\"bigText\"") +
         "<objects name=\"bigText\" type=\"textstyle\" font=\"Arial.ttf\" fontSize=\"12\"/>");
    EXPECT_EQ(built(), (std::vector<std::string>{"label"}));
    ASSERT_NE(manager->getEntry("label"), nullptr);
    EXPECT_EQ(manager->getEntry("label")->parent.get(), layer);
}

TEST_F(LayoutManagerTest, TheLaterOfTwoNamesakesIsCreatedAndASelfRefAnchorsToTheTarget) {
    load("<objects name=\"twin\" type=\"uicomponent\"><self type=\"base\" ori=\"6\" w=\"11\"/></objects>"
         "<objects name=\"twin\" type=\"uicomponent\"><self type=\"base\" ori=\"6\" ref=\"twin\" w=\"22\"/>"
         "</objects>");
    EXPECT_EQ(built(), (std::vector<std::string>{"twin"}));
    DisplayObject* twin = manager->getComponent("twin");
    ASSERT_NE(twin, nullptr);
    EXPECT_FLOAT_EQ(twin->width, 22.0f);
    EXPECT_EQ(manager->getEntry("twin")->parent.get(), layer);
}

TEST_F(LayoutManagerTest, ChildIndexGroupsOrderTheParent) {
    load(component("five", "ori=\"6\" ci=\"5\"") + component("two", "ori=\"6\" ci=\"2\"") +
         component("plain", "ori=\"6\""));
    const std::vector<std::string> names = built();
    const auto at = [&](const std::string& name) { return std::find(names.begin(), names.end(), name); };
    EXPECT_LT(at("two"), at("five"));
}

struct LayoutFilterCase {
    const char* label;
    std::string objects;
    int version;
    bool built;
};

TEST_F(LayoutManagerTest, FiltersLeaveEntriesOut) {
    const std::vector<LayoutFilterCase> cases = {
        {"switched off", "<objects name=\"c\" type=\"uicomponent\" en=\"0\"><self type=\"base\" ori=\"6\"/></objects>",
         2, false},
        {"off on this platform",
         "<objects name=\"c\" type=\"uicomponent\" plat_linux=\"0\"><self type=\"base\" ori=\"6\"/></objects>", 2,
         false},
        {"off on another platform",
         "<objects name=\"c\" type=\"uicomponent\" plat_ios=\"0\"><self type=\"base\" ori=\"6\"/></objects>", 2, true},
        {"self off on this platform",
         "<objects name=\"c\" type=\"uicomponent\"><self type=\"base\" ori=\"6\" plat_linux=\"0\"/></objects>", 2,
         false},
        {"negative anchor", "<objects name=\"c\" type=\"uicomponent\"><self type=\"base\" ori=\"-1\"/></objects>", 2,
         false},
        {"no self", "<objects name=\"c\" type=\"uicomponent\"/>", 2, false},
        {"another type", "<objects name=\"c\" type=\"uithing\"><self type=\"base\" ori=\"6\"/></objects>", 2, false},
    };
    for (const LayoutFilterCase& c : cases) {
        load(c.objects, c.version);
        EXPECT_EQ(manager->getComponent("c") != nullptr, c.built) << c.label;
        manager.reset();
    }
}

TEST_F(LayoutManagerTest, PartsMarkedLeftOutGoFromVersionTwoOn) {
    const std::string objects = component("c", "ori=\"6\"", "<icon_X type=\"sprite\"/>");
    load(objects, 2);
    EXPECT_EQ(manager->getComponent("icon_X"), nullptr);
    manager.reset();
    load(objects, 1);
    EXPECT_NE(manager->getComponent("icon_X"), nullptr);
}

TEST_F(LayoutManagerTest, StylesVariablesAndTemplatesAreTakenOnTheWay) {
    load("<objects name=\"vars\" type=\"globaluivariables\" gap=\"12\"/>"
         "<objects name=\"t\" type=\"uitemplate_sprite\" w=\"33\"/>" +
         component("c", "ori=\"6\" x=\"gap\"", "<part type=\"sprite\" template=\"t\"/>"));
    EXPECT_NE(findTemplate("t"), nullptr);
    DisplayObject* part = manager->getComponent("part");
    ASSERT_NE(part, nullptr);
    EXPECT_FLOAT_EQ(part->width, 33.0f);
    ASSERT_NE(manager->getEntry("c"), nullptr);
    EXPECT_FLOAT_EQ(manager->getEntry("c")->offsetX, 12.0f);
}

TEST_F(LayoutManagerTest, TogglesSharingATypeFormOneGroupHeardByTheManager) {
    load(component("tabs", "ori=\"6\"",
                   "<first type=\"togglebutton\" tm=\"tabGroup\" w=\"20\" h=\"20\"/>"
                   "<second type=\"togglebutton\" tm=\"tabGroup\" w=\"20\" h=\"20\" x=\"30\"/>"));
    ToggleManager* group = manager->getToggleGroup("tabGroup");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getName(), "tabGroup");
    EXPECT_EQ(group->getToggleCount(), 2);
    EventLog log;
    log.listen(*manager, "m");
    group->toggleAt(1, true);
    EXPECT_GE(log.count(ToggleManager::SELECTION_CHANGED), 1u);
}

TEST_F(LayoutManagerTest, ChildEventsReachTheManagerWithTheChildAsTarget) {
    load(component("panel", "ori=\"6\"", "<knob type=\"sprite\"/>"));
    auto* knob = dynamic_cast<EventDispatcher*>(manager->getComponent("knob"));
    ASSERT_NE(knob, nullptr);
    EventLog log;
    log.listen(*manager, "m");
    Event event(4242);
    knob->dispatch(event);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"m 4242"}));
    EXPECT_EQ(event.target, knob);
}

TEST_F(LayoutManagerTest, AMissingSceneBuildsNothingAndTheEarlierFileIsCurrentAgain) {
    useDataFile("layoutManagerOther", "<version>1</version>");
    installDataFile("layoutManagerDoc",
                    "<keld><version>2</version><scenes name=\"s\">" + component("c", "ori=\"6\"") + "</scenes></keld>");
    manager = std::make_unique<LayoutManager>();
    manager->loadLayout("missing", "layoutManagerDoc");
    EXPECT_EQ(manager->container(), nullptr);
    EXPECT_EQ(currentDataFileName(), "layoutManagerOther.keld");
    manager->loadLayout("s", "layoutManagerDoc");
    EXPECT_NE(manager->getComponent("c"), nullptr);
    EXPECT_EQ(manager->layoutName(), "s");
    EXPECT_EQ(currentDataFileName(), "layoutManagerOther.keld");
}

TEST_F(LayoutManagerTest, ARefCycleEndsWithEachMemberOnceAndOneLogLine) {
    test::LogCapture capture;
    load(component("A", "ori=\"6\" ref=\"B\"") + component("B", "ori=\"6\" ref=\"A\"") +
         component("P", "ori=\"6\" ref=\"Q\"") + component("Q", "ori=\"6\" ref=\"R\"") +
         component("R", "ori=\"6\" ref=\"P\""));
    std::vector<std::string> names = built();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "P", "Q", "R"}));
    EXPECT_EQ(capture.matching("form a cycle").size(), 2u);
}

// The bundle's check document: what its "builder" scene declares.
TEST_F(LayoutManagerTest, TheBundlesBuilderSceneBuildsWhatItDeclares) {
    manager = std::make_unique<LayoutManager>();
    manager->loadLayout("builder", "layout_check");
    // "frame" only through "panel"'s "ref", created first and not placed.
    DisplayObject* frame = manager->getComponent("frame");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(manager->getEntry("frame"), nullptr);
    EXPECT_FLOAT_EQ(frame->x, 120.0f);
    EXPECT_FLOAT_EQ(frame->y, 80.0f);
    // Groups 2 before 5; the others left out or kept by their switches.
    const std::vector<std::string> names = built();
    const auto at = [&](const std::string& name) { return std::find(names.begin(), names.end(), name); };
    EXPECT_LT(at("panel"), at("header"));
    EXPECT_EQ(at("unused"), names.end());
    EXPECT_EQ(at("desktopOff"), names.end());
    EXPECT_NE(at("deviceOff"), names.end());
    EXPECT_EQ(manager->getComponent("legacy_X"), nullptr);
    EXPECT_NE(manager->getComponent("list"), nullptr);
    // The chain: "header" sits above "panel", centred, by the variable's gap.
    DisplayObject* panel = manager->getComponent("panel");
    DisplayObject* header = manager->getComponent("header");
    ASSERT_TRUE(panel && header);
    EXPECT_EQ(manager->getEntry("panel")->parent.get(), frame);
    EXPECT_FLOAT_EQ(panel->x, 120.0f + 20.0f);
    EXPECT_FLOAT_EQ(header->width, 90.0f);
    EXPECT_FLOAT_EQ(header->x, panel->x + 100.0f - 45.0f);
    EXPECT_FLOAT_EQ(header->y, panel->y + 120.0f + 12.0f);
    EXPECT_NE(findTextStyle("checkLabel"), nullptr);
    EXPECT_FLOAT_EQ(manager->getComponent("tile")->width, 24.0f);
    ToggleManager* difficulty = manager->getToggleGroup("checkDifficulty");
    ASSERT_NE(difficulty, nullptr);
    EXPECT_EQ(difficulty->getToggleCount(), 2);
    EXPECT_EQ(currentDataFileName(), "");
}

TEST_F(LayoutManagerTest, TheBuildEmptiesTheBuildersOverrides) {
    useDocument(component("c", "ori=\"6\""));
    manager = std::make_unique<LayoutManager>();
    setOverride(0, "99", "nobody");
    manager->loadLayout("s");
    EXPECT_TRUE(pendingOverrides().children().empty());
}

}  // namespace
}  // namespace keld::testing
