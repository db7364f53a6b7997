// The key-mapping window, its rows of input actions, the prompts and the
// capture of keys and pad buttons.

#include <gtest/gtest.h>

#include "OptionsSectionsSupport.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/input/KeyNames.h"
#include "engine/input/actions/InputAction.h"
#include "support/TestFolder.h"

namespace keld::testing {
namespace {

class OptionsRemappingTest : public OptionsSectionsTest {
protected:
    // The key-mapping window's own list, built from the registered actions.
    GameOptionsList* mappingList() {
        window = list()->createKeyMappingWindow();
        top->addWindow(window);
        return dynamic_cast<GameOptionsList*>(window->getChildByName("mappings"));
    }
    GameOptionsList* list() {
        if (!host_) host_ = addList(460.0f, 250.0f);
        return host_;
    }
    static void press(GameOptionsList& mappings, const std::string& action) {
        LabelButton* button = mappings.mappingButtons[action].get();
        ASSERT_NE(button, nullptr) << action;
        button->dispatchEvent(Button::CLICKED);
    }
    static std::string promptText(GameOptionsList& mappings) {
        Window* prompt = mappings.inputPromptWindow.get();
        auto* text = prompt ? dynamic_cast<TextField*>(prompt->getChildById(Window::kTitleId)) : nullptr;
        return text ? text->getText() : std::string("(no prompt)");
    }
    // A key pressed and released over the next frame (the stepper runs no
    // input phase: the key buffers swap here).
    void pressKey(int key) {
        setKeyState(key, true);
        setKeyState(key, false);
        swapKeyStateBuffers();
        frames().step();
        swapKeyStateBuffers();
    }
    void pressPadButton(int button) {
        IGamePad::current()->addPadEvent(button, kInputPadButtonDown, 0.0f, 0.0f);
        IGamePad::current()->addPadEvent(button, kInputPadButtonUp, 0.0f, 0.0f);
        frames().step();
    }
    // Past the cooldown of a start or a capture.
    void waitOutCooldown() { frames().run(0.5); }

    Window* window = nullptr;

private:
    GameOptionsList* host_ = nullptr;
};

TEST_F(OptionsRemappingTest, TheWindowListsEveryRemappableActionInOrder) {
    registerActions();
    useKeyboard(true);
    GameOptionsList* mappings = mappingList();
    ASSERT_NE(mappings, nullptr);
    EXPECT_FLOAT_EQ(window->width, 360.0f);
    EXPECT_FLOAT_EQ(window->height, 240.0f);
    EXPECT_EQ(window->openMode, 1);
    EXPECT_FLOAT_EQ(mappings->width, 320.0f);
    // 150 high left for it, cut to whole rows of 40; its top stays 60 under
    // the window's.
    EXPECT_FLOAT_EQ(mappings->height, 120.0f);
    EXPECT_FLOAT_EQ(mappings->y + mappings->height, window->height - 60.0f);
    EXPECT_TRUE(mappings->keepScrollBars);
    EXPECT_EQ(itemNames(*mappings), (std::vector<std::string>{"Jump", "Move"}));
    EXPECT_EQ(mappings->mappingButtons["Jump"].get()->getName(), "Jump");
    FocusManagerItem* cell = window->windowFocusManager()->findItem(mappings);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->column, 0);
    EXPECT_EQ(cell->row, 0);
    // The close button keeps clear of the list.
    Button* close = window->getCloseButton();
    ASSERT_NE(close, nullptr);
    EXPECT_FLOAT_EQ(close->width, 40.0f);
    EXPECT_GE(close->y - close->pivotY, mappings->y + mappings->height);
    EXPECT_EQ(list()->addInputMappingRow("Hidden"), nullptr);
    EXPECT_EQ(list()->addInputMappingRow("Nobody"), nullptr);
}

TEST_F(OptionsRemappingTest, PromptsFollowTheDevicesAndTheActionsKind) {
    const struct {
        const char* name;
        bool keyboard, padsSupported, padConnected;
        const char* action;
        const char* opening;  // before " to change the input for ..."; empty: an alert
    } cases[] = {
        {"directional, keyboard", true, true, false, "Move", "Press the UP key"},
        {"directional, keyboard and a pad", true, true, true, "Move", "Move an analog stick or D-Pad"},
        {"keyboard and pads", true, true, false, "Jump", "Press any key or button"},
        {"keyboard only", true, false, false, "Jump", "Press any key"},
        {"a pad only", false, true, true, "Jump", "Press any button"},
        {"pads supported, none connected", false, true, false, "Jump", ""},
        {"no device at all", false, false, false, "Jump", nullptr},
    };
    registerActions();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useKeyboard(c.keyboard);
        usePads(c.padsSupported, c.padConnected);
        helpers.calls.clear();
        GameOptionsList* mappings = mappingList();
        ASSERT_NE(mappings, nullptr);
        press(*mappings, c.action);
        if (!c.opening) {
            EXPECT_TRUE(mappings->pendingAction.empty());
            EXPECT_EQ(mappings->inputPromptWindow.get(), nullptr);
        } else if (*c.opening == 0) {
            EXPECT_EQ(helpers.calls, std::vector<std::string>{"alert You must connect a supported controller first!"});
            EXPECT_TRUE(mappings->pendingAction.empty());
            EXPECT_EQ(mappings->inputPromptWindow.get(), nullptr);
        } else {
            // The rows show glyphs: the prompt names the binding.
            const std::string text = promptText(*mappings);
            const std::string opening = std::string(c.opening) + " to change the input for " + c.action + " (currently ";
            EXPECT_EQ(text.rfind(opening, 0), 0u) << text;
            EXPECT_GT(text.size(), opening.size() + 1) << text;
            if (std::string(c.name) == "keyboard only") {
                EXPECT_EQ(text, opening + std::string(keyName(findInputAction(c.action)->key)) + ")");
            }
            EXPECT_EQ(mappings->pendingAction, c.action);
            ASSERT_NE(mappings->inputPromptWindow.get(), nullptr);
            EXPECT_TRUE(mappings->inputPromptWindow.get()->isOpen());
            // Captured to close the prompt.
            waitOutCooldown();
            for (int i = 0; i < 4 && !mappings->pendingAction.empty(); ++i) {
                if (c.keyboard) {
                    pressKey(20 + i);
                } else {
                    pressPadButton(kPadX);
                }
            }
            EXPECT_TRUE(mappings->pendingAction.empty());
        }
        top->destroyWindow(window);
        deleteDeferredObjects();
        waitOutCooldown();
    }
}

