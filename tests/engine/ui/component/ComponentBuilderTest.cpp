// The component builder against the test data files (read through
// loadDataFile from a bundle of copies) and descriptions made in the test:
// build order, templates, overrides, the child factory, platform and
// version switches, scene objects and how deep they may nest.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/os/Log.h"
#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/display/AnimatedValue.h"
#include "engine/display/text/TextField.h"
#include "engine/files/BundleIndex.h"
#include "engine/ui/component/ChildFactory.h"
#include "engine/ui/component/ComponentBuilder.h"
#include "engine/ui/component/UIComponent.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

// The builder's data files live in a bundle of their own.
std::filesystem::path builderBundleDir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("keld_ui_builder_bundle_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        for (const char* name : {"ui_builder_test.keld", "ui_builder_v1.keld"}) {
            std::filesystem::copy_file(std::string(KELD_TEST_DATA_DIR) + "/ui/" + name, d / name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        return d;
    }();
    return dir;
}

struct BuilderBundleCleanup : ::testing::Environment {
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(builderBundleDir(), ec);
    }
};
const auto* const builderBundleCleanup = ::testing::AddGlobalTestEnvironment(new BuilderBundleCleanup);

// The builder's own lines (the text fields it makes may log that the
// bundle of the test has no fonts).
std::vector<std::string> builderLog;
void captureBuilderLog(const std::string& line) {
    if (line.find("scene object") != std::string::npos) builderLog.push_back(line);
}

// What "button" makes until the button widgets register their own.
class StandInButton : public UIComponent {
public:
    StandInButton() { className_ = "StandInButton"; }
};
DisplayObject* makeStandInButton() { return new StandInButton(); }

std::vector<std::string> childNames(const DisplayObject& object) {
    std::vector<std::string> names;
    for (const DisplayObject* child : object.children()) names.push_back(child->getName());
    return names;
}

// A description from (entry name, markup of its keys as attributes).
Data description(const std::string& markup) {
    Data d;
    EXPECT_TRUE(d.parseMarkup("<d>" + markup + "</d>")) << markup;
    return d;
}

class ComponentBuilderTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        File::setResourceRoot(builderBundleDir().string());
        previousButton = registerChildType("button", &makeStandInButton);
        builderLog.clear();
        setLogSink(&captureBuilderLog);
    }
    void TearDown() override {
        for (auto& root : made) {
            if (UIComponent* r = root.get(); r && !r->parent) delete r;
        }
        made.clear();
        setLogSink(nullptr);
        registerChildType("button", previousButton);
        clearOverrides();
        clearTemplates();
        UiTest::TearDown();
    }
    // The object of the test file, built into a new component.
    UIComponent* buildObject(const char* scene, const char* object, const char* file = "ui_builder_test") {
        auto* target = make<UIComponent>();
        return buildDataFileObject(scene, object, file, target) ? target : nullptr;
    }
    // Made here, deleted with the test.
    UIComponent* build(const Data& d, DisplayObject* parent = nullptr, UIComponent* target = nullptr,
                       bool reset = false) {
        UIComponent* root = buildComponent(d, parent, target, reset);
        if (root && !target) adopt(root);
        return root;
    }
    void adopt(UIComponent* root) { made.emplace_back(root); }

    ChildFactory previousButton = nullptr;
    std::vector<TypedReference<UIComponent>> made;
};

