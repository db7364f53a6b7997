#include "engine/input/actions/InputActionRegistry.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/core/object/Functor.h"
#include "engine/core/string/StringMap.h"
#include "engine/data/DataManager.h"
#include "engine/data/Profile.h"
#include "engine/data/SaveTestHelpers.h"
#include "engine/input/KeyState.h"
#include "engine/input/actions/DefaultInputActions.h"
#include "engine/input/actions/InputBindings.h"
#include "engine/input/glyphs/InputGlyphs.h"
#include "engine/localisation/InputTokens.h"
#include "engine/localisation/Languages.h"
#include "engine/localisation/LocalisationHooks.h"
#include "support/LogCapture.h"

namespace keld {
namespace {

std::vector<std::string>& rebuilt() {
    static std::vector<std::string> names;
    return names;
}

void recordRebuild(InputAction& action) { rebuilt().push_back(action.name); }

int64_t fixedClock() { return 1700000000; }

class InputActionRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        initLocalization(nullptr);
        DataManager::installFileStorage(folder.path());
        DataManager::setBackgroundSave(false);
        DataManager::eraseAll();
        Profile::setClock(&fixedClock);
        setInputGlyphRebuild(&recordRebuild);
        rebuilt().clear();
    }
    void TearDown() override {
        resetInputActions();
        Profile::setSingleton(nullptr);
        Profile::setName("");
        Profile::setClock(nullptr);
        DataManager::eraseAll();
        DataManager::resetIO();
        DataManager::setBackgroundSave(true);
        // The builder the engine installs at start-up: the glyph tests of
        // this process need it.
        setInputGlyphRebuild(&rebuildActionGlyphs);
        resetLocalisationHooks();
        resetLocalization();
        resetDeviceValues();
        resetKeyState();
    }
    // A current profile of a player, loaded and saved once.
    static Profile* player(const char* name) {
        Profile::setSingleton(new Profile);
        Profile::setName(name);
        return Profile::current();
    }

    test::TempFolder folder;
};

TEST_F(InputActionRegistryTest, DefaultActions) {
    registerDefaultInputActions();
    const std::vector<std::string> names = {
        "GenericConfirm", "GenericCancel", "GenericPrimaryMenuMove", "GenericSecondaryMenuPrev",
        "GenericSecondaryMenuNext", "GenericUIScroll", "Move", "Look", "Map", "Razure", "Interact", "Run/Dash",
        "Start Battle", "Quick Turn", "Pause", "Attack", "Block", "Heavy Attack", "Abilities", "Swap Weapon", "Unit",
        "Research", "Quick Build1", "Quick Build2", "Quick Build3"};
    EXPECT_EQ(allInputActionNames(), names);
    ASSERT_EQ(allInputActions().size(), names.size());
    EXPECT_EQ(rebuilt(), names) << "every action's glyphs built once";

    std::vector<int> ids;
    for (ActionLayer* layer : registeredActionLayers()) ids.push_back(layer->id());
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 5, 8, 9}));
    for (int id : ids) EXPECT_EQ(findActionLayer(id)->acquirable(), id != 8) << id;
    EXPECT_EQ(findActionLayer(4), nullptr);

    InputAction* move = findInputAction("Move");
    ASSERT_NE(move, nullptr);
    EXPECT_TRUE(move->directional);
    EXPECT_EQ(move->padButton, 8);
    EXPECT_EQ(move->keyDirections, (std::array<int32_t, 4>{27, 23, 5, 8}));
    EXPECT_EQ(move->remappable, 0);
    EXPECT_EQ(move->defaultKeyDirections, move->keyDirections) << "defaults stored";

    InputAction* scroll = findInputAction("GenericUIScroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->mouseButton, 2);
    EXPECT_EQ(scroll->mouseKind, 5);
    EXPECT_EQ(scroll->defaultMouseKind, 5);
    EXPECT_EQ(scroll->getDisplayName(), "Scroll UI User Interface");

    InputAction* menuMove = findInputAction("GenericPrimaryMenuMove");
    ASSERT_NE(menuMove, nullptr);
    EXPECT_TRUE(menuMove->isPadButtonBound(8)) << "the extra pad button";
    EXPECT_EQ(menuMove->getDisplayName(), "Menu Traversal");
    EXPECT_EQ(findInputAction("GenericSecondaryMenuNext")->getDisplayName(), "Menu Next");
    EXPECT_EQ(findInputAction("GenericConfirm")->getDisplayName(), "OK");
    EXPECT_EQ(findInputAction("Pause")->remappable, 0);
    EXPECT_EQ(findInputAction("Map")->remappable, 1);
    EXPECT_EQ(findInputAction("Razure")->key, 12);
    EXPECT_EQ(findInputAction("Unit")->padButton, 7);
    EXPECT_EQ(findInputAction("Units"), nullptr);
    EXPECT_EQ(findInputAction("Chat"), nullptr);
    EXPECT_EQ(findInputAction(""), nullptr);
    EXPECT_EQ(findInputAction("GenericConfirm"), findActionLayer(0)->findAction("GenericConfirm"));
}

