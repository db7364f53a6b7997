#pragma once
// Castle NPCs in the combat kit: the NPCs' bodies and parts and their sounds
// in the bundle, a HUD that records the facility windows it is asked for,
// the top layer recording notifications, alerts and confirms (an alert is a
// window with a title), a profile with tutorial flags, and a navigation mesh
// whose right half is area 10 (layer bit 10) for the wanderers.
//
//   NpcTest:  GameNPC* npc = make(5000);   // placed at (0, 0) and spawned
//             npc->onInteract();
//             EXPECT_EQ(top.calls, ...);

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/Profile.h"
#include "engine/display/text/TextField.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"
#include "engine/navigation/NavMesh.h"
#include "engine/ui/windows/Window.h"
#include "game/npcs/GameNPC.h"
#include "tests/engine/sound/WavBuilder.h"
#include "tests/support/CombatHarness.h"
#include "tests/support/ServiceDoubles.h"
#include "tools/combat_models/NpcModels.h"
#include "tools/navigation/NavMeshWriter.h"

namespace keld::test {

// The facility windows asked for, as "forge 0", "buildings 0" ...
class NpcHud : public RecordingBattleHud {
public:
    std::vector<std::string> windows;
    void openForgeWindow(int32_t page) override { windows.push_back("forge " + std::to_string(page)); }
    void openBuildingsWindow(int32_t page) override { windows.push_back("buildings " + std::to_string(page)); }
    void openScribeWindow(int32_t page) override { windows.push_back("scribe " + std::to_string(page)); }
    void openUnitsWindow(int32_t page) override { windows.push_back("units " + std::to_string(page)); }
    void openMultiplayerModeWindow(int32_t page) override { windows.push_back("multi " + std::to_string(page)); }
    void openArenaWindow(int32_t page) override { windows.push_back("arena " + std::to_string(page)); }
};

// Alerts come back as windows with a title field (kept until the test
// ends), so a test reads the title the NPC gave one.
class NpcTopLayer : public RecordingTopLayer {
public:
    std::vector<std::unique_ptr<Window>> alerts;
    Object* showAlert(const std::string& text, int mode) override {
        RecordingTopLayer::showAlert(text, mode);
        auto window = std::make_unique<Window>();
        auto* title = new TextField();
        window->addChild(title);
        window->titleField.reset(title);
        alerts.push_back(std::move(window));
        return alerts.back().get();
    }
    std::string lastTitle() const {
        return alerts.empty() || !alerts.back()->getTitleField() ? std::string()
                                                                 : alerts.back()->getTitleField()->getText();
    }
};

// The campaign's land facts and spoken lines: line n of a kind is
// "KIND line n", counting up.
class NpcCampaign : public TestCampaign {
public:
    int32_t treasures = 3;
    int32_t baseLevel = 1;
    int32_t lineCount = 0;
    std::string pickSpokenLine(int32_t kind) override {
        return kind < 0 ? std::string() : std::to_string(kind) + " line " + std::to_string(++lineCount);
    }
    int32_t landBaseLevel(int32_t) override { return baseLevel; }
    int32_t landTreasures(int32_t) override { return treasures; }
    void setLandTreasures(int32_t, int32_t count) override { treasures = count; }
    std::string landName(int32_t land) override { return land == 6003 ? "Westmarch" : std::string(); }
    int32_t landLevelType(int32_t land) override { return land == 6003 ? 12 : -1; }
};

// The profile's side: the inventory (which keeps what it takes), rarities
// and saves.
class NpcGameState : public TestGameState {
public:
    bool takesItems = true;
    std::vector<std::unique_ptr<Equipment>> inventory;
    int32_t saves = 0;
    bool replaying = false;
    int32_t race = 0;
    bool addEquipmentToInventory(Equipment* item) override {
        if (!takesItems) return false;
        inventory.emplace_back(item);
        return true;
    }
    std::string getRarityName(int32_t rarity) override { return "Rarity " + std::to_string(rarity); }
    int32_t getRarityColor(int32_t rarity) override { return 0x100000 * rarity; }
    void setReplaying(bool on) override { replaying = on; }
    bool isReplaying() override { return replaying; }
    int32_t playerHeroRace() override { return race; }
    void saveProfile() override { ++saves; }
};

// The kit's services with the castle's "keep" at a point the test sets.
class NpcServices : public CombatServices {
public:
    float keep[3] = {0.0f, 0.0f, 0.0f};
    bool castleBonePosition(const std::string& bone, float out[3]) override {
        if (bone != "keep") return false;
        for (int i = 0; i < 3; ++i) out[i] = keep[i];
        return true;
    }
};

class NpcTest : public ::testing::Test {
protected:
    NpcTest() {
        std::vector<std::pair<std::string, std::string>> files = combatmodels::npcModelFiles();
        const std::string tone = wavFile(1, 22050, 16, std::string(2205, '\x10'));
        for (const char* sound : {"Blacksmith Human - 01c.wav", "Castle Builder Dwarf - 01a.wav", "NPC Human - 03c.wav",
                                  "Master Sergeant Human - 02b.wav", "Master Sergeant Human - 01a.wav",
                                  "main_notification.wav", "hit-metal.wav", "treasure_chest_open.wav",
                                  "crystal_count.wav"}) {
            files.emplace_back(sound, tone);
        }
        const std::filesystem::path root = File::resourceRoot();
        for (const auto& [name, bytes] : files) {
            // A name the harness shares is a link to a read-only file: replaced, not written through.
            std::filesystem::remove(root / name);
            std::ofstream out(root / name, std::ios::binary);
            out.write(bytes.data(), std::streamsize(bytes.size()));
        }
        File::scanResourceRoot();
        setTopLayerInterface(&top);
        profile = new Profile;
        profile->bindTutorialFlags(100);
        Profile::setSingleton(profile);
        // Right half area 10 as well as ground.
        const std::string bytes = navtools::writeNavMeshBytes(
            navtools::squareGridPolygons(10, 10, 40.0f, -200.0f, -200.0f,
                                         [](int32_t column, int32_t) { return column >= 5 ? 0x401u : 0x1u; }),
            true, 1);
        ReadStream stream(bytes.data(), int32_t(bytes.size()));
        mesh.read(stream);
        state.landId = GameNPC::kCastleLand;
        services.environment = &h.world();
    }
    ~NpcTest() override {
        for (Game3DModel* f : CombatHarness::liveFighters()) f->destroy(true);
        deleteDeferredObjects();
        Profile::setSingleton(nullptr);
        setTopLayerInterface(nullptr);
        Window::openWindowCount = windowsBefore_;
    }

    // The NPC at (x, z), spawned; on the test's mesh.
    GameNPC* make(int32_t kind, float x = 0.0f, float z = 0.0f) {
        auto* npc = h.place(new GameNPC(kind), Game3DModel::NO_TEAM, x, z);
        if (npc->movement) npc->movement->setNavMesh(&mesh);
        return npc;
    }
    // A hero of the player (model sub-type 2) on team 1 at (x, z).
    StandInCombatant* hero(float x, float z) {
        StandInCombatant* c = h.spawn(StandIn::Melee, 1, x, z);
        c->endStun();
        c->setIntProperty("modelSubType", 2);
        return c;
    }
    int countPlaying(const std::string& name) const {
        int n = 0;
        for (const std::string& s : h.playingSounds()) n += s == name ? 1 : 0;
        return n;
    }

    CombatHarness h{41};
    NpcGameState state;
    NpcCampaign campaign;
    NpcHud hud;
    NpcTopLayer top;
    NpcServices services;
    Profile* profile = nullptr;
    NavMesh mesh;

private:
    int32_t windowsBefore_ = Window::openWindowCount;
};

}  // namespace keld::test
