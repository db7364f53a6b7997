#include "app/scenes/PaneHeroScenes.h"

#include <string>

#include "app/scenes/ScenePixels.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/Log.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/localisation/LanguageFonts.h"
#include "engine/ui/windows/UILayer2D.h"
#include "framework/currency/GameCurrency.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "game/app/Application.h"
#include "game/app/AtlasFrameTable.h"
#include "game/app/TextStyleTable.h"
#include "game/app/state/GameGlobals.h"
#include "game/data/GameTexts.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "game/heromodels/Hero.h"
#include "game/panes/common/EquipTargets.h"
#include "game/panes/equipment/UIForgeEquipment.h"
#include "game/panes/hero/UIUpgradeHeroSkill.h"
#include "game/skills/SkillData.h"
#include "engine/ui/button/ToggleButton.h"
#include "game/services/IGameState.h"
#include "game/windows/kit/SVButton.h"
#include "platform/linux/LaunchScenes.h"

namespace keld::app {

namespace {
namespace paneforge {

constexpr int32_t kSeed = 2353;
constexpr int32_t kHeroId = 1;
constexpr int64_t kCrystals = 20;
constexpr int32_t kBackground = 0x303034;

// Items take their seeds from this clock: the same craft on every run.
int64_t sceneClock() { return 2353000; }

// The object's origin in window pixels (y down).
Vector3 pixelOf(DisplayObject& object, float stageW, float stageH, float screenW) {
    return windowPixelOf(object, 0.0f, 0.0f, stageW, stageH, screenW);
}

}  // namespace paneforge
}  // namespace

namespace {
namespace paneforge {

// 0 while the skill is not learned.
int32_t learnedLevel(const SkillData* skill) { return skill && skill->unlocked ? skill->level : 0; }

}  // namespace paneforge
}  // namespace

PaneSkillsScene::PaneSkillsScene() {
    namespace pf = paneforge;
    seedRandom(pf::kSeed);
    seedLocalRandom(pf::kSeed);
    if (languageCharacters().empty()) languageCharacters().addAscii();
    const std::string third = getDefaultFont(2), fourth = getDefaultFont(3);
    setDefaultFonts(Application::kDisplayFont, Application::kTextFont, third, fourth);
    game::AtlasFrameTable::registerForScreen();
    game::TextStyleTable::registerAll();
    record_ = new HeroData(0, false);
    record_->heroId = pf::kHeroId;
    record_->skillPoints = 3;
    for (const SkillData* skill : record_->skills) levels_.push_back(paneforge::learnedLevel(skill));

    auto* ui = new UILayer2D();
    ui_.reset(ui);
    setScene(ui, nullptr);
    const float w = stageWidth(), h = stageHeight();
    auto* back = new Sprite();
    back->setUntextured(true);
    back->setColorHex(pf::kBackground);
    back->setDimensions(w, h);
    ui->addChild(back);
    auto* pane = new UIUpgradeHeroSkill();
    pane_.reset(pane);
    ui->addChild(pane);
    pane->setHero(record_);
    passJoin_.update(sceneLayer2D(), sceneLayer3D());
}

PaneSkillsScene::~PaneSkillsScene() {
    if (UIUpgradeHeroSkill* pane = pane_.get()) pane->setHero(nullptr);
    set2DLayer(nullptr);
    if (UILayer2D* ui = ui_.get()) ui->destroy();
    deleteDeferredObjects();
    record_->destroy();
    deleteDeferredObjects();
}

void PaneSkillsScene::update() {
    KeldApplication::update();
    passJoin_.update(sceneLayer2D(), sceneLayer3D());
    logChanges();
}

void PaneSkillsScene::logChanges() {
    namespace pf = paneforge;
    UIUpgradeHeroSkill* pane = pane_.get();
    if (!pane || ++frames_ < 5) return;
    const float w = stageWidth(), h = stageHeight(), pixels = screenWidth();
    if (!buttonsLogged_) {
        if (ToggleButton* first = pane->skillToggles.getToggleAt(0)) {
            const Vector3 at = pf::pixelOf(*first, w, h, pixels);
            logMessage("panes: skill button at pixel %.0f %.0f", double(at.x), double(at.y));
        }
        if (pane->upgradeButton) {
            const Vector3 at = pf::pixelOf(*pane->upgradeButton, w, h, pixels);
            logMessage("panes: upgrade button at pixel %.0f %.0f", double(at.x), double(at.y));
        }
        buttonsLogged_ = true;
    }
    for (size_t i = 0; i < record_->skills.size() && i < levels_.size(); ++i) {
        const SkillData* skill = record_->skills[i];
        const int32_t level = paneforge::learnedLevel(skill);
        if (level <= levels_[i]) continue;
        levels_[i] = level;
        logMessage("panes: skill %s learned level %d, %d points left", skill->name.c_str(), skill->level,
                   record_->skillPoints);
    }
}

KeldApplication* newPaneSkillsSceneApplication() { return new PaneSkillsScene(); }

// The fixture: the hero, its starter gear and the game state the pane asks.
struct PaneForgeScene::Fixture : IGameState {
    HeroData* record = nullptr;
    Hero* body = nullptr;