TEST_F(OptionsRemappingTest, ADirectionalActionTakesFourKeysOrOneStickMove) {
    registerActions();
    useKeyboard(true);
    usePads(true, false);
    GameOptionsList* mappings = mappingList();
    ASSERT_NE(mappings, nullptr);
    press(*mappings, "Move");
    waitOutCooldown();
    const char* directions[] = {"UP", "DOWN", "LEFT", "RIGHT"};
    const int keys[] = {30, 31, 32, 33};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(mappings->inputPromptWindow.get(), nullptr) << i;
        EXPECT_EQ(promptText(*mappings).rfind(std::string("Press the ") + directions[i] +
                                                  " key to change the input for Move (currently ", 0),
                  0u);
        pressKey(keys[i]);
    }
    EXPECT_EQ(mappings->inputPromptWindow.get(), nullptr);
    EXPECT_TRUE(mappings->pendingAction.empty());
    const InputAction* move = findInputAction("Move");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->keyDirections, (std::array<int32_t, 4>{30, 31, 32, 33}));

    // With a pad connected: one prompt, one capture.
    usePads(true, true);
    waitOutCooldown();
    press(*mappings, "Move");
    EXPECT_EQ(promptText(*mappings).rfind("Move an analog stick or D-Pad", 0), 0u);
    waitOutCooldown();
    pressPadButton(kPadDpadUp);
    EXPECT_EQ(mappings->inputPromptWindow.get(), nullptr);
    EXPECT_EQ(findInputAction("Move")->padButton, kPadDpadUp);
    top->destroyWindow(window);
}

