#include "app/scenes/CheckScreens.h"

#include "app/scenes/ScreenLayoutCheck.h"

#include "engine/core/os/Log.h"
#include "engine/data/Profile.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/text/TextField.h"
#include "engine/input/GamePad.h"
#include "engine/input/KeyNames.h"
#include "engine/input/KeyState.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/localisation/Labels.h"
#include "engine/localisation/Languages.h"
#include "engine/input/actions/ActionLayer.h"
#include "engine/input/actions/InputAction.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/button/ToggleButton.h"
#include "engine/ui/button/ToggleManager.h"
#include "engine/ui/windows/LoadingWindow.h"
#include "engine/ui/windows/TopLayer.h"
#include "engine/ui/windows/UILayer2D.h"
#include "framework/screens/endgame/GameEndGameWindow.h"
#include "framework/screens/install/GameFrameworkScreens.h"
#include "framework/screens/menu/GameMainMenu.h"
#include "framework/screens/options/GameOptionsList.h"
#include "framework/screens/options/GameOptionsWindow.h"
#include "framework/screens/pause/GamePauseWindow.h"
#include "framework/screens/profiles/GamePlayersWindow.h"
#include "platform/linux/SoundCheck.h"

namespace keld::app {

namespace {

constexpr int kScreensPauseKey = kKeyA + ('P' - 'A');
constexpr int kScreensEndKey = kKeyA + ('E' - 'A');
// The battle's stand-in: a dark field with a label.
constexpr int32_t kBattleRgb = 0x203040;
constexpr const char* kBattleText = "Battle";
// Where the actions the run remaps live (the game's own layer).
constexpr int kGameActionLayer = 8;

GameOptionsWindow* openOptionsWindow(const GameMainMenu& menu) {
    for (const TypedReference<Window>& entry : menu.getWindows()) {
        auto* options = dynamic_cast<GameOptionsWindow*>(entry.get());
        if (options && options->isOpen()) return options;
    }
    return nullptr;
}

}  // namespace

void setUpCheckScreensActions() {
    for (InputAction* action : allInputActions()) action->remappable = 0;
    ActionLayer* layer = findActionLayer(kGameActionLayer);
    if (!layer) {
        layer = new ActionLayer(kGameActionLayer);
        registerActionLayer(kGameActionLayer, layer);
    }
    if (!findInputAction("Move")) layer->addAction("Move", kKeySetWasd, kPadSetDpad, 0);
    if (!findInputAction("Jump")) layer->addAction("Jump", kKeySpace, kPadA, 0);
    if (InputAction* jump = findInputAction("Jump")) jump->remappable = 1;
    if (InputAction* move = findInputAction("Move")) {
        move->remappable = 1;
        move->addBindings(-1, kPadSetDpad);
    }
    postProcessInputActions();
}

CheckScreensApplication::CheckScreensApplication() {
    installGameFrameworkScreens();
    menuMusic = linux_platform::SoundCheck::kMusic;
    battleMusic = linux_platform::SoundCheck::kMusic;
    setUpCheckScreensActions();
    // The program's labels: the options' graphics rows and the prompts show them.
    if (labelStoreSize() == 0) initLocalization(nullptr);
    // No language has chosen the fonts' characters yet: the screens' are ASCII.
    if (languageCharacters().empty()) languageCharacters().addAscii();
}

CheckScreensApplication::~CheckScreensApplication() {
    setGameScreens(nullptr);
    menuMusic.clear();
    battleMusic.clear();
}

void CheckScreensApplication::applyPendingState() {
    const int state = getPendingState();
    GameApplication::applyPendingState();
    if (state != BATTLE_STATE) return;
    auto* battle = new UILayer2D();
    battle->setDestroyWhenReplaced(true);
    setScene(battle, nullptr);
    const SafeAreaBounds& bounds = safeAreaBounds();
    auto* field = new Fill(kBattleRgb, bounds.getScreenWidth(), bounds.getScreenHeight(), 1.0f);
    field->setPosition(-bounds.getX(), -bounds.getY(), 0.0f);
    battle->addChild(field);
    auto* label = new TextField("Arial.ttf", 10);
    label->setColorHex(0xFFFFFF, -1.0f);
    label->width = 200.0f;
    label->height = 20.0f;
    label->setText(kBattleText);
    label->setPosition(10.0f, bounds.getHeight() - 30.0f, 0.0f);
    battle->addChild(label);
    battle->addWindow(new GamePauseWindow());
    battle_.reset(battle);
}

void CheckScreensApplication::openPause() {
    if (GamePauseWindow* pause = GamePauseWindow::instance; pause && !pause->isOpen()) pause->open(true, -1);
}

void CheckScreensApplication::openEndOfGame() {
    UILayer2D* battle = battle_.get();
    if (!battle || end_.get()) return;
    auto* end = new GameEndGameWindow(kEndNextState);
    // The window's own styles are empty: its owner picks the offered ones.
    end->labelStyle = "endGameLabel";
    end->valueStyle = "endGameValue";
    end->addRow(1, "Enemies defeated", 0, 42.0f);
    end->addRow(2, "Gold earned", 0, 1250.0f)->prefix = "+";
    end->addRow(3, "Time", 0, 95.0f)->showAsDuration = true;
    battle->addWindow(end);
    end->open(true, -1);
    end_.reset(end);
}

void CheckScreensApplication::update() {
    GameApplication::update();
    if (getState() == BATTLE_STATE && battle_.get()) {
        for (const int32_t key : readKeys().pressedKeys) {
            if (key == kScreensPauseKey) openPause();
            if (key == kScreensEndKey && !(GamePauseWindow::instance && GamePauseWindow::instance->isOpen())) {
                openEndOfGame();
            }
        }
    }
    logChanges(readView());
    logLayout();
}

void CheckScreensApplication::logLayout() {
    if (!gameSetUp) return;
    std::vector<std::string> now = screenLayoutProblems(
        {dynamic_cast<UILayer2D*>(topLayer()), dynamic_cast<UILayer2D*>(sceneLayer2D())});
    if (now == layoutProblems_) return;
    for (const std::string& problem : now) logMessage("screens: layout: %s", problem.c_str());
    if (now.empty()) logMessage("screens: layout clean");
    layoutProblems_ = std::move(now);
}

CheckScreensView CheckScreensApplication::readView() const {
    CheckScreensView view;
    view.state = getState();
    if (auto* top = dynamic_cast<TopLayer*>(topLayer())) {
        for (const TypedReference<Window>& entry : top->getWindows()) {
            if (auto* loading = dynamic_cast<LoadingWindow*>(entry.get()); loading && loading->isOpen()) {
                view.loadingOpen = true;
            }
        }
    }
    if (auto* menu = dynamic_cast<GameMainMenu*>(sceneLayer2D())) {
        view.menuShown = true;
        if (GamePlayersWindow* chooser = menu->playersWindow()) view.chooserOpen = chooser->isOpen();
        if (TextField* greeting = menu->greetingText()) view.greeting = greeting->getText();
        if (GameOptionsWindow* options = openOptionsWindow(*menu)) {
            view.optionsOpen = true;
            if (ToggleButton* tab = options->tabGroup().getSelectedToggle()) view.tab = tab->getName();
            if (GameOptionsList* list = options->optionsList()) {
                if (Window* mappings = list->keyMappingWindow.get()) {
                    view.mappingsOpen = mappings->isOpen();
                    if (auto* rows = dynamic_cast<GameOptionsList*>(mappings->getChildByName("mappings"))) {
                        Window* prompt = rows->inputPromptWindow.get();
                        view.capturePromptOpen = prompt && prompt->isOpen();
                        if (auto row = rows->mappingButtons.find("Jump"); row != rows->mappingButtons.end()) {
                            if (const LabelButton* button = row->second.get()) {
                                // A label of glyphs alone reads as no text.
                                view.jumpRow = button->getText();
                                if (view.jumpRow.empty()) view.jumpRow = "a glyph";
                            }
                        }
                    }
                }
            }
        }
    }
    if (const InputAction* jump = findInputAction("Jump")) view.jumpKey = std::string(keyName(jump->key));
    if (const Profile* profile = Profile::current()) view.music = profile->musicEnabled ? 1 : 0;
    view.pauseOpen = GamePauseWindow::instance && GamePauseWindow::instance->isOpen();
    if (const GameEndGameWindow* end = end_.get(); end && end->isOpen()) view.endStep = end->step;
    return view;
}

void CheckScreensApplication::logChanges(const CheckScreensView& now) {
    // Nothing to say before the game is set up: the profile is not loaded.
    if (!gameSetUp) return;
    const CheckScreensView& was = last_;
    const bool first = !logged_;
    logged_ = true;
    auto said = [](const char* text) { logMessage("screens: %s", text); };
    if (first || now.jumpKey != was.jumpKey) logMessage("screens: Jump bound to %s", now.jumpKey.c_str());
    if (first || now.music != was.music) logMessage("screens: music %d", now.music);
    if (!first && now.state != was.state) logMessage("screens: state %d", now.state);
    if (now.loadingOpen != was.loadingOpen && !now.loadingOpen) said("loading window closed");
    if (now.menuShown != was.menuShown) said(now.menuShown ? "menu shown" : "menu left");
    if (now.chooserOpen != was.chooserOpen) said(now.chooserOpen ? "chooser opened" : "chooser closed");
    if (now.greeting != was.greeting && !now.greeting.empty()) logMessage("screens: greeting %s", now.greeting.c_str());
    if (now.optionsOpen != was.optionsOpen) said(now.optionsOpen ? "options opened" : "options closed");
    if (now.tab != was.tab && !now.tab.empty()) logMessage("screens: tab %s", now.tab.c_str());
    if (now.mappingsOpen != was.mappingsOpen) said(now.mappingsOpen ? "key mappings opened" : "key mappings closed");
    if (now.capturePromptOpen != was.capturePromptOpen) {
        said(now.capturePromptOpen ? "capture prompt shown" : "capture prompt closed");
    }
    if (now.jumpRow != was.jumpRow && !now.jumpRow.empty()) logMessage("screens: Jump row shows %s", now.jumpRow.c_str());
    if (now.pauseOpen != was.pauseOpen) said(now.pauseOpen ? "pause opened" : "pause closed");
    if (now.endStep != was.endStep) {
        if (now.endStep < 0) said("end of game closed");
        else logMessage("screens: end of game step %d", now.endStep);
    }
    last_ = now;
}

KeldApplication* newCheckScreensApplication() { return new CheckScreensApplication(); }

}  // namespace keld::app
