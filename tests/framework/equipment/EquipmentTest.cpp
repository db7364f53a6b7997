// Equippable items on a wearer of the combatant row: the handshake from
// either side, slots replaced and emptied, stat entries applied and removed,
// items moving between wearers, items and wearers destroyed while equipped,
// with the hooks counted and the announcements recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/equipment/EquipStats.h"
#include "framework/equipment/Equippable.h"
#include "support/FrameworkTestSupport.h"

namespace keld {
namespace {

using WearerRow = EquipStats<Destructable<Levelable<GameBehavior<Model>>>>;
using WeaponItemRow = Equippable<Upgradable<Usable<SkillStats<WeaponStats<GameBehavior<EventDispatcher>>>>>>;
using PlainItemRow = Equippable<EventDispatcher>;

struct EquipTestWearer : WearerRow {
    EquipTestWearer() {
        registerStat("maxDamage", &maxDamage, 0.0f, 1e9f, 10.0f);
        registerStat("armor", &armor, 0.0f, 1e9f, 0.0f);
    }
    void onEquip(Object* item) override { equips.push_back(item); }
    void onUnequip(Object* item) override { unequips.push_back(item); }
    float maxDamage = 0.0f;
    float armor = 0.0f;
    std::vector<Object*> equips;
    std::vector<Object*> unequips;
};

// Hears "equipped" and the two events of an item.
template <class Row>
struct EquipTestItem : Row {
    explicit EquipTestItem(std::string slot = "weapon") {
        this->slotName = std::move(slot);
        this->addPropertyListener("equipped", SpecificFunctor(this, &EquipTestItem::onEquippedValue));
        this->addEventListener(IEquippable::EQUIPPED, SpecificFunctor(this, &EquipTestItem::onEvent));
        this->addEventListener(IEquippable::UNEQUIPPED, SpecificFunctor(this, &EquipTestItem::onEvent));
    }
    // What this level added hears nothing of the unequip its destruction runs.
    ~EquipTestItem() override {
        this->removeEventListenersOf(this);
        this->removePropertyListenersOf(this);
    }
    void onEquippedValue(int32_t v) { heard.push_back("equipped " + std::to_string(v)); }
    void onEvent(Event* e) { heard.push_back(std::to_string(e->type)); }
    void onEquipped(Object*) override { ++equippedHooks; }
    void onUnequipped(Object*) override { ++unequippedHooks; }
    std::vector<std::string> heard;
    int equippedHooks = 0;
    int unequippedHooks = 0;
};
using WeaponItem = EquipTestItem<WeaponItemRow>;
using PlainItem = EquipTestItem<PlainItemRow>;
using EquipmentHeard = std::vector<std::string>;

class EquipmentTest : public ::testing::Test {
protected:
    // A new item with one flat +5 "maxDamage" entry.
    template <class Item = WeaponItem>
    static Item* item(const std::string& slot = "weapon") {
        auto* i = new Item(slot);
        i->addEquipStat("maxDamage", false, 5.0f);
        return i;
    }