TEST_F(OptionsRemappingTest, ACaptureBindsLabelsBlocksInputAndAnnouncesOnce) {
    registerActions();
    useKeyboard(true);
    connectGamePad();
    GameOptionsList* mappings = mappingList();
    ASSERT_NE(mappings, nullptr);
    EventLog bindings;
    bindings.listen(inputBindingsDispatcher(), "bindings");
    // Idle, the list takes no key or button.
    const int32_t key = findInputAction("Jump")->key;
    pressKey(40);
    pressPadButton(kPadY);
    EXPECT_EQ(findInputAction("Jump")->key, key);
    EXPECT_EQ(findInputAction("Jump")->padButton, kPadA);

    press(*mappings, "Jump");
    const Window* prompt = mappings->inputPromptWindow.get();
    ASSERT_NE(prompt, nullptr);
    // Black over the whole UI, fading in to a dim of 0.8.
    const DisplayObject* black = prompt->getChildById(UIComponent::kBackgroundId);
    ASSERT_NE(black, nullptr);
    EXPECT_FLOAT_EQ(black->width, 480.0f);
    EXPECT_FLOAT_EQ(black->height, 320.0f);
    EXPECT_LT(prompt->alpha, 0.1f);

    // A press within the cooldown changes nothing; nor does a code out of range.
    frames().step(3);
    EXPECT_GT(prompt->alpha, 0.1f);
    press(*mappings, "Move");
    EXPECT_EQ(mappings->pendingAction, "Jump");
    frames().run(0.5);
    EXPECT_NEAR(prompt->alpha * black->alpha, 0.8f, 1e-4f);
    mappings->applyCapturedInput(kKeyCount, kGamePadButtonCount);
    mappings->applyCapturedInput(-7, -2);
    EXPECT_EQ(mappings->pendingAction, "Jump");
    EXPECT_TRUE(bindings.ids().empty());

    pressPadButton(kPadLeftShoulder);
    EXPECT_TRUE(mappings->pendingAction.empty());
    EXPECT_EQ(mappings->mappingButtons["Jump"].get()->getText(), "LB");
    EXPECT_EQ(findInputAction("Jump")->padButton, kPadLeftShoulder);
    EXPECT_EQ(mappings->inputPromptWindow.get(), nullptr);
    EXPECT_EQ(bindings.ids(), std::vector<int>{INPUT_BINDINGS_CHANGED});
    EXPECT_FALSE(top->isInputEnabled());
    EXPECT_FALSE(uiLayer->isInputEnabled());
    // The cooldown: a new press waits too.
    press(*mappings, "Move");
    EXPECT_TRUE(mappings->pendingAction.empty());
    frames().run(0.5);
    EXPECT_TRUE(top->isInputEnabled());
    EXPECT_TRUE(uiLayer->isInputEnabled());
    top->destroyWindow(window);
}

// With a keyboard and a pad both in use, the row shows what was just
// captured: the key after a key press, the button after a pad press.
TEST_F(OptionsRemappingTest, TheRowShowsWhatWasJustCaptured) {
    registerActions();
    useKeyboard(true);
    connectGamePad();
    GameOptionsList* mappings = mappingList();
    ASSERT_NE(mappings, nullptr);
    constexpr int kKeyK = kKeyA + ('K' - 'A');
    struct Capture {
        int key;  // -1: the pad button instead
        int button;
        const char* row;
    };
    const Capture captures[] = {{kKeyK, -1, "K"}, {-1, kPadLeftShoulder, "LB"}, {kKeyA, -1, "A"}, {kKeyK, -1, "K"}};
    for (const Capture& c : captures) {
        SCOPED_TRACE(c.row);
        waitOutCooldown();
        press(*mappings, "Jump");
        ASSERT_EQ(mappings->pendingAction, "Jump");
        waitOutCooldown();
        if (c.key >= 0) {
            pressKey(c.key);
        } else {
            pressPadButton(c.button);
        }
        EXPECT_TRUE(mappings->pendingAction.empty());
        EXPECT_EQ(mappings->mappingButtons["Jump"].get()->getText(), c.row);
    }
    // The pad button stays bound beside the key.
    EXPECT_EQ(findInputAction("Jump")->key, kKeyK);
    EXPECT_EQ(findInputAction("Jump")->padButton, kPadLeftShoulder);
    top->destroyWindow(window);
}