TEST_F(ComponentBuilderTest, EntriesAreBuiltAfterWhatTheyReferTo) {
    struct Row {
        const char* object;
        std::vector<std::string> names;
    } rows[] = {
        {"after_ref", {"a", "b"}},
        {"ref_chain", {"c", "a", "b"}},
        // Each once, though the chain comes back to where it began.
        {"mutual", {"q", "p"}},
        {"marked", {"a_X_b_X", "plain"}},
        // "ci" groups go to child indices by group.
        {"groups", {"z", "m", "y"}},
        // A base switched off enters through a "ref" and is built all the same.
        {"switches", {"on"}},
    };
    for (const Row& row : rows) {
        UIComponent* root = buildObject("order", row.object);
        ASSERT_NE(root, nullptr) << row.object;
        EXPECT_EQ(childNames(*root), row.names) << row.object;
        // The root is named after the description.
        EXPECT_EQ(root->getName(), row.object);
    }
    // "b" was anchored to "a" when built, and "self" sized the root first.
    UIComponent* anchored = buildObject("order", "after_ref");
    ASSERT_NE(anchored, nullptr);
    EXPECT_FLOAT_EQ(anchored->width, 120);
    DisplayObject* a = anchored->getChildByName("a");
    DisplayObject* b = anchored->getChildByName("b");
    EXPECT_EQ(b->alignTarget.get(), a);
    EXPECT_FLOAT_EQ(a->width, 30);
    EXPECT_FLOAT_EQ(buildObject("order", "switches")->width, 77);
    // The current data file is the one from before.
    EXPECT_EQ(currentDataFile(), nullptr);
}

TEST_F(ComponentBuilderTest, VersionOneBuildsMarkedNames) {
    UIComponent* root = buildObject("order", "marked", "ui_builder_v1");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(childNames(*root), (std::vector<std::string>{"icon_X", "plain"}));
    EXPECT_EQ(buildObject("order", "nobody"), nullptr);
    EXPECT_EQ(buildObject("nothing", "marked"), nullptr);
    EXPECT_EQ(buildObject("order", "marked", "no_such_file"), nullptr);
}

TEST_F(ComponentBuilderTest, OrderByNameWithRefChainsInADescription) {
    struct Row {
        const char* markup;
        std::vector<std::string> names;
    } rows[] = {
        {R"(<self type="base"/><b type="sprite" ref="a"/><a type="sprite"/>)", {"a", "b"}},
        {R"(<self type="base"/><a type="sprite" ref="c"/><b type="sprite"/><c type="sprite"/>)", {"c", "a", "b"}},
        // A chain through an entry that is switched off still orders.
        {R"(<self type="base"/><a type="sprite" ref="k"/><k en="0" type="sprite" ref="m"/><m type="sprite"/>)",
         {"m", "a"}},
        // A reference to no entry ends the chain.
        {R"(<self type="base"/><a type="sprite" ref="ghost"/><b type="sprite"/>)", {"a", "b"}},
        // "self" first whatever its name's place.
        {R"(<aa type="sprite"/><self type="base"/>)", {"aa"}},
    };
    for (const Row& row : rows) {
        UIComponent* root = build(description(row.markup));
        ASSERT_NE(root, nullptr) << row.markup;
        EXPECT_EQ(childNames(*root), row.names) << row.markup;
    }
    // Nothing to build into: no root.
    EXPECT_EQ(build(description(R"(<a type="sprite"/>)")), nullptr);
    // A target takes the place of "self"; a parent takes the new root.
    auto* target = make<UIComponent>();
    EXPECT_EQ(build(description(R"(<a type="sprite"/>)"), nullptr, target), target);
    EXPECT_EQ(childNames(*target), std::vector<std::string>{"a"});
    auto* parent = make<UIComponent>();
    UIComponent* child = build(description(R"(<name>panel</name><self type="base"/>)"), parent);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->parent, parent);
    EXPECT_EQ(child->getName(), "panel");
}

TEST_F(ComponentBuilderTest, TheChildFactory) {
    const Data d = description(R"(<self type="base"/><b type="Button"/><t type="TextField" x="4"/>)"
                               R"(<e type="effect"/><s type="sdkobject"/><u type="nobody"/>)");
    UIComponent* root = build(d);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(childNames(*root), (std::vector<std::string>{"b", "e", "s", "t"}));
    EXPECT_EQ(root->getChildByName("b")->getClassName(), "StandInButton");
    EXPECT_EQ(root->getChildByName("e")->getClassName(), "Effect");
    EXPECT_EQ(root->getChildByName("s")->getClassName(), "UIComponent");
    DisplayObject* text = root->getChildByName("t");
    ASSERT_TRUE(text->isTextField());
    EXPECT_FLOAT_EQ(text->x, 4);
    EXPECT_EQ(static_cast<TextField*>(text)->fontSize, 0);

    // Types are compared exactly; the builder lowers them.
    EXPECT_EQ(createChildOfType("Button"), nullptr);
    EXPECT_EQ(createChildOfType("List"), nullptr);
    DisplayObject* sprite = createChildOfType("sprite");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isUIComponent());
    delete sprite;
    // Registering answers the factory replaced; null removes the type.
    EXPECT_EQ(registerChildType("button", nullptr), &makeStandInButton);
    EXPECT_EQ(createChildOfType("button"), nullptr);
}

