// The item's 3D part on the stand-in bodies: armour on a wearer's body or a
// preview hero, the cape swap, the shield rule, meshes, bones and quivers;
// hand items with their bones, the dwarf pivot, pieces and mirroring.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Object.h"
#include "engine/files/BundleIndex.h"
#include "engine/scene/model/Model.h"
#include "game/equipment/Equipment.h"
#include "support/GameDoubles.h"
#include "tools/item_models/ItemModels.h"
#include "tools/item_models/UnitKindModels.h"

namespace keld {
namespace {

class EquipmentModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        bundle_ = std::filesystem::temp_directory_path() / ("equipment_models_" + std::to_string(::getpid()));
        std::filesystem::remove_all(bundle_);
        std::filesystem::create_directories(bundle_);
        for (const auto& [name, bytes] : itemmodels::itemModelFiles()) {
            std::ofstream out(bundle_ / name, std::ios::binary);
            out.write(bytes.data(), std::streamsize(bytes.size()));
        }
        File::setResourceRoot("");
        File::setResourceRoot(bundle_.string());
    }
    void TearDown() override {
        for (Object* o : made_) o->destroy();
        deleteDeferredObjects();
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
        File::setResourceRoot("");
        std::error_code ignored;
        std::filesystem::remove_all(bundle_, ignored);
    }
    template <class T>
    T* keep(T* o) {
        made_.push_back(o);
        return o;
    }
    Equipment* armour(int32_t race = 0) {
        auto* e = keep(new Equipment());
        e->baseType = Equipment::kArmour;
        e->raceType = race;
        return e;
    }
    test::QuiverCombatant* wearer(const std::string& body) {
        auto* w = keep(new test::QuiverCombatant());
        w->body = body;
        w->loadModel(body);
        return w;
    }
    static Model* child(DisplayObject* holder, size_t i) {
        return dynamic_cast<Model*>(holder->children().at(i));
    }
    static bool meshVisible(Model& m, const std::string& mesh) {
        MeshSettings* s = m.findMeshSettings(mesh);
        return !s || s->visible;
    }

    test::TestBattleServices services_;
    std::vector<Object*> made_;

private:
    std::filesystem::path bundle_;
};

TEST_F(EquipmentModelTest, TheStandInsHaveTheirBonesMeshesAndTwoVariants) {
    for (const std::string& file : itemmodels::bodyFiles()) {
        Model* body = keep(new Model(file));
        for (const std::string& bone : itemmodels::boneNames()) EXPECT_TRUE(body->hasAttachPoint(bone)) << file << bone;
        EXPECT_EQ(body->getMaterialFrameCount(), itemmodels::raceBodyTextureSets(file)) << file;
    }
    for (const auto& item : itemmodels::itemModels()) {
        Model* model = keep(new Model(item.file));
        for (const std::string& mesh : item.meshes) EXPECT_TRUE(model->hasMesh(mesh)) << item.file << mesh;
    }
}

TEST_F(EquipmentModelTest, ArmourOnAWearerDressesACopyOfItsBody) {
    Equipment* e = armour();
    e->extraInt = 1;
    Equipment* cape = e->addPiece("human_equipment_addon_cape.rkm2", "back");
    cape->extraColor = 0x336699;
    cape->extraInt = 1;
    cape->extraScale = 2.0f;
    cape->offsetX = 1.0f;
    cape->offsetZ = -3.0f;
    cape->mirrored = 1;
    cape->extraTables[0]["cape"] = "";
    Equipment* plain = e->addPiece("human_equipment_shield.rkm2", "");
    plain->extraTables[1]["shield_boss"] = "";

    test::QuiverCombatant* w = wearer("human_ranged.rkm2");
    w->setScale(2.0f, 2.0f, 2.0f);
    auto* body = dynamic_cast<Model*>(keep(e->createModel(w)));
    ASSERT_TRUE(body);
    EXPECT_EQ(body->modelName, "human_ranged.rkm2");
    EXPECT_EQ(body->cullMode, 2);
    EXPECT_EQ(body->getMaterialFrame(), 1);
    ASSERT_EQ(body->children().size(), 2u);

    // The ranged body takes the ranged cape; only its shown mesh is left.
    Model* capePart = child(body, 0);
    EXPECT_EQ(capePart->getName(), "human_equipment_addon_cape_ranged.rkm2");
    EXPECT_EQ(capePart->modelName, "human_equipment_addon_cape_ranged.rkm2");
    EXPECT_EQ(body->getAttachPointOf(capePart), "back");
    EXPECT_EQ(capePart->getColor(), 0x336699);
    EXPECT_EQ(capePart->getMaterialFrame(), 1);
    EXPECT_FLOAT_EQ(capePart->scaleX, -2.0f);
    EXPECT_FLOAT_EQ(capePart->scaleY, 2.0f);
    EXPECT_FLOAT_EQ(capePart->pivotX, -1.0f);
    EXPECT_FLOAT_EQ(capePart->pivotZ, 3.0f);
    EXPECT_TRUE(meshVisible(*capePart, "cape"));
    EXPECT_FALSE(meshVisible(*capePart, "cape_clasp"));

    // A shield is held to the wearer's size; without a bone it is a child.
    Model* shield = child(body, 1);
    EXPECT_EQ(body->getAttachPointOf(shield), "");
    EXPECT_FLOAT_EQ(shield->scaleX, 0.5f);
    EXPECT_TRUE(meshVisible(*shield, "shield"));
    EXPECT_FALSE(meshVisible(*shield, "shield_boss"));
}