    HeroData* getSelectedHeroData() override { return record; }
    std::string getRarityName(int32_t rarity) override { return keld::getRarityName(rarity); }
    int32_t getRarityColor(int32_t rarity) override { return keld::getRarityColor(rarity); }
    std::string getRaceName(int32_t race) override { return keld::getRaceName(race); }
    int32_t getWeaponTypeId(int32_t family, bool twoHanded, int32_t variant) override {
        return keld::getWeaponTypeId(family, twoHanded, variant != 0);
    }
};

PaneForgeScene::PaneForgeScene() : fixture_(std::make_unique<Fixture>()) {
    namespace pf = paneforge;
    seedRandom(pf::kSeed);
    seedLocalRandom(pf::kSeed);
    if (languageCharacters().empty()) languageCharacters().addAscii();
    const std::string third = getDefaultFont(2), fourth = getDefaultFont(3);
    setDefaultFonts(Application::kDisplayFont, Application::kTextFont, third, fourth);
    game::AtlasFrameTable::registerForScreen();
    game::TextStyleTable::registerAll();
    resetGameGlobals();
    setEquipmentClock(&pf::sceneClock);
    stateBefore_ = &gameState();
    setGameState(fixture_.get());
    GameCurrency::resetModule();
    GameCurrency::create("crystals", "Crystals", "currency", "crystal", 0, 0);
    GameCurrency::setAmount("crystals", pf::kCrystals, GameCurrency::CURRENT_WALLET);

    auto* record = new HeroData(0, true);
    record->heroId = pf::kHeroId;
    record->name = "Aldric";
    gameGlobals().heroList.push_back(record);
    fixture_->record = record;
    for (int32_t location : {Equipment::kRightHand, Equipment::kArmour}) {
        auto* item = new Equipment();
        item->starterEquipmentForRace = 0;
        item->raceType = 0;
        item->generate(1, location);
        item->equippedOnUnitId = pf::kHeroId;
        item->slotName = location == Equipment::kRightHand ? "rhand" : "armor";
        gameGlobals().inventory.push_back(item);
    }
    auto* body = new Hero(0, true);
    body->setUpFromData(record);
    body->equippedFlag = 1;
    for (const Equipment* item : gameGlobals().inventory) {
        auto* copy = new Equipment(item->serializeProperties());
        copy->slotName = item->slotName;
        copy->equippedOnUnitId = pf::kHeroId;
        if (!body->equip(copy)) copy->destroy();
    }
    fixture_->body = body;
    setEquipHero(body);

    auto* ui = new UILayer2D();
    ui_.reset(ui);
    setScene(ui, nullptr);
    const float w = stageWidth(), h = stageHeight();
    auto* back = new Sprite();
    back->setUntextured(true);
    back->setColorHex(pf::kBackground);
    back->setDimensions(w, h);
    ui->addChild(back);
    auto* pane = new UIForgeEquipment(w, h);
    pane_.reset(pane);
    ui->addChild(pane);
    pane->clearItems();
    pane->setMode(UIForgeEquipment::kCraft);
    loggedItems_ = gameGlobals().inventory.size();
    passJoin_.update(sceneLayer2D(), sceneLayer3D());
}

PaneForgeScene::~PaneForgeScene() {
    set2DLayer(nullptr);
    if (UILayer2D* ui = ui_.get()) ui->destroy();
    deleteDeferredObjects();
    setEquipHero(nullptr);
    if (fixture_->body) fixture_->body->destroy();
    for (Equipment* item : gameGlobals().inventory) {
        if (item) item->destroy();
    }
    for (HeroData* r : gameGlobals().heroList) r->destroy();
    deleteDeferredObjects();
    GameCurrency::resetModule();
    setGameState(stateBefore_);
    setEquipmentClock(nullptr);
    resetGameGlobals();
}

void PaneForgeScene::update() {
    KeldApplication::update();
    passJoin_.update(sceneLayer2D(), sceneLayer3D());
    logChanges();
}

void PaneForgeScene::logChanges() {
    namespace pf = paneforge;
    UIForgeEquipment* pane = pane_.get();
    if (!pane || ++frames_ < 5) return;
    const float w = stageWidth(), h = stageHeight(), pixels = screenWidth();
    if (!mainLogged_) {
        const Vector3 at = pf::pixelOf(*pane->mainButton(), w, h, pixels);
        logMessage("panes: main button at pixel %.0f %.0f", double(at.x), double(at.y));
        mainLogged_ = true;
    }
    const auto& inventory = gameGlobals().inventory;
    if (inventory.size() > loggedItems_) {
        Equipment* item = inventory.back();
        crafted_.reset(item);
        logMessage("panes: crafted %s rarity %d for %lld crystals", item->getName().c_str(), item->getEffectiveLevel(),
                   static_cast<long long>(pane->craftPrice.getAmount("crystals")));
        loggedItems_ = inventory.size();
    }
    if (crafted_.get() && !primaryLogged_ && pane->primaryButton()->visibilityCounter >= 1) {
        const Vector3 at = pf::pixelOf(*pane->primaryButton(), w, h, pixels);
        logMessage("panes: primary button at pixel %.0f %.0f", double(at.x), double(at.y));
        primaryLogged_ = true;
    }
    Equipment* item = crafted_.get();
    if (item && !equipLogged_ && item->equippedOnUnitId == pf::kHeroId) {
        logMessage("panes: equipped %s in %s", item->getName().c_str(), item->slotName.c_str());
        equipLogged_ = true;
    }
}

KeldApplication* newPaneForgeSceneApplication() { return new PaneForgeScene(); }

void registerPaneHeroScenes() {
    if (linux_platform::isLaunchScene(kPaneForgeSceneName)) return;
    linux_platform::registerLaunchScene(kPaneSkillsSceneName, "the skill pane learning a skill",
                                        &newPaneSkillsSceneApplication);
    linux_platform::registerLaunchScene(kPaneForgeSceneName, "the forge pane crafting and equipping a weapon",
                                        &newPaneForgeSceneApplication);
}

namespace {
namespace paneforge {

const bool registered = (registerPaneHeroScenes(), true);

}  // namespace paneforge
}  // namespace

}  // namespace keld::app