TEST_F(ComponentBuilderTest, SelfSwitchedOffForThisPlatformBuildsNothing) {
    setOverride(LayoutValueKind::kWidth, "300", "");
    auto* parent = make<UIComponent>();
    const std::string markup = "<self type=\"base\" " + std::string(platformKey()) + "=\"0\"/><a type=\"sprite\"/>";
    EXPECT_EQ(build(description(markup), parent, nullptr, true), nullptr);
    EXPECT_EQ(parent->getNumChildren(), 0);
    // The overrides wait for the next build.
    EXPECT_EQ(pendingOverrides().child("base").child("w").text(), "300");
    // Another platform's key switches nothing off here.
    UIComponent* root = build(description(R"(<self type="base" plat_other="0"/>)"));
    ASSERT_NE(root, nullptr);
    EXPECT_FLOAT_EQ(root->width, 300);
}

TEST_F(ComponentBuilderTest, TemplatesFillWhatTheEntryLeavesOut) {
    Data t1 = description(R"(<name>t1</name><type>uitemplate_Button</type><template>t2</template>)"
                          R"(<w>10</w><h>11</h><x>12</x>)");
    EXPECT_EQ(registerTemplate(t1), "t1");
    ASSERT_NE(findTemplate("t1"), nullptr);
    EXPECT_EQ(findTemplate("t1")->child("type").text(), "button");
    // A chain back to t1 ends at t1.
    registerTemplate(description(R"(<name>t2</name><type>sprite</type><w>20</w><h>21</h><y>22</y><a>0.5</a>)"
                                 R"(<template>t1</template>)"));
    const Data d = description(R"(<self type="base"/><c type="sprite" template="t1" w="3"/>)"
                               R"(<d type="sprite" template="missing" w="2"/>)");
    UIComponent* root = build(d);
    ASSERT_NE(root, nullptr);
    DisplayObject* c = root->getChildByName("c");
    EXPECT_FLOAT_EQ(c->width, 3);
    EXPECT_FLOAT_EQ(c->height, 11);
    EXPECT_FLOAT_EQ(c->x, 12);
    EXPECT_FLOAT_EQ(c->y, 22);
    EXPECT_FLOAT_EQ(c->alpha, 0.5f);
    // The entry's own type: a "sprite" entry, not the template's button.
    EXPECT_EQ(c->getClassName(), "UIComponent");
    EXPECT_FLOAT_EQ(root->getChildByName("d")->width, 2);
    // A later template of the name replaces the earlier one.
    registerTemplate(description(R"(<name>t1</name><type>sprite</type><h>5</h>)"));
    EXPECT_FLOAT_EQ(build(d)->getChildByName("c")->height, 5);
}

