// Selecting a land on the world map with 20 markers shown, the castle and
// the keep by turns and the selection's tweens run out between taps: once
// the panel's text field holds both texts, a selection allocates nothing
// beyond what its description field's own text and glyph buffers take
// (measured on a field of the same style cycling the same texts).
// The panel's sound is counted apart: its instance is the sound engine's.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/alloc/AllocationCounter.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/data/Profile.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/UiSounds.h"
#include "framework/levels/GameLevel.h"
#include "game/app/state/GameGlobals.h"
#include "game/campaign/world/LevelRegistry.h"
#include "game/campaign/world/MapLandData.h"
#include "game/panes/map/LandInfoText.h"
#include "game/panes/map/UIMapSelect.h"
#include "support/GameDoubles.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {
namespace mapselectalloc {

constexpr int32_t kMarkers = 20;

// The sound engine makes an instance for each play: that is the sound's,
// not the panel's, so the panel's sounds are only counted here.
class OpenSounds : public UiSounds {
public:
    void play(const std::string& fileName) override {
        if (fileName == "menu_button_open.wav") ++opens;
    }
    int opens = 0;
};

class MapSelectLandAllocation : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        resetGameGlobals();
        createLevels();
        seedLocalRandom(9);
        soundsBefore = setUiSounds(&sounds);
        addTexture("pvrc_realistic_map2.pvr", 1024, 512);
        for (const char* frame : {"map_keep", "ally_land", "enemy_land", "obelisk_icon"}) addTexture(frame, 24, 20);
        for (const char* frame : {"hero_glow1", "hero_glow2"}) addTexture(frame, 40, 40);
        for (const char* frame : {"map_village", "map_enemy_tower", "map_enemy_flag", "map_enemy_attack"})
            addTexture(frame, 12, 12);
        for (const char* frame : {"double_sided_underlay", "underlay"}) addTexture(frame, 64, 16);
        for (const char* frame : {"diamond_accent", "circle_button_small", "crystal"}) addTexture(frame, 16, 16);
        // The campaign's first lands with a place on the map, all shown.
        for (int32_t id = MapLandData::kFirstLandId; int32_t(lands.size()) < kMarkers; ++id) {
            auto land = std::make_unique<MapLandData>(id);
            if (land->mapX == 0.0f && land->mapY == 0.0f) continue;
            state.registry[id] = land.get();
            lands.push_back(std::move(land));
        }
        static_cast<MapLandData*>(state.registry[MapLandData::kCastleLand])->underAttack = -1;
        state.freePurchase = true;
        gameGlobals().mainMissionIndex = 3;
        state.profile["mainMissionIndex"] = 3;
        // The singleton owns it.
        auto* profile = new Profile;
        profile->bindTutorialFlags(100);
        Profile::setSingleton(profile);
    }
    void TearDown() override {
        if (pane) layer->destroyChild(pane);
        pane = nullptr;
        Profile::setSingleton(nullptr);
        state.registry.clear();
        resetGameGlobals();
        setUiSounds(soundsBefore);
        UiTest::TearDown();
        lands.clear();
        destroyLevels();
        GameLevel::setCurrentLevel(-1);
        deleteDeferredObjects();
    }
    void select(int32_t id) {
        pane->landGroup.toggleById(id, false);
        pane->onSelectionChanged(nullptr);
        globalAnimator().advanceBy(1.0f);
    }

    test::TestGameState state;
    std::vector<std::unique_ptr<MapLandData>> lands;
    OpenSounds sounds;
    UiSounds* soundsBefore = nullptr;
    UIMapSelect* pane = nullptr;
};

TEST_F(MapSelectLandAllocation, ASelectionAllocatesNoMoreThanItsText) {
    pane = new UIMapSelect(568.9f, 320.0f);
    layer->addChild(pane);
    pane->resize(568.9f, 320.0f);
    ASSERT_EQ(pane->markers.size(), size_t(kMarkers));
    const int32_t ids[2] = {MapLandData::kCastleLand, MapLandData::kEnemyKeepLand};
    std::string texts[2];
    LandInfoText infos[2];
    for (int i = 0; i < 2; ++i) {
        buildLandInfoText(*static_cast<MapLandData*>(state.registry[ids[i]]), infos[i]);
        select(ids[i]);
        ASSERT_EQ(pane->selectedLandId, ids[i]);
        texts[i] = pane->descriptionText->getText();
        ASSERT_FALSE(texts[i].empty());
    }
    ASSERT_NE(texts[0], texts[1]);

    int turn = 0;
    const long selections = countAllocations([&] { select(ids[turn++ & 1]); });
    const int selected = turn;
    const int last = (selected - 1) & 1;
    // The field's part: its text, its glyphs and its coloured runs.
    TextField field("description");
    field.width = pane->descriptionText->width;
    turn = 0;
    const long textOnly = countAllocations([&] {
        const LandInfoText& info = infos[turn++ & 1];
        field.disableCharColors();
        field.setText(info.text);
        field.height = field.getTextHeight(false);
        if (info.statusUnderAttack && !info.status.empty()) field.setSubstringColor(info.status, 0xA37878, 0, 0);
        if (!info.rewards.empty()) field.setSubstringColor(info.rewards, 0x9AD692, 0, 0);
    });
    EXPECT_LE(selections, textOnly) << "a selection allocated " << selections << " times in 101, its text "
                                    << textOnly;
    // Every selection still refilled the panel.
    EXPECT_EQ(sounds.opens, 2 + selected);
    EXPECT_EQ(pane->selectedLandId, ids[last]);
    EXPECT_EQ(pane->descriptionText->getText(), texts[last]);
}

}  // namespace mapselectalloc
}  // namespace
}  // namespace keld::testing
