#include "game/app/state/HeroHelpers.h"

#include <cstdint>
#include <set>

#include "engine/core/object/TopLayerForwarders.h"
#include "game/app/state/GameGlobals.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "game/heromodels/Hero.h"
#include "game/services/IBattleHud.h"

namespace keld {

namespace {
namespace hero_helpers {

constexpr float kPreviewBattleTime = 0.01f;
constexpr const char* kUnequippedAlert = "All heroes must be equipped with a weapon and a set of armor!";

}  // namespace hero_helpers
}  // namespace

Hero* createHeroModel(HeroData* hero, bool equip, bool preview) {
    if (!hero) return nullptr;
    auto* model = new Hero(hero->type);
    model->setUpFromData(hero);
    if (!equip) return model;
    if (preview) hero->battleTime = hero_helpers::kPreviewBattleTime;
    model->equippedFlag = 1;
    for (const Equipment* item : gameGlobals().inventory) {
        if (!item || item->equippedOnUnitId != hero->heroId) continue;
        auto* copy = new Equipment(item->serializeProperties());
        if (!model->equip(copy)) copy->destroy();
    }
    return model;
}

bool checkRazureEquipped() {
    GameGlobals& g = gameGlobals();
    std::set<int32_t> armoured;
    std::set<int32_t> armed;
    for (const Equipment* item : g.inventory) {
        if (!item || item->equippedOnUnitId == -1) continue;
        if (item->baseType == Equipment::kArmour) armoured.insert(item->equippedOnUnitId);
        if (item->baseType == Equipment::kRightHand) armed.insert(item->equippedOnUnitId);
    }
    for (HeroData* hero : g.heroList) {
        if (!hero) continue;
        if (armoured.count(hero->heroId) && armed.count(hero->heroId)) continue;
        g.heroPreselection = hero;
        battleHud().openHeroSelectWindow();
        showAlert(hero_helpers::kUnequippedAlert);
        return false;
    }
    return true;
}

}  // namespace keld
