#include <algorithm>

#include "game/app/state/GameGlobals.h"
#include "game/app/state/Player.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"

namespace keld {

namespace {
namespace player_heroes {

constexpr int32_t kStarterRarity = 1;
constexpr int32_t kFirstHumanHeroType = 0;
constexpr const char* kFirstHumanPortrait = "hero_human1";

bool isStarterOf(const Equipment* item, int32_t heroType, int32_t location, int32_t heroNumber) {
    return item->starterEquipmentForRace == heroType && item->baseType == location &&
           (item->equippedOnUnitId == -1 || item->equippedOnUnitId == heroNumber);
}

}  // namespace player_heroes
}  // namespace

HeroData* Player::addNewHero(int32_t heroType) { return addHero(new HeroData(heroType, false)); }

HeroData* Player::addHero(HeroData* hero) {
    if (!hero) return nullptr;
    GameGlobals& g = gameGlobals();
    if (g.heroList.empty() && hero->type == player_heroes::kFirstHumanHeroType) {
        hero->icon = player_heroes::kFirstHumanPortrait;
    }
    g.heroList.push_back(hero);
    hero->heroId = static_cast<int32_t>(g.heroList.size());
    giveStarterItems(hero);
    return hero;
}

void Player::giveStarterItems(HeroData* hero) {
    auto* armour = new Equipment();
    armour->raceType = hero->type;
    armour->starterEquipmentForRace = hero->type;
    armour->generate(player_heroes::kStarterRarity, Equipment::kArmour);
    auto* weapon = new Equipment();
    weapon->starterEquipmentForRace = hero->type;
    weapon->generate(player_heroes::kStarterRarity, Equipment::kRightHand);
    addEquipmentToInventory(armour)->equippedOnUnitId = hero->heroId;
    addEquipmentToInventory(weapon)->equippedOnUnitId = hero->heroId;
}

HeroData* Player::replaceHero(HeroData* oldHero, HeroData* newHero) {
    if (!oldHero || !newHero || oldHero == newHero) return newHero;
    GameGlobals& g = gameGlobals();
    const int32_t number = oldHero->heroId;
    for (int32_t location : {Equipment::kArmour, Equipment::kRightHand}) {
        for (size_t i = 0; i < g.inventory.size(); ++i) {
            if (player_heroes::isStarterOf(g.inventory[i], oldHero->type, location, number)) {
                discardItemAt(i);
                break;
            }
        }
    }
    for (size_t i = 0; i < g.inventory.size();) {
        if (g.inventory[i]->equippedOnUnitId == number) {
            discardItemAt(i);
        } else {
            ++i;
        }
    }
    std::replace(g.heroList.begin(), g.heroList.end(), oldHero, newHero);
    newHero->heroId = number;
    oldHero->destroy(true);
    giveStarterItems(newHero);
    return newHero;
}

void Player::discardItemAt(size_t index) {
    std::vector<Equipment*>& inventory = gameGlobals().inventory;
    Equipment* item = inventory[index];
    inventory.erase(inventory.begin() + static_cast<std::ptrdiff_t>(index));
    item->unequip();
    item->destroy(true);
}

Equipment* Player::addEquipmentToInventory(Equipment* item) {
    if (!item) return nullptr;
    gameGlobals().inventory.push_back(item);
    if (item->baseType == Equipment::kArmour && item->starterEquipmentForRace == -1) {
        completeTutorialStep(kArmourTutorialStep);
    }
    return item;
}

void Player::removeEquipmentFromInventory(Equipment* item) {
    if (!item) return;
    std::vector<Equipment*>& inventory = gameGlobals().inventory;
    const auto end = std::remove(inventory.begin(), inventory.end(), item);
    if (end == inventory.end()) return;
    inventory.erase(end, inventory.end());
    item->unequip();
    item->destroy(true);
}

HeroData* Player::getSelectedHeroData() {
    const GameGlobals& g = gameGlobals();
    const int32_t index = g.selectedHeroIndex;
    if (index < 0 || static_cast<size_t>(index) >= g.heroList.size()) return nullptr;
    return g.heroList[static_cast<size_t>(index)];
}

}  // namespace keld