TEST_F(InputActionRegistryTest, LookupAndActiveByName) {
    registerDefaultInputActions();
    InputAction* interact = findInputAction("Interact");
    ASSERT_NE(interact, nullptr);
    EXPECT_FALSE(isActionActiveByName("Interact"));
    interact->setActive(true, false, true, false);
    EXPECT_TRUE(isActionActiveByName("Interact"));
    EXPECT_FALSE(isActionActiveByName("Attack"));

    // The controller's stacked layers answer first.
    static InputAction stacked;
    stacked.configure("Interact", 9, -1, -1, -1, 0, 0);
    setStackedActionLookup([](std::string_view name) { return name == "Interact" ? &stacked : nullptr; });
    EXPECT_EQ(findInputAction("Interact"), &stacked);
    EXPECT_EQ(findInputAction("Attack"), findActionLayer(9)->findAction("Attack"));
}

TEST_F(InputActionRegistryTest, ReRegisteredIdOverwritesItsEntry) {
    auto* first = new ActionLayer(4);
    auto* second = new ActionLayer(4);
    registerActionLayer(4, first);
    registerActionLayer(4, second);
    registerActionLayer(4, second);
    EXPECT_EQ(findActionLayer(4), second);
    EXPECT_EQ(registeredActionLayers(), (std::vector<ActionLayer*>{first, second}));
}

TEST_F(InputActionRegistryTest, PostProcessTakesOnlyNewActions) {
    registerDefaultInputActions();
    rebuilt().clear();
    auto* extra = new ActionLayer(6);
    extra->addAction("Extra", kKeyEnter, 3, 1);
    registerActionLayer(6, extra);
    postProcessInputActions();
    EXPECT_EQ(rebuilt(), std::vector<std::string>{"Extra"});
    EXPECT_EQ(allInputActions().size(), 26u);
}

struct Heard : ReferenceObject {
    int events = 0;
    void onEvent(Event*) { ++events; }
};

TEST_F(InputActionRegistryTest, RefreshRebuildsEveryGlyphAndTellsTheListeners) {
    registerDefaultInputActions();
    rebuilt().clear();
    Heard heard;
    SpecificFunctor<Heard, Event*> listener(&heard, &Heard::onEvent);
    inputBindingsDispatcher().addEventListener(INPUT_BINDINGS_CHANGED, listener);
    refreshAllGlyphs();
    EXPECT_EQ(rebuilt().size(), 25u);
    EXPECT_EQ(heard.events, 0);
    refreshGlyphsAndNotify();
    EXPECT_EQ(rebuilt().size(), 50u);
    EXPECT_EQ(heard.events, 1);
    inputBindingsDispatcher().removeEventListener(INPUT_BINDINGS_CHANGED, listener);
}