    test::SimStepper sim;
    EquipTestWearer wearer;
};

TEST_F(EquipmentTest, NewItems) {
    WeaponItem a;
    PlainItem b;
    EXPECT_NE(a.sourceName, b.sourceName);
    for (const std::string& name : {a.sourceName, b.sourceName}) {
        ASSERT_GT(name.size(), 10u);
        EXPECT_EQ(name.substr(0, 10), "Equippable");
        EXPECT_EQ(name.find_first_not_of("0123456789", 10), std::string::npos) << name;
    }
    EXPECT_EQ(a.getIntProperty("Equippable"), 1);
    EXPECT_EQ(a.getIntProperty("Upgradable"), 1);
    EXPECT_EQ(a.extraColor, 0xFFFFFF);
    EXPECT_EQ(a.extraScale, 1.0f);
    EXPECT_TRUE(wearer.ownsItems);
    a.equip(nullptr);
    EXPECT_TRUE(a.heard.empty());
}

TEST_F(EquipmentTest, EquipThroughTheWearer) {
    WeaponItem* a = item();
    EXPECT_TRUE(wearer.equip(a));
    EXPECT_EQ(wearer.maxDamage, 15.0f);
    EXPECT_EQ(wearer.getEquipped("weapon"), a);
    EXPECT_EQ(wearer.equippedItems.at("weapon"), a);
    EXPECT_EQ(wearer.equips, (std::vector<Object*>{a}));
    EXPECT_EQ(a->equippedHooks, 1);
    EXPECT_EQ(a->heard, (EquipmentHeard{"equipped 1", "5230"}));
    EXPECT_EQ(a->getOwner(), &wearer);

    // Again: refused, nothing changes or is heard.
    EXPECT_FALSE(wearer.equip(a));
    a->equip(&wearer);
    EXPECT_EQ(wearer.maxDamage, 15.0f);
    EXPECT_EQ(a->heard.size(), 2u);
    EXPECT_EQ(wearer.equips.size(), 1u);
}

TEST_F(EquipmentTest, AnotherItemInTheSlotReplacesTheFirst) {
    WeaponItem* a = item();
    WeaponItem* b = item();
    b->addEquipStat("armor", false, 2.0f);
    wearer.equip(a);
    EXPECT_TRUE(wearer.equip(b));
    EXPECT_EQ(a->heard, (EquipmentHeard{"equipped 1", "5230", "equipped 0", "5231"}));
    EXPECT_TRUE(a->isReleased());
    EXPECT_EQ(wearer.maxDamage, 15.0f);
    EXPECT_EQ(wearer.armor, 2.0f);
    EXPECT_EQ(wearer.getEquipped("weapon"), b);
    EXPECT_EQ(wearer.equips, (std::vector<Object*>{a, b}));
    EXPECT_EQ(wearer.unequips, (std::vector<Object*>{a}));
    deleteDeferredObjects();
}

TEST_F(EquipmentTest, UnequipFromEitherSide) {
    WeaponItem* a = item();
    wearer.equip(a);
    EXPECT_FALSE(wearer.unequip(a));  // the nested call did the work
    EXPECT_EQ(wearer.maxDamage, 10.0f);
    EXPECT_EQ(wearer.getEquipped("weapon"), nullptr);
    EXPECT_EQ(a->equipped, 0);
    EXPECT_TRUE(a->isReleased());
    EXPECT_EQ(wearer.unequips.size(), 1u);
    EXPECT_EQ(a->unequippedHooks, 1);
    deleteDeferredObjects();

    wearer.ownsItems = false;
    WeaponItem* b = item();
    wearer.equip(b);
    b->unequip();
    EXPECT_EQ(wearer.getEquipped("weapon"), nullptr);
    EXPECT_EQ(wearer.maxDamage, 10.0f);
    EXPECT_EQ(wearer.unequips.size(), 2u);
    EXPECT_EQ(b->unequippedHooks, 1);
    EXPECT_FALSE(b->isReleased());
    b->unequip();
    EXPECT_EQ(b->heard, (EquipmentHeard{"equipped 1", "5230", "equipped 0", "5231"}));
    delete b;

    EXPECT_FALSE(wearer.unequipSlot("ring"));
    EXPECT_EQ(wearer.getEquipped("ring"), nullptr);
}

TEST_F(EquipmentTest, EntriesAndTheirModifications) {
    PlainItem* a = item<PlainItem>();
    a->addEquipStat("armor", false, 0.0f);
    a->addEquipStat("armor", true, 1.0f);
    wearer.equip(a);
    EXPECT_EQ(a->equipStats[1].modificationId, -1);
    EXPECT_EQ(a->equipStats[2].modificationId, -1);
    EXPECT_EQ(wearer.countStatModificationsFrom(a->sourceName), 1);
    wearer.applyItemStats(a);
    wearer.applyItemStats(a);
    EXPECT_EQ(wearer.countStatModificationsFrom(a->sourceName), 1);
    EXPECT_EQ(wearer.maxDamage, 15.0f);

    // Added while equipped: no effect until equipped again.
    a->addEquipStat("maxDamage", false, 5.0f);
    EXPECT_EQ(wearer.maxDamage, 15.0f);
    const int32_t percentId = a->addEquipStat("maxDamage", true, 5.0f);
    wearer.applyItemStats(a);
    EXPECT_GT(wearer.maxDamage, 20.0f);
    // Both flat +5 entries go with their modifications; the percent one stays.
    a->removeEquipStat("maxDamage", false, 5.0f);
    EXPECT_EQ(wearer.maxDamage, 50.0f);
    ASSERT_EQ(a->equipStats.size(), 3u);
    a->removeEquipStatById(percentId);
    a->removeEquipStatById(987654);
    EXPECT_EQ(wearer.maxDamage, 10.0f);
    EXPECT_EQ(a->equipStats.size(), 2u);

    a->addEquipStat("armor", false, 3.0f);
    wearer.applyItemStats(a);
    EXPECT_EQ(wearer.armor, 3.0f);
    a->clearEquipStats();
    EXPECT_EQ(wearer.armor, 0.0f);
    EXPECT_TRUE(a->equipStats.empty());
    EXPECT_EQ(wearer.countStatModificationsFrom(a->sourceName), 0);
}

TEST_F(EquipmentTest, EquipCalledOnTheItemDirectly) {
    WeaponItem* a = item();
    a->equip(&wearer);
    EXPECT_EQ(wearer.maxDamage, 15.0f);
    EXPECT_EQ(a->getOwner(), &wearer);
    EXPECT_TRUE(wearer.equippedItems.empty());
    EXPECT_TRUE(wearer.equippedObjects.empty());
    a->unequip();
    EXPECT_EQ(wearer.maxDamage, 10.0f);
    // Not in the slot: the wearer neither hooks nor destroys it.
    EXPECT_TRUE(wearer.unequips.empty());
    EXPECT_FALSE(a->isReleased());
    delete a;
}

TEST_F(EquipmentTest, AnItemMovesBetweenOwningWearers) {
    EquipTestWearer other;
    WeaponItem* a = item();
    other.equip(a);
    EXPECT_EQ(other.maxDamage, 15.0f);
    EXPECT_TRUE(wearer.equip(a));
    EXPECT_EQ(other.maxDamage, 10.0f);
    EXPECT_EQ(other.getEquipped("weapon"), nullptr);
    EXPECT_EQ(wearer.maxDamage, 15.0f);
    EXPECT_EQ(wearer.getEquipped("weapon"), a);
    EXPECT_EQ(a->heard, (EquipmentHeard{"equipped 1", "5230", "equipped 0", "5231", "equipped 1", "5230"}));
    deleteDeferredObjects();
    EXPECT_FALSE(a->isReleased());
    EXPECT_EQ(a->getOwner(), &wearer);
}

TEST_F(EquipmentTest, AnItemDestroyedWhileEquipped) {
    WeaponItem* a = item();
    wearer.equip(a);
    a->destroy(false);
    EXPECT_EQ(wearer.getEquipped("weapon"), nullptr);
    EXPECT_TRUE(wearer.equippedItems.empty());
    EXPECT_EQ(wearer.maxDamage, 10.0f);
    EXPECT_EQ(wearer.unequips.size(), 1u);
    wearer.unequipAll();
    deleteDeferredObjects();

    // Deleted outright: the wearer does not queue it for deletion again.
    WeaponItem* b = item();
    wearer.equip(b);
    delete b;
    EXPECT_EQ(wearer.getEquipped("weapon"), nullptr);
    EXPECT_EQ(wearer.maxDamage, 10.0f);
    EXPECT_EQ(wearer.unequips.size(), 2u);
    deleteDeferredObjects();
}

TEST_F(EquipmentTest, WearersDestroyedWithTheirItems) {
    auto* owning = new EquipTestWearer();
    std::vector<Reference> items;
    for (const char* slot : {"weapon", "armor", "rune"}) {
        WeaponItem* i = item(slot);
        items.emplace_back(i);
        owning->equip(i);
    }
    owning->destroy(true);
    deleteDeferredObjects();
    for (const Reference& r : items) EXPECT_EQ(r.get(), nullptr);  // unequipped and deleted
    EXPECT_EQ(deleteDeferredObjects(), 0);

    auto* lending = new EquipTestWearer();
    lending->ownsItems = false;
    WeaponItem* kept = item();
    lending->equip(kept);
    delete lending;
    EXPECT_FALSE(kept->isReleased());
    EXPECT_EQ(kept->getOwner(), nullptr);
    EXPECT_EQ(kept->equipped, 0);
    delete kept;
}

TEST_F(EquipmentTest, UnequipAllInSlotNameOrder) {
    std::vector<std::string> order;
    for (const char* slot : {"weapon", "armor", "rune"}) {
        PlainItem* i = item<PlainItem>(slot);
        wearer.equip(i);
    }
    wearer.unequipAll();
    for (Object* o : wearer.unequips) order.push_back(dynamic_cast<IEquippable*>(o)->slotName);
    EXPECT_EQ(order, (std::vector<std::string>{"armor", "rune", "weapon"}));
    EXPECT_TRUE(wearer.equippedItems.empty());
    EXPECT_EQ(wearer.maxDamage, 10.0f);
    deleteDeferredObjects();
}

}  // namespace
}  // namespace keld