TEST_F(ComponentBuilderTest, OverridesAreUsedByTheNextBuild) {
    const Data d = description(R"(<self type="base" w="50" h="20"/><icon type="sprite" x="1"/>)");
    setOverride(LayoutValueKind::kWidth, "300", "");
    setOverride(LayoutValueKind::kX, "9", "icon");
    setOverride(9, "1", "icon");
    setOverride(-1, "1", "icon");
    EXPECT_FALSE(pendingOverrides().child("icon").has("9"));
    UIComponent* first = build(d);
    EXPECT_FLOAT_EQ(first->width, 300);
    EXPECT_FLOAT_EQ(first->height, 20);
    EXPECT_FLOAT_EQ(first->getChildByName("icon")->x, 9);
    UIComponent* second = build(d);
    EXPECT_FLOAT_EQ(second->width, 50);
    EXPECT_FLOAT_EQ(second->getChildByName("icon")->x, 1);

    // Under the description's name when the store has it, else "base".
    const Data named = description(R"(<name>panel</name><self type="base" w="50"/>)");
    setOverride(LayoutValueKind::kWidth, "70", "panel");
    setOverride(LayoutValueKind::kWidth, "80", "");
    EXPECT_FLOAT_EQ(build(named)->width, 70);
    EXPECT_FLOAT_EQ(build(named)->width, 80);
    // The reset flag empties the store after the build.
    setOverride(LayoutValueKind::kHeight, "5", "nobody");
    build(d, nullptr, nullptr, true);
    EXPECT_TRUE(pendingOverrides().children().empty());
    setOverride(LayoutValueKind::kHeight, "5", "nobody");
    clearOverrides();
    EXPECT_TRUE(pendingOverrides().children().empty());
}

TEST_F(ComponentBuilderTest, SceneObjectsFillAComponent) {
    UIComponent* holder = buildObject("rows", "holder");
    ASSERT_NE(holder, nullptr);
    // The scene object names the component it fills.
    EXPECT_EQ(holder->getChildByName("slot"), nullptr);
    auto* slot = static_cast<UIComponent*>(holder->getChildByName("row"));
    ASSERT_NE(slot, nullptr);
    // The row's base entry sized the slot, the slot's "w" overriding it;
    // the slot's own x and y place it.
    EXPECT_FLOAT_EQ(slot->width, 80);
    EXPECT_FLOAT_EQ(slot->height, 20);
    EXPECT_FLOAT_EQ(slot->x, 10);
    EXPECT_FLOAT_EQ(slot->y, 5);
    EXPECT_EQ(childNames(*slot), (std::vector<std::string>{"caption", "icon"}));
    EXPECT_TRUE(pendingOverrides().children().empty());

    // Through setProperties, from the current data file, after a move.
    loadDataFile("ui_builder_test");
    auto* component = make<UIComponent>();
    component->setPosition(30, 30, 0);
    Data entry;
    entry.child("sdkscene").setText("rows");
    entry.child("sdkobj").setText("row");
    entry.child("h").setText("0");
    component->setProperties(entry);
    EXPECT_FLOAT_EQ(component->width, 40);
    EXPECT_FLOAT_EQ(component->x, 0);
    EXPECT_EQ(component->getNumChildren(), 2);
    EXPECT_EQ(currentDataFileName(), "ui_builder_test.keld");
    EXPECT_TRUE(builderLog.empty());
}

TEST_F(ComponentBuilderTest, SceneObjectCyclesStopAtTheNestingLimit) {
    for (const char* object : {"loop", "ping"}) {
        builderLog.clear();
        UIComponent* root = buildObject("cycles", object);
        ASSERT_NE(root, nullptr) << object;
        // One leaf a level: sixteen levels, then nothing more.
        EXPECT_EQ(root->getNumChildren(), kMaxSceneObjectDepth) << object;
        EXPECT_EQ(builderLog.size(), 1u) << object;
    }
    // Two builds a level would take 2^16: the count of builds ends it.
    builderLog.clear();
    UIComponent* fan = buildObject("cycles", "fan");
    ASSERT_NE(fan, nullptr);
    int components = 0;
    for (DisplayObject* node = fan; node; node = node->preorderNext) ++components;
    EXPECT_LE(components, 2 * kMaxSceneObjectBuilds + 1);
    EXPECT_GT(components, kMaxSceneObjectBuilds);
    EXPECT_EQ(builderLog.size(), 1u);
    // A new outermost build starts counting afresh.
    builderLog.clear();
    EXPECT_EQ(buildObject("rows", "holder")->getChildByName("row")->getNumChildren(), 2);
    EXPECT_TRUE(builderLog.empty());
}

}  // namespace
}  // namespace keld::testing
