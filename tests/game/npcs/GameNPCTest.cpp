// Castle NPCs: the kind table, popping in and out, wandering, the
// hammering worker, the end, and the local stream.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/app/LockstepTurns.h"
#include "engine/core/math/Random.h"
#include "engine/display/Layer.h"
#include "framework/movement/Game3DMovement.h"
#include "game/npcs/GameNPC.h"
#include "tests/game/npcs/NpcTestKit.h"

namespace keld::test {

namespace {

// Each listed part as "file@bone" (a whole part "file@"), a handle's head
// after it as ">file@bone".
std::string describeParts(GameNPC& npc) {
    std::string out;
    for (Model* part : npc.parts) {
        if (!out.empty()) out += " ";
        out += part->modelName + "@" + npc.getAttachPointOf(part);
        for (DisplayObject* child : part->children()) {
            auto* head = dynamic_cast<Model*>(child);
            if (head && !head->modelName.empty()) out += ">" + head->modelName + "@" + part->getAttachPointOf(head);
        }
    }
    return out;
}

bool meshShown(Model& model, const std::string& mesh) {
    const MeshSettings* settings = model.findMeshSettings(mesh);
    return !settings || settings->visible != 0;
}

std::vector<std::string> labelTexts(RecordingBattleHud& hud) {
    std::vector<std::string> out;
    for (const auto& label : hud.labels) out.push_back(label->made);
    return out;
}

}  // namespace

TEST_F(NpcTest, TheKindTable) {
    const std::string head1 = "human_head.rkm2@head";
    const std::string pouches = "human_equipment_waist_pouches.rkm2@waist";
    const std::string hammer = "hammer_handle03.rkm2@r_hand>hammers.rkm2@hammer";
    const std::string soldier = pouches + " sword_handle.rkm2@back_weapon1>sword_blades_2handed.rkm2@blade " +
                                "equipment_standard_good2.rkm2@back2 human_equipment_heavyarmor2.rkm2@back " +
                                "human_equipment_heavyarmor4.rkm2@back human_equipment_shoulder3.rkm2@r_shoulder " +
                                "human_equipment_shoulder3.rkm2@l_shoulder";
    const std::string villager = head1;
    const std::string guard = head1 + " human_equipment_hood_chainmail.rkm2@head " +
                              "sword_handle02.rkm2@back_weapon2-2>sword_blades.rkm2@blade " +
                              "human_equipment_shield1.rkm2@l_hand";
    const std::string scribe = head1 + " human_equipment_hood2.rkm2@head";
    struct Row {
        int32_t kind;
        const char* label;
        const char* voice;
        int32_t group, cue, wanders;
        const char* body;
        int32_t variantLow, variantHigh;
        std::string parts;
        const char* idle;
        const char* into;
        const char* outOf;
        bool facesHero, playerFacing;
    };
    const char* castle = "human_castle_idle.rkm2";
    const char* peasant = "female_peasant.rkm2";
    const char* bell = "main_notification.wav";
    const Row rows[] = {
        {5000, "Blacksmith", "Blacksmith Human - 01c.wav", 5027, 14, 0, castle, 3, 3,
         head1 + " NPC_equipment_blacksmith.rkm2@ " + pouches + " " + hammer, "idle3", "idle_to_idle3",
         "idle3_to_idle", true, true},
        {5001, "Castle Engineer", "Castle Builder Dwarf - 01a.wav", 5027, 26, 0, "dwarf_castle_idle.rkm2", 0, 0,
         pouches + " dwarf_equipment_back_anvil.rkm2@back dwarf_equipment_topgoggles.rkm2@head " +
             "dwarf_equipment_shoulder1.rkm2@l_shoulder dwarf_equipment_shoulder1.rkm2@r_shoulder",
         "idle2", "idle_to_idle2", "idle2_to_idle", true, true},
        {5002, "Scribe", "NPC Human - 03c.wav", 5027, 27, 0, "scribe.rkm2", 0, 0, scribe, "idle", "", "", true, true},
        {5003, "", bell, 5022, -1, 1, castle, 13, 15, villager, "idle", "", "", true, true},
        {5004, "", bell, 5022, -1, 0, castle, 13, 15, villager, "idle", "", "", true, true},
        {5005, "", bell, 5024, -1, 1, castle, 3, 3, guard, "idle", "", "", true, true},
        {5006, "", bell, 5024, -1, 0, castle, 3, 3, guard, "idle", "", "", true, true},
        {5007, "", bell, 5025, -1, 0, castle, 13, 15, villager, "idle4", "idle_to_idle4", "idle4_to_idle", false,
         true},
        {5008, "", bell, 5025, -1, 0, castle, 13, 15, villager, "idle5", "idle_to_idle5", "idle5_to_idle", false,
         true},
        {5009, "", bell, 5022, -1, 1, peasant, 0, 2, "", "idle", "", "", true, true},
        {5010, "", bell, 5022, -1, 0, peasant, 0, 2, "", "idle", "", "", true, true},
        {5011, "", bell, 5023, -1, 0, peasant, 0, 2, "", "idle3", "idle_to_idle3", "idle3_to_idle", false, true},
        {5012, "", bell, 5025, -1, 0, peasant, 0, 2, "", "idle4", "idle_to_idle4", "idle4_to_idle", false, true},
        {5013, "", bell, 5025, -1, 0, peasant, 0, 2, "", "idle5", "idle_to_idle5", "idle5_to_idle", false, true},
        {5014, "", bell, 5026, -1, 0, castle, 0, 0, head1 + " " + soldier, "idle", "", "", true, true},
        {5015, "Master Sergeant", "Master Sergeant Human - 02b.wav", 5027, 25, 0, castle, 0, 0,
         head1 + " human_equipment_helmet2.rkm2@head human_equipment_helmet_visor1.rkm2@head " +
             "human_equipment_helmet_addon_wings.rkm2@head " + soldier,
         "idle", "", "", true, true},
        {5016, "Guild Master", "Master Sergeant Human - 01a.wav", 5027, 42, 0, castle, 2, 2,
         head1 + " human_equipment_hood1.rkm2@head elf_equipment_back_cloak1.rkm2@back3 " + pouches, "idle2",
         "idle_to_idle2", "idle2_to_idle", true, true},
        // The hero body has two texture sets: variant 3 shows as its last.
        {5017, "", "", -1, -1, 0, "human.rkm2", 1, 3,
         head1 + " " + pouches + " dwarf_equipment_goggles.rkm2@head dwarf_equipment_back2_gunpowderkeg.rkm2@back2 " +
             hammer,
         "hammer", "", "", false, false},
        {5018, "Scribe", "NPC Human - 03c.wav", 5027, 27, 0, "scribe.rkm2", 0, 0, scribe, "idle", "", "", true, true},
        {5019, "Treasure", "", -1, -1, 0, "treasure_chest.rkm2", 3, 3, "", "close_idle", "", "", false, false},
        {5020, "Arena Master", "Master Sergeant Human - 01a.wav", 5027, 88, 0, castle, 9, 9,
         head1 + " human_equipment_turban.rkm2@head " + pouches, "idle", "", "", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        hud.labels.clear();
        GameNPC* npc = make(row.kind);
        EXPECT_EQ(npc->getClassName(), "GameNPC");
        EXPECT_EQ(labelTexts(hud), row.label[0] ? std::vector<std::string>{std::string("screen 2 ") + row.label}
                                                : std::vector<std::string>{});
        EXPECT_EQ(npc->voiceLines, row.voice[0] ? std::vector<std::string>{row.voice} : std::vector<std::string>{});
        EXPECT_EQ(npc->speechGroup, row.group);
        EXPECT_EQ(npc->tutorialCue, row.cue);
        EXPECT_EQ(npc->wanders, row.wanders);
        EXPECT_EQ(npc->modelName, row.body);
        EXPECT_GE(npc->getMaterialFrame(), row.variantLow);
        EXPECT_LE(npc->getMaterialFrame(), row.variantHigh);
        EXPECT_EQ(describeParts(*npc), row.parts);
        EXPECT_EQ(npc->idleAnimationName, row.idle);
        EXPECT_EQ(npc->idleEnterAnimationName, row.into);
        EXPECT_EQ(npc->idleExitAnimationName, row.outOf);
        EXPECT_EQ(npc->facesHero != 0, row.facesHero);
        EXPECT_EQ(npc->exclusive, row.playerFacing);
        EXPECT_EQ(npc->team, Game3DModel::NO_TEAM);
        npc->destroy(false);
    }
}

TEST_F(NpcTest, HeadsShowMeshOneAndTheLastPartUndoesTheBodyScale) {
    GameNPC* smith = make(5000);
    Model* handle = smith->parts.back();
    ASSERT_EQ(handle->modelName, "hammer_handle03.rkm2");
    Model* head = nullptr;
    for (DisplayObject* child : handle->children()) {
        if (auto* m = dynamic_cast<Model*>(child); m && m->modelName == "hammers.rkm2") head = m;
    }
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(meshShown(*head, "1"));
    EXPECT_FALSE(meshShown(*head, "2"));

    GameNPC* engineer = make(5001);
    h.step(30);  // popped in
    EXPECT_FLOAT_EQ(engineer->scaleX, 1.3f);
    EXPECT_FLOAT_EQ(engineer->parts.back()->scaleX, 1.0f / 1.3f);
    EXPECT_FLOAT_EQ(engineer->parts[3]->scaleX, 1.0f);

    EXPECT_FALSE(meshShown(*make(5009), "broom"));
    EXPECT_TRUE(meshShown(*make(5011), "broom"));
}

TEST_F(NpcTest, KindsOutsideTheTableGetNoSetUp) {
    for (int32_t kind : {4999, 5021, 5022}) {
        SCOPED_TRACE(kind);
        GameNPC* npc = make(kind);
        EXPECT_EQ(npc->modelName, "");
        EXPECT_TRUE(npc->parts.empty());
        EXPECT_TRUE(npc->voiceLines.empty());
        EXPECT_EQ(npc->speechGroup, -1);
        EXPECT_EQ(npc->tutorialCue, -1);
        EXPECT_TRUE(npc->label.get() == nullptr);
    }
    EXPECT_TRUE(hud.labels.empty());
}

TEST_F(NpcTest, AppearHoldsItThenPopsIn) {
    GameNPC* npc = make(5004);
    h.step(40);
    npc->endStun();
    seedLocalRandom(7);
    seedLocalRandom(7);
    const float expectedHold = 0.25f + 0.1f + localRandomFloat(0.1f, 0.6f);
    seedLocalRandom(7);
    npc->speechText = "said before";
    npc->appear(0.0f);
    EXPECT_NEAR(npc->stunTime, expectedHold, 1e-5f);
    EXPECT_EQ(npc->speechText, "");
    EXPECT_EQ(npc->scaleX, 0.0f);
    EXPECT_FLOAT_EQ(npc->scaleY, 1.5f);
    h.step(5);  // 0.083 s: still waiting
    EXPECT_EQ(npc->scaleX, 0.0f);
    h.step(10);  // 0.25 s: growing
    EXPECT_GT(npc->scaleX, 0.0f);
    EXPECT_LT(npc->scaleX, 1.0f);
    h.step(8);  // past 0.35 s
    EXPECT_FLOAT_EQ(npc->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(npc->scaleY, 1.0f);
    EXPECT_EQ(npc->occupySpace, 3);
}

TEST_F(NpcTest, DisappearAtOnceHidesWithoutAnEffect) {
    GameNPC* keeper = make(5000);
    GameNPC* other = make(5004, 100.0f, 0.0f);
    h.step(40);
    keeper->disappear(-1.0f);
    EXPECT_EQ(keeper->scaleX, 0.0f);
    EXPECT_FALSE(keeper->isVisibleInHierarchy());
    EXPECT_EQ(keeper->occupySpace, 0);
    EXPECT_FALSE(hud.labels.at(0)->visible);

    // A delayed one shrinks first, then hides.
    other->disappear(0.0f);
    EXPECT_TRUE(other->isVisibleInHierarchy());
    h.step(30);
    EXPECT_FALSE(other->isVisibleInHierarchy());
    EXPECT_EQ(other->scaleX, 0.0f);

    // Shown again, the pending hide of a quick pop out and in is cancelled.
    other->appear(0.0f);
    h.step(40);
    EXPECT_TRUE(other->isVisibleInHierarchy());
    EXPECT_FLOAT_EQ(other->scaleX, 1.0f);
}

TEST_F(NpcTest, PopsInOnSpawnOnlyWhereTheLandIsHeld) {
    struct Row {
        int32_t land;
        int32_t daysHeld;
        bool popsIn;
    };
    for (const Row& row : {Row{GameNPC::kCastleLand, 0, true}, Row{6003, 0, false}, Row{6003, 1, true}}) {
        SCOPED_TRACE(row.land * 10 + row.daysHeld);
        state.landId = row.land;
        campaign.daysHeld[6003] = row.daysHeld;
        GameNPC* npc = make(5004);
        npc->speechText = "x";
        // appear clears the line; the plain pop-in does not.
        npc->onSpawn();
        EXPECT_EQ(npc->speechText.empty(), row.popsIn);
        EXPECT_NE(npc->stunTime, 0.0f);
        npc->destroy(false);
    }
}

TEST_F(NpcTest, AWandererStopsForABusyHeroAndTurnsToIt) {
    GameNPC* npc = make(5003, -100.0f, 0.0f);
    npc->endStun();
    StandInCombatant* near = hero(-40.0f, 40.0f);
    h.step(20);
    ASSERT_TRUE(npc->active);
    npc->wanderTimer = 3.0f;
    near->attackCount = 1;
    h.step(30);
    EXPECT_FLOAT_EQ(npc->wanderTimer, 3.0f);
    const float facing = npc->getLookAtRotation(near->x, near->y, near->z).y;
    EXPECT_NEAR(std::remainder(npc->rotationY - facing, 360.0f), 0.0f, 1.0f);

    near->attackCount = 0;
    near->dashing = 1;
    h.step(10);
    EXPECT_FLOAT_EQ(npc->wanderTimer, 3.0f);
    near->dashing = 0;
    h.step(30);
    EXPECT_NEAR(npc->wanderTimer, 2.5f, 0.02f);
}

TEST_F(NpcTest, StandingNpcsFaceTheHeroOrTheKeep) {
    services.keep[0] = 0.0f;
    services.keep[2] = -300.0f;
    GameNPC* standing = make(5004, 0.0f, 0.0f);
    GameNPC* looking = make(5007, 50.0f, 0.0f);
    StandInCombatant* player = hero(150.0f, 150.0f);
    h.asDevice(1, player);
    const float towardKeep = looking->getLookAtRotation(0.0f, looking->y, -300.0f).y;
    EXPECT_NEAR(std::remainder(looking->rotationY - towardKeep, 360.0f), 0.0f, 0.01f);
    h.step(60);
    const float towardHero = standing->getLookAtRotation(player->x, player->y, player->z).y;
    EXPECT_NEAR(std::remainder(standing->rotationY - towardHero, 360.0f), 0.0f, 1.0f);
    EXPECT_NEAR(std::remainder(looking->rotationY - towardKeep, 360.0f), 0.0f, 0.01f);
}

TEST_F(NpcTest, AWandererWalksToAreaTen) {
    GameNPC* npc = make(5009, -150.0f, 0.0f);
    npc->endStun();
    h.step(2);
    npc->wanderTimer = 0.01f;
    h.step(2);
    EXPECT_GE(npc->wanderTimer, 5.0f);
    EXPECT_LT(npc->wanderTimer, 10.0f);
    ASSERT_TRUE(npc->movement->hasPath());
    npc->wanderTimer = 100.0f;
    h.step(600);
    EXPECT_GT(npc->x, -5.0f);

    // Without an area 10 it stays within 200 of home.
    GameNPC* other = make(5003, -150.0f, 0.0f);
    other->movement->setNavMesh(&h.navMesh());
    other->endStun();
    other->wander();
    other->wanderTimer = 100.0f;
    h.step(600);
    EXPECT_LE(other->distanceToPoint(-150.0f, 0.0f, 0.0f), 200.5f);
}

TEST_F(NpcTest, TheWorkerHammersOnlyWhileNoWindowIsOpen) {
    GameNPC* worker = make(5017);
    h.step(2);
    ASSERT_EQ(worker->frameSounds.size(), 1u);
    EXPECT_EQ(worker->frameSounds.begin()->first, 2815.0f);
    EXPECT_EQ(worker->frameSounds.begin()->second, "hit-metal.wav");
    ++Window::openWindowCount;
    h.step(1);
    EXPECT_TRUE(worker->frameSounds.empty());
    --Window::openWindowCount;
    h.step(1);
    EXPECT_EQ(worker->frameSounds.size(), 1u);
    EXPECT_TRUE(make(5016)->frameSounds.empty());
}

TEST_F(NpcTest, DestroyedItLeavesTheListAndTakesTheChestLight) {
    const size_t before = GameNPC::all().size();
    GameNPC* chest = make(5019);
    GameNPC* keeper = make(5000);
    EXPECT_EQ(GameNPC::all().size(), before + 2);
    const int lights = h.world().attachedLightCount();
    ASSERT_TRUE(chest->chestLight.get());
    EXPECT_EQ(chest->chestLight.get()->position[1], chest->y + 60.0f);
    chest->destroy(false);
    EXPECT_EQ(h.world().attachedLightCount(), lights - 1);
    ASSERT_EQ(GameNPC::all().size(), before + 1);
    EXPECT_EQ(GameNPC::all().back(), keeper);
    keeper->destroy(false);
    EXPECT_TRUE(hud.labels.at(0)->released);
    EXPECT_EQ(GameNPC::all().size(), before);
}

TEST_F(NpcTest, NpcsNeverDrawFromTheSynchronisedStream) {
    StandInCombatant* busy = hero(0.0f, 60.0f);
    const int32_t before = syncRandomDrawCount();
    std::vector<GameNPC*> npcs;
    for (int32_t i = 0; i < 20; ++i) {
        npcs.push_back(make(5000 + i, -180.0f + 18.0f * float(i), float(i % 3) * 30.0f));
        npcs.back()->wanderTimer = 0.1f * float(i);
    }
    // Every wanderer's first walk comes within 2 s, each pops out and in twice.
    for (int round = 0; round < 2; ++round) {
        h.step(90);
        busy->attackCount = round % 2;
        GameNPC::disappearAll();
        h.step(45);
        GameNPC::appearAll();
    }
    h.step(120);
    EXPECT_EQ(syncRandomDrawCount(), before);

    // Past the turn the state lines start at, their updates add nothing to
    // the battle's trace or checksum.
    ASSERT_GE(lockstep().pendingTurn(), 31);
    const int32_t checksum = lockstep().checksum();
    const size_t lines = lockstep().logLines().size();
    for (GameNPC* npc : npcs) npc->update();
    EXPECT_EQ(lockstep().checksum(), checksum);
    EXPECT_EQ(lockstep().logLines().size(), lines);
}

}  // namespace keld::test
