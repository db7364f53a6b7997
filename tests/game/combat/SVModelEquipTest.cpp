// Equipping a combatant on the combat kit: one item on and off leaves it as
// it was, the race body takes its ranged form for crossbows and guns, the
// hands free each other, the cape follows the body, helmets and body covers
// hide their pieces while any is worn, the quiver comes with the first item
// that needs it and goes with the last, the weapons with their skills and
// the gunpowder mark, and the perks' tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/scene/model/Model.h"
#include "game/combat/SVModel.h"
#include "game/equipment/Equipment.h"
#include "game/weapons/SVWeapon.h"
#include "support/CombatHarness.h"
#include "support/CombatStaminaKit.h"
#include "support/CombatWeapons.h"

namespace keld {
namespace {

using test::CombatHarness;
using test::StandIn;
using test::StandInCombatant;

constexpr int32_t kWornCrossbowFamily = 7;
constexpr int32_t kWornGunFamily = 8;
constexpr int32_t kWornShortBowFamily = 5;
constexpr int32_t kWornSwordFamily = 3;

// Keeps as lines the skills equipping applies and ends and the weapons
// whose skills it binds and unbinds.
class EquipProbe : public StandInCombatant {
public:
    explicit EquipProbe(const std::string& body) : StandInCombatant(StandIn::Melee, body) {}
    std::vector<std::string> lines;
    bool applySkill(int32_t id) override {
        lines.push_back("apply " + std::to_string(id));
        return StandInCombatant::applySkill(id);
    }
    bool applySkillWithValue(int32_t id, float value) override {
        lines.push_back("apply " + std::to_string(id) + " " + std::to_string(int(value)));
        return StandInCombatant::applySkillWithValue(id, value);
    }
    bool endSkill(int32_t id) override {
        lines.push_back("end " + std::to_string(id));
        return StandInCombatant::endSkill(id);
    }
    bool applyWeaponSkills(GameWeapon* weapon, bool equip) override {
        lines.push_back(std::string(equip ? "bind " : "unbind ") + (weapon ? weapon->getName() : "-"));
        return StandInCombatant::applyWeaponSkills(weapon, equip);
    }
};

class SVModelEquipTest : public ::testing::Test {
protected:
    EquipProbe* combatant(const std::string& body = "human.rkm2", int32_t race = 0) {
        auto* c = h.place(new EquipProbe(body), 1, 0.0f, 0.0f);
        c->endStun();
        c->raceTypeId = race;
        c->ownsItems = false;
        return c;
    }
    // An item owned by the test.
    Equipment* item(const std::string& location, int32_t baseType) {
        auto* e = new Equipment();
        e->slotName = location;
        e->baseType = baseType;
        owned_.emplace_back(e);
        return e;
    }
    Equipment* hand(const std::string& location, int32_t family, bool withWeapon = true) {
        Equipment* e = items.make(location, family, withWeapon);
        e->modelName = "stand_in_weapon.rkm2";
        return e;
    }
    Equipment* armour() {
        Equipment* e = item("armor", Equipment::kArmour);
        e->extraInt = 1;
        e->statBonuses["armorStat"] = 12.0f;
        e->statBonuses["hpStat"] = 30.0f;
        return e;
    }
    static int32_t partsNamed(const SVModel& c, const std::string& file) {
        return int32_t(std::count_if(c.parts.begin(), c.parts.end(), [&](Model* p) { return p->modelName == file; }));
    }
    struct Counts {
        int32_t quiver, twoHanded, helmet, bodyCover, mounted;
        bool operator==(const Counts&) const = default;
    };
    static Counts counts(const SVModel& c) {
        return {c.quiverCount, c.twoHandedCount, c.helmetCount, c.bodyCoverCount, c.mountedCount};
    }

    void TearDown() override {
        for (auto& e : owned_) e.release()->destroy();
        deleteDeferredObjects();
    }

