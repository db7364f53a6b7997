// The hero preview on a stand-in human body: its fixed zoom and missing
// tilt, the turning backdrop behind the viewer's own children, the hero it
// builds and dresses (in copies or in the items themselves), the idle pose
// for what the hero holds, and the starter gear after which it leaves the
// model alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/display/sprite/Sprite.h"
#include "game/app/state/GameGlobals.h"
#include "game/combat/SVModel.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "game/panes/hero/UIHeroViewer.h"
#include "tests/support/CombatHarness.h"

namespace keld {
namespace {
namespace hero_viewer_cases {

int64_t viewerClock() { return 5000; }

class UIHeroViewerTest : public ::testing::Test {
protected:
    UIHeroViewerTest() {
        resetGameGlobals();
        setEquipmentClock(&viewerClock);
        seedLocalRandom(31);
        hero = new HeroData(0, true);
        hero->heroId = 7;
        gameGlobals().heroList.push_back(hero);
        viewer = new UIHeroViewer(150.0f, 260.0f);
    }
    ~UIHeroViewerTest() override {
        viewer->destroy();
        deleteDeferredObjects();
        for (Equipment* item : gameGlobals().inventory) item->destroy();
        for (HeroData* record : gameGlobals().heroList) record->destroy();
        resetGameGlobals();
        setEquipmentClock(nullptr);
        deleteDeferredObjects();
    }
    Equipment* addItem(int32_t location, int32_t wearer, const char* slot = nullptr) {
        auto* item = new Equipment();
        item->generate(1, location);
        item->equippedOnUnitId = wearer;
        if (slot) item->slotName = slot;
        gameGlobals().inventory.push_back(item);
        return item;
    }
    std::vector<std::string> savedInventory() const {
        std::vector<std::string> saved;
        for (const Equipment* item : gameGlobals().inventory) saved.push_back(item->serializeProperties());
        return saved;
    }