TEST_F(EquipmentModelTest, TheCapeFollowsTheBodyBothWays) {
    const struct {
        const char* body;
        const char* piece;
        const char* shown;
    } rows[] = {{"human.rkm2", "human_equipment_addon_cape_ranged.rkm2", "human_equipment_addon_cape.rkm2"},
                {"human.rkm2", "human_equipment_addon_cape.rkm2", "human_equipment_addon_cape.rkm2"},
                {"human_ranged.rkm2", "human_equipment_addon_cape.rkm2", "human_equipment_addon_cape_ranged.rkm2"},
                {"human_ranged.rkm2", "human_equipment_addon_cape_ranged.rkm2",
                 "human_equipment_addon_cape_ranged.rkm2"}};
    for (const auto& row : rows) {
        Equipment* e = armour();
        e->addPiece(row.piece, "back");
        DisplayObject* body = keep(e->createModel(wearer(row.body)));
        EXPECT_EQ(child(body, 0)->modelName, row.shown) << row.body << " " << row.piece;
    }
}

TEST_F(EquipmentModelTest, ArmourWithoutAWearerIsShownOnAPreviewHero) {
    Equipment* e = armour(1);
    e->addPiece("human_equipment_shield.rkm2", "l_hand");
    auto* hero = dynamic_cast<Model*>(keep(e->createModel(nullptr)));
    ASSERT_TRUE(hero);
    EXPECT_EQ(services_.previewRaces, std::vector<int32_t>{1});
    EXPECT_EQ(hero->modelName, "dwarf.rkm2");
    EXPECT_FLOAT_EQ(hero->rotationY, 180.0f);
    EXPECT_EQ(hero->cullMode, 0);
    // No wearer: the shield keeps its own size.
    EXPECT_FLOAT_EQ(child(hero, 0)->scaleX, 1.0f);
}

TEST_F(EquipmentModelTest, QuiverHidingPartsHideOnAQuiverWearer) {
    for (bool quiver : {false, true}) {
        Equipment* e = armour();
        e->addPiece("human_equipment_addon_cape.rkm2", "back")->hidesQuiver = 1;
        e->addPiece("human_equipment_shield.rkm2", "waist");
        test::QuiverCombatant* w = wearer("human.rkm2");
        w->quiver = quiver;
        DisplayObject* body = keep(e->createModel(w));
        Model* hiding = child(body, 0);
        EXPECT_EQ(hiding->getIntProperty("quiverHide"), 1);
        EXPECT_EQ(hiding->visibilityCounter > 0, !quiver);
        EXPECT_GT(child(body, 1)->visibilityCounter, 0);
        EXPECT_EQ(child(body, 1)->getIntProperty("quiverHide"), 0);
    }
}

TEST_F(EquipmentModelTest, HandItemsTakeTheirBones) {
    const struct {
        int32_t location;
        int32_t family;
        const char* slot;
        const char* wearerBody;  // "" without a wearer
        const char* bone;
    } rows[] = {{Equipment::kLeftHand, -1, "lhand", "", "l_hand"},
                {Equipment::kRightHand, 3, "rhand", "", "r_hand"},
                {Equipment::kRightHand, 3, "lhand", "", "l_hand"},
                {Equipment::kRightHand, 5, "rhand", "", "l_hand_bow"},
                {Equipment::kRightHand, 6, "rhand", "elf.rkm2", "l_hand_bow"},
                // A wearer without the bow bone holds the bow in the left hand.
                {Equipment::kRightHand, 6, "rhand", "human_equipment_shield.rkm2", "l_hand"}};
    for (const auto& row : rows) {
        auto* e = keep(new Equipment());
        e->baseType = row.location;
        e->family = row.family;
        e->slotName = row.slot;
        e->modelName = "stand_in_weapon.rkm2";
        Object* w = *row.wearerBody ? wearer(row.wearerBody) : nullptr;
        keep(e->createModel(w));
        EXPECT_EQ(e->extraText2, row.bone) << row.location << " " << row.family << " " << row.wearerBody;
    }
}