    CombatHarness h{31};
    test::HandItems items;

private:
    struct Destroy {
        void operator()(Equipment* e) const { e->destroy(); }
    };
    std::vector<std::unique_ptr<Equipment, Destroy>> owned_;
};

TEST_F(SVModelEquipTest, OneItemOnAndOffLeavesTheCombatantAsItWas) {
    struct Row {
        const char* name;
        std::vector<std::string> onLines;
        std::vector<std::string> offLines;
    };
    const Row rows[] = {
        {"shield", {"apply 692", "apply 609", "apply 608 3"}, {"end 692", "end 609", "end 608"}},
        {"armour", {"apply 607 12", "apply 689", "apply 669", "apply 621 30"}, {"end 607", "end 621", "end 669", "end 689"}},
        {"sword", {"unbind hand weapon", "bind hand weapon"}, {"unbind hand weapon"}},
        {"bow with a quiver", {"unbind hand weapon", "bind hand weapon"}, {"unbind hand weapon"}},
        {"mounted helmet", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EquipProbe* c = combatant();
        const std::string name = row.name;
        Equipment* e = nullptr;
        if (name == "shield") {
            e = hand("lhand", -1, false);
            e->baseType = Equipment::kLeftHand;
            e->statBonuses["blockTimeStat"] = 3.0f;
        } else if (name == "armour") {
            e = armour();
            e->runeAnvil = 1;
            e->natureSpirit = 1;
            e->imbuedCape = 1;
            e->hidesEars = 1;
            e->addPiece("human_equipment_addon_cape.rkm2", "back");
        } else if (name == "sword") {
            e = hand("rhand", kWornSwordFamily);
            e->usesLeftHand = 1;
        } else if (name == "bow with a quiver") {
            e = hand("rhand", kWornCrossbowFamily);
            e->twoHanded = 1;
            e->usesArrows = 1;
        } else {
            e = item("head", -1);
            e->hidesHair = 1;
            e->rangedStance = 1;
        }
        const std::vector<GameWeapon*> weapons = c->weapons;
        const int32_t variant = c->getMaterialFrame();
        const int32_t partCount = int32_t(c->parts.size());

        c->equip(e);
        EXPECT_EQ(e->equippedOnUnitId, c->unitId);
        EXPECT_EQ(c->getEquippedItem(e->slotName), e);
        EXPECT_EQ(counts(*c) != (Counts{0, 0, 0, 0, 0}), name != "shield");
        EXPECT_EQ(c->hasShield, name == "shield" ? 1 : 0);
        EXPECT_EQ(c->lines, row.onLines);
        c->lines.clear();

        c->unequip(e);
        EXPECT_EQ(e->equippedOnUnitId, -1);
        EXPECT_EQ(counts(*c), (Counts{0, 0, 0, 0, 0}));
        EXPECT_EQ(c->namedAttachments.count(e->slotName), 0u);
        EXPECT_EQ(c->lines, row.offLines);
        EXPECT_EQ(c->weapons, weapons);
        EXPECT_EQ(c->modelName, "human.rkm2");
        EXPECT_EQ(c->getMaterialFrame(), variant);
        EXPECT_EQ(int32_t(c->parts.size()), partCount);
        EXPECT_EQ(c->quiver.get(), nullptr);
        EXPECT_EQ(c->hasShield, 0);
        c->destroy();
        deleteDeferredObjects();
    }
}

TEST_F(SVModelEquipTest, CrossbowsAndGunsTakeTheRangedRaceBody) {
    struct Row {
        const char* body;
        int32_t family;
        bool ranged;
        const char* worn;  // the body while the item is worn
    };
    const Row rows[] = {
        {"human.rkm2", kWornCrossbowFamily, true, "human_ranged.rkm2"},
        {"human.rkm2", kWornGunFamily, true, "human_ranged.rkm2"},
        {"goblin.rkm2", kWornCrossbowFamily, true, "goblin_ranged.rkm2"},
        {"elf.rkm2", kWornGunFamily, true, "elf_ranged.rkm2"},
        {"dwarf.rkm2", kWornGunFamily, true, "dwarf_ranged.rkm2"},
        // A skeleton's body and the hero bodies without a table row stay.
        {"fighter.rkm2", kWornCrossbowFamily, true, "fighter.rkm2"},
        {"mummy_hero.rkm2", kWornCrossbowFamily, true, "mummy_hero.rkm2"},
        // Only families 7 and 8, and only with the ranged flag.
        {"human.rkm2", kWornShortBowFamily, true, "human.rkm2"},
        {"human.rkm2", kWornCrossbowFamily, false, "human.rkm2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.body) + " " + std::to_string(row.family) + (row.ranged ? " ranged" : ""));
        EquipProbe* c = combatant(row.body);
        c->setMaterialFrame(1);
        // Bodies of one variant keep 0.
        const int32_t variant = c->getMaterialFrame();
        if (std::string(row.body) == "human.rkm2") EXPECT_EQ(variant, 1);
        Equipment* e = hand("rhand", row.family);
        e->twoHanded = row.ranged ? 1 : 0;
        c->equip(e);
        EXPECT_EQ(c->modelName, row.worn);
        EXPECT_EQ(c->getMaterialFrame(), variant) << "the variant is kept";
        c->unequip(e);
        EXPECT_EQ(c->modelName, row.body);
        EXPECT_EQ(c->getMaterialFrame(), variant);
        c->destroy();
        deleteDeferredObjects();
    }
}

TEST_F(SVModelEquipTest, TheHandsFreeEachOther) {
    struct Row {
        const char* name;
        bool rightFirst;
        uint8_t rightTwoHanded, rightRanged;
        bool rightStays, leftStays;
    };
    const Row rows[] = {
        // A two-handed right item frees the left hand.
        {"two-handed right after a left", false, 1, 0, true, false},
        // A left item frees a two-handed ranged right item only.
        {"left after a two-handed ranged right", true, 1, 1, false, true},
        {"left after a two-handed right", true, 1, 0, true, true},
        {"left after a ranged right", true, 0, 1, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EquipProbe* c = combatant();
        Equipment* right = hand("rhand", kWornCrossbowFamily);
        right->usesLeftHand = row.rightTwoHanded;
        right->twoHanded = row.rightRanged;
        Equipment* left = hand("lhand", kWornSwordFamily);
        c->equip(row.rightFirst ? right : left);
        c->equip(row.rightFirst ? left : right);
        EXPECT_EQ(c->getEquippedItem("rhand") == right, row.rightStays);
        EXPECT_EQ(c->getEquippedItem("lhand") == left, row.leftStays);
        EXPECT_EQ(right->equippedOnUnitId == c->unitId, row.rightStays);
        EXPECT_EQ(left->equippedOnUnitId == c->unitId, row.leftStays);
        EXPECT_EQ(c->namedAttachments.count("rhand") == 1, row.rightStays);
        EXPECT_EQ(c->namedAttachments.count("lhand") == 1, row.leftStays);
        c->destroy();
        deleteDeferredObjects();
    }
}

TEST_F(SVModelEquipTest, TheArmourFollowsTheBodyAndItsCapeTheRangedForm) {
    EquipProbe* c = combatant();
    Equipment* coat = armour();
    coat->imbuedCape = 1;
    coat->addPiece("human_equipment_addon_cape.rkm2", "back");
    c->equip(coat);
    EXPECT_EQ(c->getMaterialFrame(), 1) << "the armour's body variant";
    Model* part = c->namedAttachments.at("armor");
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->getNumChildren(), 1);
    auto* cape = dynamic_cast<Model*>(part->getChildAt(0));
    ASSERT_NE(cape, nullptr);

    Equipment* crossbow = hand("rhand", kWornCrossbowFamily);
    crossbow->twoHanded = 1;
    c->equip(crossbow);
    EXPECT_EQ(c->modelName, "human_ranged.rkm2");
    EXPECT_EQ(part->modelName, "human_ranged.rkm2");
    EXPECT_EQ(part->getMaterialFrame(), 1);
    EXPECT_EQ(cape->modelName, "human_equipment_addon_cape_ranged.rkm2");
    c->unequip(crossbow);
    EXPECT_EQ(part->modelName, "human.rkm2");
    EXPECT_EQ(cape->modelName, "human_equipment_addon_cape.rkm2");

    // Without the add-on flag the cape is left as it is.
    coat->imbuedCape = 0;
    c->equip(crossbow);
    EXPECT_EQ(cape->modelName, "human_equipment_addon_cape.rkm2");
    c->unequip(crossbow);
    c->unequip(coat);
    EXPECT_EQ(c->getMaterialFrame(), 0);
    c->destroy();
}

TEST_F(SVModelEquipTest, HeadAndBodyPiecesStayHiddenUntilTheLastCoverIsOff) {
    struct Row {
        const char* name;
        uint8_t Equipment::*flag;
        TypedReference<DisplayObject> SVModel::*piece;
        TypedReference<DisplayObject> SVModel::*other;
    };
    const Row rows[] = {
        {"helmets", &Equipment::hidesHair, &SVModel::headPiece, &SVModel::bodyPiece},
        {"body covers", &Equipment::hidesEars, &SVModel::bodyPiece, &SVModel::headPiece},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EquipProbe* c = combatant();
        auto* head = new DisplayObject();
        auto* body = new DisplayObject();
        c->headPiece = head;
        c->bodyPiece = body;
        DisplayObject* piece = (c->*row.piece).get();
        DisplayObject* other = (c->*row.other).get();
        Equipment* first = item("armor", Equipment::kArmour);
        Equipment* second = item("head", -1);
        first->*row.flag = 1;
        second->*row.flag = 1;
        c->equip(first);
        c->equip(second);
        EXPECT_FLOAT_EQ(piece->alpha, 0.0f);
        EXPECT_FLOAT_EQ(other->alpha, 1.0f);
        c->unequip(first);
        EXPECT_FLOAT_EQ(piece->alpha, 0.0f) << "one still worn";
        c->unequip(second);
        EXPECT_FLOAT_EQ(piece->alpha, 1.0f);
        head->destroy();
        body->destroy();
        c->destroy();
        deleteDeferredObjects();
    }
}

TEST_F(SVModelEquipTest, TheQuiverComesWithTheFirstItemAndGoesWithTheLast) {
    struct Row {
        int32_t race;
        const char* quiver;
    };
    for (const Row& row : {Row{0, "equipment_quiver.rkm2"}, Row{2, "elf_equipment_quiver.rkm2"}}) {
        SCOPED_TRACE(row.race);
        EquipProbe* c = combatant("human.rkm2", row.race);
        Equipment* coat = armour();
        coat->addPiece("human_equipment_addon_cape.rkm2", "back")->hidesQuiver = 1;
        c->equip(coat);
        DisplayObject* cape = c->namedAttachments.at("armor")->getChildAt(0);
        ASSERT_NE(cape, nullptr);
        EXPECT_GT(cape->visibilityCounter, 0);

        Equipment* bow = hand("rhand", kWornShortBowFamily);
        bow->usesArrows = 1;
        Equipment* arrows = item("rune", Equipment::kRune);
        arrows->usesArrows = 1;
        c->equip(bow);
        Model* quiver = c->quiver.get();
        ASSERT_NE(quiver, nullptr);
        EXPECT_EQ(quiver->modelName, row.quiver);
        EXPECT_EQ(c->getAttachPointOf(quiver), "back");
        EXPECT_EQ(cape->visibilityCounter, 0) << "hidden under the quiver";
        c->equip(arrows);
        EXPECT_EQ(c->quiver.get(), quiver);
        EXPECT_EQ(partsNamed(*c, row.quiver), 1);

        c->unequip(bow);
        EXPECT_EQ(c->quiver.get(), quiver) << "the arrows still need it";
        c->unequip(arrows);
        EXPECT_EQ(c->quiver.get(), nullptr);
        EXPECT_EQ(partsNamed(*c, row.quiver), 0);
        EXPECT_EQ(cape->visibilityCounter, 1) << "shown again";
        c->unequip(coat);
        c->destroy();
        deleteDeferredObjects();
    }
}

TEST_F(SVModelEquipTest, TheQuiverKeepsItsOwnSizeThroughEveryChange) {
    EquipProbe* c = combatant();
    c->setScale(2.0f, 2.0f, 2.0f);
    Equipment* bow = hand("rhand", kWornShortBowFamily);
    bow->usesArrows = 1;
    c->equip(bow);
    ASSERT_NE(c->quiver.get(), nullptr);
    for (int i = 0; i < 3; ++i) {
        Equipment* e = item("head", -1);
        c->equip(e);
        c->unequip(e);
    }
    EXPECT_FLOAT_EQ(c->quiver->scaleX, 0.5f);
    EXPECT_FLOAT_EQ(c->quiver->scaleY, 0.5f);
    c->unequip(bow);
    c->destroy();
}

TEST_F(SVModelEquipTest, HandItemsBringTheirWeaponsWithTheirSkills) {
    EquipProbe* c = combatant();
    Equipment* gun = items.make("rhand", kWornGunFamily, true, true);
    gun->weapon->isGun = true;
    Equipment* left = items.make("lhand", kWornSwordFamily);
    c->equip(gun);
    EXPECT_EQ(c->getIntProperty("hasGunPowderWeapon"), 2);
    EXPECT_EQ(c->equipmentWeapon.get(), gun->weapon.get());
    EXPECT_EQ(c->lines, (std::vector<std::string>{"unbind hand weapon", "bind hand weapon", "unbind heavy weapon",
                                                  "bind heavy weapon"}));
    EXPECT_FALSE(gun->weapon->offhandWeapon);
    EXPECT_EQ(c->equippedFlag, 1);
    c->lines.clear();

    c->equip(left);
    EXPECT_TRUE(left->weapon->offhandWeapon);
    EXPECT_NE(c->pairedWeapon.get(), nullptr) << "two one-handed weapons";
    Reference paired(c->pairedWeapon.get());
    c->lines.clear();
    // Taking off a weapon that is no gun leaves the gun's mark.
    c->unequip(left);
    EXPECT_EQ(c->getIntProperty("hasGunPowderWeapon"), 2);
    EXPECT_EQ(c->pairedWeapon.get(), nullptr);
    deleteDeferredObjects();
    EXPECT_EQ(paired.get(), nullptr) << "the paired weapon is destroyed";
    EXPECT_EQ(c->lines, (std::vector<std::string>{"end 692", "end 609", "end 608", "unbind hand weapon"}));

    c->unequip(gun);
    EXPECT_EQ(c->getIntProperty("hasGunPowderWeapon"), 0);
    for (SVWeapon* w : {gun->weapon.get(), gun->heavyWeapon.get(), left->weapon.get()}) {
        EXPECT_EQ(std::count(c->weapons.begin(), c->weapons.end(), w), 0);
    }
    c->destroy();
}

TEST_F(SVModelEquipTest, ARightItemKeepsTheWeaponsOnTheBackWhenTheyWereThere) {
    EquipProbe* c = combatant();
    h.state.inBattle = false;
    Equipment* first = hand("rhand", kWornSwordFamily);
    c->equip(first);
    c->sheatheWeapon(true);
    ASSERT_EQ(c->weaponSheathed, 1);
    Equipment* second = hand("rhand", kWornSwordFamily);
    c->equip(second);
    EXPECT_EQ(c->weaponSheathed, 1);
    Model* part = c->namedAttachments.at("rhand");
    EXPECT_EQ(c->getAttachPointOf(part), c->sheathBone);
    c->unequip(second);
    c->destroy();
}

TEST_F(SVModelEquipTest, AnItemLastWornByAnotherUnitIsNotTheCombatants) {
    EquipProbe* c = combatant();
    Equipment* e = hand("rhand", kWornSwordFamily);
    c->equip(e);
    e->equippedOnUnitId = c->unitId + 1;
    EXPECT_EQ(c->getEquippedItem("rhand"), nullptr);
    EXPECT_EQ(c->getEquipped("rhand"), e);
    c->destroy();
}

TEST_F(SVModelEquipTest, EquippingDrawsNothingSynchronised) {
    EquipProbe* c = combatant("elf.rkm2", 2);
    Equipment* coat = armour();
    coat->imbuedCape = 1;
    coat->addPiece("human_equipment_addon_cape.rkm2", "back");
    Equipment* crossbow = hand("rhand", kWornCrossbowFamily);
    crossbow->twoHanded = 1;
    crossbow->usesArrows = 1;
    EXPECT_EQ(CombatHarness::syncDraws([&] {
                  c->equip(coat);
                  c->equip(crossbow);
                  c->unequip(crossbow);
                  c->unequip(coat);
              }),
              0);
    c->destroy();
}

TEST_F(SVModelEquipTest, PerksKeepTheirOwnEffectsAndTheTablesFallNoLower) {
    EquipProbe* c = combatant();
    const float damage = c->getStat("damageStat");
    auto* strong = new test::ItemPerk(0);
    strong->changes = {{0, "damageStat", 4.0f}};
    auto* stronger = new test::ItemPerk(0);
    stronger->changes = {{0, "damageStat", 7.0f}};
    c->applyItemPerk(strong);
    c->applyItemPerk(stronger);
    EXPECT_FLOAT_EQ(c->getStat("damageStat"), damage + 11.0f);
    c->removeItemPerk(strong);
    EXPECT_FLOAT_EQ(c->getStat("damageStat"), damage + 7.0f) << "the other item's perk stays";
    c->removeItemPerk(stronger);
    EXPECT_FLOAT_EQ(c->getStat("damageStat"), damage);

    auto* poison = new test::ItemPerk(8, 0.2f);
    auto* worse = new test::ItemPerk(8, 0.35f);
    c->applyItemPerk(poison);
    c->applyItemPerk(worse);
    EXPECT_EQ(c->stackingPoisonChances, (std::vector<float>{0.35f, 0.2f})) << "each new one in front";
    c->removeItemPerk(poison);
    EXPECT_EQ(c->stackingPoisonChances, (std::vector<float>{0.35f}));

    struct Row {
        const char* name;
        test::ItemPerk* perk;
        std::map<int32_t, float> SVModel::*table;
        int32_t key;
    };
    const Row rows[] = {
        {"unit discount", new test::ItemPerk(22, 0.0f, 0.25f, 1003), &SVModel::unitDiscounts, 1003},
        {"proficiency", new test::ItemPerk(25, 41.0f, 15.0f), &SVModel::weaponProficiency, 41},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        c->applyItemPerk(row.perk);
        c->applyItemPerk(row.perk);
        EXPECT_FLOAT_EQ((c->*row.table).at(row.key), 2.0f * row.perk->perkAmount);
        c->removeItemPerk(row.perk);
        EXPECT_FLOAT_EQ((c->*row.table).at(row.key), row.perk->perkAmount);
        c->removeItemPerk(row.perk);
        EXPECT_EQ((c->*row.table).count(row.key), 0u) << "erased at 0";
        c->removeItemPerk(row.perk);
        EXPECT_EQ((c->*row.table).count(row.key), 0u) << "no negative entry";
    }
    c->applyItemPerk(rows[1].perk);
    EXPECT_FLOAT_EQ(c->weaponTypeDamageBonus(41), 15.0f);
    EXPECT_FLOAT_EQ(c->weaponTypeDamageBonus(40), 0.0f);
    c->removeItemPerk(rows[1].perk);
    // A saved value past the int range (or not a number) keys a held entry, never an undefined cast.
    auto* huge = new test::ItemPerk(25, 1e30f, 3.0f);
    auto* nan = new test::ItemPerk(25, std::nanf(""), 2.0f);
    c->applyItemPerk(huge);
    c->applyItemPerk(nan);
    EXPECT_FLOAT_EQ(c->weaponProficiency.at(std::numeric_limits<int32_t>::max()), 3.0f);
    EXPECT_FLOAT_EQ(c->weaponProficiency.at(0), 2.0f);
    c->removeItemPerk(huge);
    c->removeItemPerk(nan);
    EXPECT_TRUE(c->weaponProficiency.empty());
    for (test::ItemPerk* perk : {strong, stronger, poison, worse, rows[0].perk, rows[1].perk, huge, nan}) perk->destroy();
    c->destroy();
}

TEST_F(SVModelEquipTest, AnItemsPerksComeAndGoWithIt) {
    EquipProbe* c = combatant();
    c->setStat("hpStat", 100.0f);
    const float hp = c->getStat("hpStat");
    Equipment* ring = item("rune", Equipment::kRune);
    auto* tank = new test::ItemPerk(2);
    tank->changes = {{1, "hpStat", 1.5f}};
    ring->perks.push_back(tank);
    ring->perks.push_back(new test::ItemPerk(8, 0.1f));
    c->equip(ring);
    EXPECT_FLOAT_EQ(c->getStat("hpStat"), hp * 1.5f);
    EXPECT_EQ(c->stackingPoisonChances, (std::vector<float>{0.1f}));
    c->unequip(ring);
    EXPECT_FLOAT_EQ(c->getStat("hpStat"), hp);
    EXPECT_TRUE(c->stackingPoisonChances.empty());
    c->destroy();
}

TEST_F(SVModelEquipTest, AHeroGoesWithItsItemsStillRecordedOnIt) {
    EquipProbe* c = combatant();
    c->ownsSkills = 0;
    Equipment* coat = armour();
    coat->imbuedCape = 1;
    coat->addPiece("human_equipment_addon_cape.rkm2", "back");
    Equipment* crossbow = hand("rhand", kWornCrossbowFamily);
    crossbow->twoHanded = 1;
    crossbow->usesArrows = 1;
    c->equip(coat);
    c->equip(crossbow);
    const int32_t id = c->unitId;
    c->destroy();
    deleteDeferredObjects();
    EXPECT_EQ(coat->equippedOnUnitId, id);
    EXPECT_EQ(crossbow->equippedOnUnitId, id);
    EXPECT_EQ(crossbow->weapon->getWielder(), nullptr);
}

TEST_F(SVModelEquipTest, ABodyCountsItsFeetWhenItIsLoaded) {
    test::writeStaminaBundle();
    EquipProbe* c = combatant(test::kStaminaBody);
    EXPECT_EQ(c->stepsPerCycle, test::kStaminaFeet) << "at construction";
    c->loadBody("human.rkm2", 0);
    EXPECT_EQ(c->stepsPerCycle, 0);
    c->loadBody(test::kStaminaBody, 0);
    EXPECT_EQ(c->stepsPerCycle, test::kStaminaFeet);
    c->destroy();
}

}  // namespace
}  // namespace keld