// The prompt's text wraps inside a panel of its own, and the panel lies
// inside the key-mapping window.
TEST_F(OptionsRemappingTest, ThePromptsTextWrapsInsideItsPanelInsideTheWindow) {
    registerActions();
    useKeyboard(true);
    connectGamePad();
    GameOptionsList* mappings = mappingList();
    ASSERT_NE(mappings, nullptr);
    press(*mappings, "Jump");
    Window* prompt = mappings->inputPromptWindow.get();
    ASSERT_NE(prompt, nullptr);
    auto* text = dynamic_cast<TextField*>(prompt->getChildById(Window::kTitleId));
    ASSERT_NE(text, nullptr);
    const DisplayObject* panel = nullptr;
    for (DisplayObject* child : prompt->children()) {
        if (child != text && child != prompt->getChildById(UIComponent::kBackgroundId) && child->width > 0.0f &&
            child->width < 480.0f) {
            panel = child;
        }
    }
    ASSERT_NE(panel, nullptr);
    // Centred on the 480 x 320 UI, as the window is.
    const float panelLeft = panel->x - panel->width * 0.5f, panelRight = panel->x + panel->width * 0.5f;
    const float panelBottom = panel->y - panel->height * 0.5f, panelTop = panel->y + panel->height * 0.5f;
    EXPECT_LE(panel->width, window->width);
    EXPECT_GE(panelLeft, (480.0f - window->width) * 0.5f);
    EXPECT_LE(panelRight, (480.0f + window->width) * 0.5f);
    EXPECT_GE(text->x, panelLeft);
    EXPECT_LE(text->x + text->width, panelRight);
    EXPECT_GT(text->getTextWidth(false), 0.0f);
    EXPECT_LE(text->getTextWidth(false), text->width + 0.5f);
    EXPECT_GE(text->y, panelBottom);
    EXPECT_LE(text->y + text->getTextHeight(false), panelTop + 0.5f);
    // Drawn under the text.
    EXPECT_LT(prompt->getChildIndex(panel), prompt->getChildIndex(text));
    // No cancel, so no key cap offering one.
    ASSERT_NE(prompt->getCloseButton(), nullptr);
    EXPECT_FALSE(prompt->getCloseButton()->isPromptVisible());
    // Faded in, the panel and the words are opaque: the rows beneath never
    // show through the text.
    frames().run(0.6);
    EXPECT_FLOAT_EQ(prompt->alpha * panel->alpha, 1.0f);
    EXPECT_FLOAT_EQ(prompt->alpha * text->alpha, 1.0f);
    top->destroyWindow(window);
}

TEST_F(OptionsRemappingTest, ARemappedKeyIsSavedWithTheOptionsAndReadBackAfterARestart) {
    const auto folder = freshTestFolder("options_remapping");
    ASSERT_TRUE(DataManager::installFileStorage(folder.string()));
    DataManager::eraseAll();
    registerActions();
    Profile::setName("ann");
    useKeyboard(true);
    usePads(false, false);
    GameOptionsList* host = list();
    host->buildSection("Controls", true);
    host->specialButtons[GameOptionsList::kKeyMapping].get()->toggle();
    frames().run(0.5);
    Window* mappingWindow = host->keyMappingWindow.get();
    ASSERT_NE(mappingWindow, nullptr);
    ASSERT_TRUE(mappingWindow->isOpen());
    auto* mappings = dynamic_cast<GameOptionsList*>(mappingWindow->getChildByName("mappings"));
    ASSERT_NE(mappings, nullptr);
    press(*mappings, "Jump");
    waitOutCooldown();
    pressKey(50);
    ASSERT_EQ(findInputAction("Jump")->key, 50);
    mappingWindow->close(false);
    frames().step();
    // The options go with their changes saved.
    host->destroy();
    deleteDeferredObjects();
    ASSERT_TRUE(DataManager::waitForSave());

    // The program ends, and starts again on the same files.
    Profile::setSingleton(nullptr);
    Profile::setName("");
    resetInputActions();
    DataManager::resetIO();
    DataManager::eraseAll();
    ASSERT_TRUE(DataManager::installFileStorage(folder.string()));
    registerActions();
    EXPECT_EQ(findInputAction("Jump")->key, 10);
    profile = new Profile();
    Profile::setSingleton(profile);
    Profile::setName("ann");
    EXPECT_EQ(findInputAction("Jump")->key, 50);
}

TEST(OptionsPadPressesTest, PadsCountTheButtonsThatWentDownInTheFlushedFrame) {
    IGamePad* pad = new ConnectedGamePad();
    IGamePad::setCurrent(pad);
    pad->addPadEvent(kPadA, kInputPadButtonDown, 0.0f, 0.0f);
    pad->addPadEvent(kPadA, kInputPadButtonUp, 0.0f, 0.0f);
    pad->addPadEvent(kPadLeftStick, kInputPadAxis, 0.5f, 0.0f);
    pad->addPadEvent(kPadX, kInputPadButtonDown, 0.0f, 0.0f);
    EXPECT_EQ(pad->pressedButtonCount(), 0);
    pad->flush();
    EXPECT_EQ(pad->pressedButtonCount(), 2);
    EXPECT_EQ(pad->lastPressedButton(), kPadX);
    pad->flush();
    EXPECT_EQ(pad->pressedButtonCount(), 0);
    EXPECT_EQ(pad->lastPressedButton(), -1);
    // An inactive pad hands nothing on.
    pad->active = false;
    pad->addPadEvent(kPadB, kInputPadButtonDown, 0.0f, 0.0f);
    pad->flush();
    EXPECT_EQ(pad->pressedButtonCount(), 0);
    IGamePad::resetCurrent();
}

}  // namespace
}  // namespace keld::testing