TEST_F(EquipmentModelTest, AHandItemIsItsModelWithPiecesMirroredInTheRightHand) {
    auto* e = keep(new Equipment());
    e->baseType = Equipment::kRightHand;
    e->slotName = "rhand";
    e->modelName = "stand_in_weapon.rkm2";
    e->extraColor = 0x112233;
    e->extraScale = 1.5f;
    e->extraTables[1]["spikes"] = "";
    e->hidesQuiver = 1;
    Equipment* blade = e->addPiece("stand_in_weapon.rkm2", "blade");
    blade->mirrored = 1;
    blade->offsetX = 4.0f;
    blade->extraTables[0]["guard"] = "";
    e->addPiece("human_equipment_shield.rkm2", "");

    test::QuiverCombatant* w = wearer("human.rkm2");
    w->quiver = true;
    w->setScale(2.0f, 2.0f, 2.0f);
    auto* part = dynamic_cast<Model*>(keep(e->createModel(w)));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->modelName, "stand_in_weapon.rkm2");
    EXPECT_FLOAT_EQ(part->scaleX, -1.5f);
    EXPECT_FLOAT_EQ(part->scaleY, 1.5f);
    EXPECT_EQ(part->getColor(), 0x112233);
    EXPECT_FALSE(meshVisible(*part, "spikes"));
    EXPECT_TRUE(meshVisible(*part, "grip"));
    EXPECT_EQ(part->visibilityCounter, 0);
    EXPECT_FLOAT_EQ(part->pivotX, 0.0f);
    ASSERT_EQ(part->children().size(), 2u);
    Model* bladePart = child(part, 0);
    EXPECT_EQ(bladePart->getName(), "stand_in_weapon.rkm2");
    EXPECT_EQ(part->getAttachPointOf(bladePart), "blade");
    // Pieces of hand items are neither offset nor mirrored; the shield rule
    // is armour's.
    EXPECT_FLOAT_EQ(bladePart->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(bladePart->pivotX, 0.0f);
    EXPECT_TRUE(meshVisible(*bladePart, "guard"));
    EXPECT_FALSE(meshVisible(*bladePart, "grip"));
    EXPECT_FLOAT_EQ(child(part, 1)->scaleX, 1.0f);
}

TEST_F(EquipmentModelTest, ADwarfHoldsItemsOfOtherRacesFurtherOut) {
    const struct {
        int32_t wearerRace;
        int32_t itemRace;
        float pivotX;
    } rows[] = {{1, 0, 2.0f}, {1, -1, 2.0f}, {1, 1, 0.0f}, {0, 0, 0.0f}, {2, 1, 0.0f}};
    for (const auto& row : rows) {
        auto* e = keep(new Equipment());
        e->baseType = Equipment::kLeftHand;
        e->raceType = row.itemRace;
        e->modelName = "human_equipment_shield.rkm2";
        test::QuiverCombatant* w = wearer("dwarf.rkm2");
        w->race = row.wearerRace;
        auto* part = dynamic_cast<Model*>(keep(e->createModel(w)));
        EXPECT_FLOAT_EQ(part->pivotX, row.pivotX) << row.wearerRace << " " << row.itemRace;
        // Left-hand items are not mirrored.
        EXPECT_FLOAT_EQ(part->scaleX, 1.0f);
    }
    auto* standalone = keep(new Equipment());
    standalone->baseType = Equipment::kLeftHand;
    standalone->modelName = "human_equipment_shield.rkm2";
    auto* part = dynamic_cast<Model*>(keep(standalone->createModel(nullptr)));
    EXPECT_FLOAT_EQ(part->rotationY, 180.0f);
}

TEST_F(EquipmentModelTest, RunesAndUnsetItemsHaveNoPart) {
    for (int32_t location : {Equipment::kRune, -1, 9}) {
        auto* e = keep(new Equipment());
        e->baseType = location;
        e->modelName = "stand_in_weapon.rkm2";
        EXPECT_EQ(e->createModel(wearer("human.rkm2")), nullptr) << location;
        EXPECT_EQ(e->createModel(nullptr), nullptr) << location;
    }
}

}  // namespace
}  // namespace keld