TEST_F(InputActionRegistryTest, SavedBindingsComeBackAndBadOnesTakeTheirDefaults) {
    registerDefaultInputActions();
    Profile* profile = player("bob");
    ASSERT_NE(profile->findProperty("iaKeyboard.0.GenericConfirm"), nullptr);
    ASSERT_NE(profile->findProperty("iaKeyboardDirectional0.8.Move"), nullptr);
    EXPECT_EQ(profile->findProperty("iaKeyboardDirectional0.0.GenericConfirm"), nullptr) << "not directional";
    EXPECT_NE(profile->findProperty("iaGamePadDirectional3.2.GenericPrimaryMenuMove"), nullptr);
    EXPECT_NE(profile->findProperty("iaMouseAction.5.GenericUIScroll"), nullptr);
    EXPECT_NE(profile->findProperty("iaMouseButton.5.GenericUIScroll"), nullptr);

    profile->setIntProperty("iaKeyboard.0.GenericConfirm", kKeyEscape);
    profile->setIntProperty("iaKeyboardDirectional0.8.Move", 5000);
    profile->setIntProperty("iaGamePad.0.GenericConfirm", -7);
    profile->setIntProperty("iaMouseAction.5.GenericUIScroll", 7);
    profile->setIntProperty("iaMouseButton.5.GenericUIScroll", 64);
    profile->setIntProperty("iaGamePadDirectional2.2.GenericPrimaryMenuMove", 18);
    ASSERT_TRUE(profile->save());

    InputAction* confirm = findInputAction("GenericConfirm");
    InputAction* move = findInputAction("Move");
    InputAction* scroll = findInputAction("GenericUIScroll");
    InputAction* menuMove = findInputAction("GenericPrimaryMenuMove");
    rebuilt().clear();
    test::LogCapture log;
    ASSERT_TRUE(profile->load());
    EXPECT_EQ(confirm->key, kKeyEscape) << "a saved binding in range stays";
    EXPECT_EQ(move->keyDirections[0], 27);
    EXPECT_EQ(confirm->padButton, 0);
    EXPECT_EQ(scroll->mouseKind, 5);
    EXPECT_EQ(scroll->mouseButton, 2);
    EXPECT_EQ(menuMove->padDirections[2], 13);
    EXPECT_EQ(log.matching("iaKeyboardDirectional0.8.Move").size(), 1u);
    EXPECT_EQ(log.matching("iaGamePad.0.GenericConfirm").size(), 1u);
    EXPECT_EQ(log.matching("iaMouseAction.5.GenericUIScroll").size(), 1u);
    EXPECT_EQ(log.matching("iaMouseButton.5.GenericUIScroll").size(), 1u);
    EXPECT_EQ(log.matching("iaGamePadDirectional2.2.GenericPrimaryMenuMove").size(), 1u);
    EXPECT_EQ(log.matching("iaKeyboard.0.GenericConfirm").size(), 0u);
    EXPECT_EQ(rebuilt().size(), 25u) << "glyphs follow the loaded bindings";

    // The next save writes the repaired values.
    ASSERT_TRUE(profile->save());
    std::map<std::string, std::string> data = unpackStringMap(profile->serializeProperties());
    EXPECT_EQ(data["iaGamePad.0.GenericConfirm"], "0");
    EXPECT_EQ(data["iaKeyboardDirectional0.8.Move"], "27");
    EXPECT_EQ(data["iaKeyboard.0.GenericConfirm"], std::to_string(kKeyEscape));
}

TEST_F(InputActionRegistryTest, ANewProfileBindsEveryActionWithItsDefaults) {
    registerDefaultInputActions();
    InputAction* confirm = findInputAction("GenericConfirm");
    confirm->key = kKeyEnter;
    Profile* profile = player("amy");
    EXPECT_EQ(confirm->key, kKeySpace) << "the registered binding is the default";
    profile->setIntProperty("iaKeyboard.0.GenericConfirm", kKeyTab);
    EXPECT_EQ(confirm->key, kKeyTab) << "the variable writes the field";
}