    test::CombatHarness h{2375};
    HeroData* hero = nullptr;
    UIHeroViewer* viewer = nullptr;
};

TEST_F(UIHeroViewerTest, FixedZoomNoTiltAndATurningBackdropBehindTheViewer) {
    EXPECT_EQ(viewer->getClassName(), "UIHeroViewer");
    EXPECT_FLOAT_EQ(viewer->minZoom, 2.25f);
    EXPECT_FLOAT_EQ(viewer->maxZoom, 2.25f);
    EXPECT_FLOAT_EQ(viewer->modelOffsetY, -0.29f * 260.0f);
    EXPECT_FLOAT_EQ(viewer->minTilt, 0.0f);
    EXPECT_FLOAT_EQ(viewer->maxTilt, 0.0f);
    EXPECT_FLOAT_EQ(viewer->autoRotateSpeed, 0.2f);
    EXPECT_FALSE(viewer->getAutoRotate());
    EXPECT_EQ(viewer->getHeroModel(), nullptr);
    Sprite* hit = viewer->getHitArea();
    ASSERT_NE(hit, nullptr);
    EXPECT_FLOAT_EQ(hit->alpha, 0.0f);
    EXPECT_FLOAT_EQ(hit->width, 150.0f);
    EXPECT_FLOAT_EQ(hit->height, 260.0f);
    // Back to front: rune circle, outer glow, inner glow, the hit area.
    const int32_t rune = viewer->getChildIndex(viewer->runeCircle.get());
    const int32_t outer = viewer->getChildIndex(viewer->outerGlow.get());
    const int32_t inner = viewer->getChildIndex(viewer->innerGlow.get());
    EXPECT_GE(rune, 0);
    EXPECT_LT(rune, outer);
    EXPECT_LT(outer, inner);
    EXPECT_LT(inner, viewer->getChildIndex(hit));
    EXPECT_EQ(viewer->runeCircle->getColor(), 0xB0D7F6);
    EXPECT_EQ(viewer->outerGlow->getColor(), 0xFFFFFF);
    EXPECT_FLOAT_EQ(viewer->runeCircle->scaleX, 1.75f);
    EXPECT_FLOAT_EQ(viewer->innerGlow->scaleY, 4.0f);
    EXPECT_FLOAT_EQ(viewer->outerGlow->x, 75.0f);
    EXPECT_FLOAT_EQ(viewer->outerGlow->y, 130.0f);
    // The circle turns one way, the glows the other, 0.5 degree a 1/30 s.
    const float runeBefore = viewer->runeCircle->rotationZ;
    const float glowBefore = viewer->innerGlow->rotationZ;
    globalAnimator().advanceBy(1.0f);
    EXPECT_NEAR(viewer->runeCircle->rotationZ - runeBefore, 15.0f, 0.01f);
    EXPECT_NEAR(viewer->innerGlow->rotationZ - glowBefore, -15.0f, 0.01f);
    viewer->setBackdropColor(0x000000);
    for (Sprite* s : {viewer->runeCircle.get(), viewer->outerGlow.get(), viewer->innerGlow.get()}) {
        EXPECT_EQ(s->getColor(), 0x000000);
    }
    viewer->hideBackdrop();
    for (Sprite* s : {viewer->runeCircle.get(), viewer->outerGlow.get(), viewer->innerGlow.get()}) {
        EXPECT_FLOAT_EQ(s->alpha, 0.0f);
    }
}

TEST_F(UIHeroViewerTest, APreviewHeroIsZoomedTurnedAndDressedInCopies) {
    Equipment* sword = addItem(Equipment::kRightHand, 7);
    Equipment* armour = addItem(Equipment::kArmour, 7);
    addItem(Equipment::kRightHand, 9);
    addItem(Equipment::kLeftHand, -1);
    const std::vector<Equipment*> inventory = gameGlobals().inventory;
    const std::vector<std::string> saved = savedInventory();
    SVModel* shown = viewer->createPreviewHero(hero, true);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(viewer->getModel(), shown);
    EXPECT_EQ(viewer->getHeroModel(), shown);
    EXPECT_EQ(shown->unitId, 7);
    // A preview: no unit number, no team.
    EXPECT_EQ(shown->unitNumber, 0);
    EXPECT_EQ(shown->team, Game3DModel::NO_TEAM);
    EXPECT_FLOAT_EQ(viewer->minZoom, 2.25f * shown->unitScale);
    EXPECT_FLOAT_EQ(viewer->maxZoom, 2.25f * shown->unitScale);
    EXPECT_FLOAT_EQ(viewer->getRotationY(), 175.0f);
    // Dragging turns; the tilt is held at 0.
    viewer->rotateModelBy(30.0f, 20.0f, 0.0f);
    EXPECT_FLOAT_EQ(viewer->getRotationY(), 205.0f);
    EXPECT_FLOAT_EQ(viewer->getRotationX(), 0.0f);
    ASSERT_EQ(shown->equippedItems.size(), 2u);
    for (const auto& [slot, worn] : shown->equippedItems) {
        EXPECT_NE(static_cast<const void*>(worn), sword) << slot;
        EXPECT_NE(static_cast<const void*>(worn), armour) << slot;
    }
    // A candidate tried on the preview touches no inventory item.
    auto* candidate = new Equipment(inventory[2]->serializeProperties());
    candidate->slotName = "rhand";
    EXPECT_TRUE(shown->equip(candidate));
    viewer->refreshPreview();
    EXPECT_EQ(gameGlobals().inventory, inventory);
    EXPECT_EQ(savedInventory(), saved);
    for (const Equipment* item : inventory) EXPECT_FALSE(item->isEquipped());
}

TEST_F(UIHeroViewerTest, WithoutCopiesTheItemsThemselvesAreWornAndSurviveThePreview) {
    Equipment* sword = addItem(Equipment::kRightHand, 7);
    SVModel* shown = viewer->createPreviewHero(hero, false);
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(viewer->dressesWithCopies());
    EXPECT_TRUE(sword->isEquippedOn(shown));
    // Dressing again takes the item off and puts it back, never destroys it.
    viewer->dressPreviewHero();
    viewer->createPreviewHero(hero, false);
    deleteDeferredObjects();
    ASSERT_EQ(gameGlobals().inventory.size(), 1u);
    EXPECT_EQ(gameGlobals().inventory[0], sword);
    EXPECT_FALSE(sword->isReleased());
    EXPECT_EQ(sword->equippedOnUnitId, 7);
}

TEST_F(UIHeroViewerTest, TheIdlePoseFollowsTheHands) {
    struct Case {
        const char* name;
        bool twoHanded;
        bool usesLeftHand;
        bool offHand;
        bool fallen;
        const char* pose;
    };
    const Case cases[] = {
        {"a two-handed weapon alone", true, false, false, false, "unit_2handed_idle"},
        {"a two-handed weapon and an off-hand item", true, false, true, false, "idle"},
        {"a two-handed weapon that leaves the left hand free", true, true, false, false, "idle"},
        {"a one-handed weapon", false, false, false, false, "idle"},
        {"a hero fallen in this battle", true, false, false, true, "stun"},
    };
    for (const Case& c : cases) {
        h.battle.fallenHeroes.clear();
        if (c.fallen) h.battle.fallenHeroes.insert(hero->heroId);
        // The items themselves are worn (no copies), so the flags set here hold.
        Equipment* weapon = addItem(Equipment::kRightHand, 7, "rhand");
        weapon->twoHanded = c.twoHanded;
        weapon->usesLeftHand = c.usesLeftHand;
        Equipment* shield = c.offHand ? addItem(Equipment::kLeftHand, 7, "lhand") : nullptr;
        auto* own = new UIHeroViewer(150.0f, 260.0f);
        SVModel* shown = own->createPreviewHero(hero, false);
        ASSERT_NE(shown, nullptr) << c.name;
        ASSERT_EQ(shown->getEquippedItem("rhand"), static_cast<Object*>(weapon)) << c.name;
        ASSERT_EQ(shown->getEquippedItem("lhand"), static_cast<Object*>(shield)) << c.name;
        own->refreshPreview();
        EXPECT_EQ(own->idlePose(), c.pose) << c.name;
        EXPECT_EQ(shown->idleAnimationName, c.pose) << c.name;
        EXPECT_EQ(shown->currentAnimationName(), c.pose) << c.name;
        // A second refresh does not start the pose again.
        const int32_t started = own->posesStarted();
        own->refreshPreview();
        EXPECT_EQ(own->posesStarted(), started) << c.name;
        own->destroy();
        deleteDeferredObjects();
        for (Equipment* item : gameGlobals().inventory) {
            EXPECT_EQ(item->equippedOnUnitId, 7) << c.name;
            item->destroy();
        }
        gameGlobals().inventory.clear();
    }
}

TEST_F(UIHeroViewerTest, StarterGearIsTheRacesAndTheViewerThenLeavesTheModelAlone) {
    hero->type = 1;
    SVModel* shown = viewer->createPreviewHero(hero, true);
    ASSERT_NE(shown, nullptr);
    viewer->giveStarterGear();
    EXPECT_EQ(viewer->getHeroModel(), nullptr);
    EXPECT_EQ(viewer->getModel(), shown);
    const auto* armour = dynamic_cast<const Equipment*>(shown->getEquipped("armor"));
    const auto* weapon = dynamic_cast<const Equipment*>(shown->getEquipped("rhand"));
    ASSERT_NE(armour, nullptr);
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(armour->raceType, 1);
    EXPECT_EQ(armour->starterEquipmentForRace, 1);
    EXPECT_EQ(armour->level, 1);
    EXPECT_EQ(weapon->starterEquipmentForRace, 1);
    EXPECT_EQ(weapon->baseType, Equipment::kRightHand);
    // Later calls leave the model as it is.
    addItem(Equipment::kRune, 7);
    viewer->dressPreviewHero();
    viewer->refreshPreview();
    EXPECT_EQ(shown->equippedItems.size(), 2u);
    EXPECT_EQ(shown->getEquipped("armor"), static_cast<const Object*>(armour));
    // Nothing shown: nothing given.
    auto* empty = new UIHeroViewer(150.0f, 260.0f);
    empty->giveStarterGear();
    EXPECT_EQ(empty->getModel(), nullptr);
    empty->destroy();
    EXPECT_EQ(viewer->createPreviewHero(nullptr, true), nullptr);
}

}  // namespace hero_viewer_cases
}  // namespace
}  // namespace keld