TEST_F(InputActionRegistryTest, BindingAnActionChecksItsFields) {
    player("cid");
    auto* layer = new ActionLayer(4);
    InputAction* bad = layer->addAction("Bad", kKeySpace, 0, 1);
    bad->key = 500;  // registered out of range: nothing in range to go back to
    registerActionLayer(4, layer);
    test::LogCapture log;
    postProcessInputActions();
    EXPECT_EQ(bad->key, -1);
    EXPECT_EQ(bad->padButton, 0);
    EXPECT_EQ(log.matching("iaKeyboard.4.Bad").size(), 1u);
}

TEST_F(InputActionRegistryTest, RepairPutsEveryFieldInRange) {
    registerDefaultInputActions();
    InputAction* move = findInputAction("GenericPrimaryMenuMove");
    move->key = 103;
    move->padButton = 18;
    move->mouseKind = -2;
    move->mouseButton = 64;
    move->keyDirections = {-2, 102, 0, 1000};
    move->padDirections = {17, -100, 0, 19};
    EXPECT_EQ(repairBindings(*move), 8);
    EXPECT_EQ(move->key, -1);
    EXPECT_EQ(move->padButton, -1);
    EXPECT_EQ(move->mouseKind, -1);
    EXPECT_EQ(move->mouseButton, -1);
    EXPECT_EQ(move->keyDirections, (std::array<int32_t, 4>{27, 102, 0, 8}));
    EXPECT_EQ(move->padDirections, (std::array<int32_t, 4>{17, 12, 0, 14}));
    EXPECT_EQ(repairBindings(*move), 0);
    move->mouseKind = 6;
    move->mouseButton = 63;
    EXPECT_EQ(repairBindings(*move), 0) << "the last values in range";
}

TEST_F(InputActionRegistryTest, ASecondActionOfOneConfigurationKeyGetsTheLayerAppended) {
    Profile* profile = player("dee");
    auto* layer = new ActionLayer(0);
    InputAction* first = layer->addAction("Twice", kKeySpace, 0, 1);
    InputAction* second = layer->addAction("Twice", kKeyTab, 1, 1);
    registerActionLayer(0, layer);
    postProcessInputActions();
    EXPECT_EQ(first->savedKey, "0.Twice");
    EXPECT_EQ(second->savedKey, "0.Twice.0");
    EXPECT_NE(profile->findProperty("iaGamePad.0.Twice.0"), nullptr);
    EXPECT_NE(profile->findProperty("iaMouseButton.0.Twice.0"), nullptr);
    profile->setIntProperty("iaKeyboard.0.Twice.0", kKeyEnter);
    EXPECT_EQ(second->key, kKeyEnter);
    EXPECT_EQ(first->key, kKeySpace);
}

TEST_F(InputActionRegistryTest, TheLocalisationAsksTheActions) {
    registerDefaultInputActions();
    LocalisationHooks& hooks = localisationHooks();
    Device::switchToGamePadInput();
    EXPECT_EQ(hooks.inputActionState("GenericConfirm"), InputActionState::Bound);
    EXPECT_EQ(hooks.inputActionState("NoSuchAction"), InputActionState::None);
    EXPECT_NE(expandInputTokens("Press [[GenericConfirm]]").find("[{<GenericConfirm>}]"), std::string::npos);
    EXPECT_EQ(expandInputTokens("Press [[NoSuchAction]]"), "Press ");

    auto* keysOnly = new ActionLayer(4);
    keysOnly->addAction("KeysOnly", kKeyEnter, -1, 1);
    registerActionLayer(4, keysOnly);
    postProcessInputActions();
    setKeyboardPresent(true);
    EXPECT_EQ(hooks.inputActionState("KeysOnly"), InputActionState::Unbound) << "the pad is current";
    setKeyboardPresent(false);

    Device::switchToPointerInput();
    EXPECT_EQ(hooks.inputActionState("Attack"), InputActionState::Unbound) << "pad only, no keyboard";
    setKeyboardPresent(true);
    EXPECT_EQ(hooks.inputActionState("GenericConfirm"), InputActionState::Bound);
}

}  // namespace
}  // namespace keld
