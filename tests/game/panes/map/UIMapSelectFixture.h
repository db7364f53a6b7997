#pragma once
// The world map pane on the UI rig: the campaign's 35 lands from their
// table in a test game state, a profile with tutorial flags, the map's
// frames as plain textures (the map 512 x 256, drawn 768 x 384) and the
// pane at 568.9 x 320 on the layer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/data/Profile.h"
#include "engine/ui/button/ToggleButton.h"
#include "game/campaign/world/MapLandData.h"
#include "game/panes/map/UIMapSelect.h"
#include "support/GameDoubles.h"
#include "support/UiTestSupport.h"

namespace keld::testing {

class UIMapSelectFixture : public UiTest {
protected:
    static constexpr float kPaneWidth = 568.9f;
    static constexpr float kPaneHeight = 320.0f;
    static constexpr float kMapWidth = 768.0f;
    static constexpr float kMapHeight = 384.0f;

    void SetUp() override {
        UiTest::SetUp();
        addTexture("pvrc_realistic_map2.pvr", 512, 256);
        for (const char* frame : {"map_keep", "ally_land", "enemy_land", "obelisk_icon"}) addTexture(frame, 24, 20);
        for (const char* frame : {"hero_glow1", "hero_glow2"}) addTexture(frame, 40, 40);
        addTexture("map_village", 16, 12);
        addTexture("map_enemy_tower", 10, 20);
        addTexture("map_enemy_flag", 8, 12);
        addTexture("map_enemy_attack", 30, 6);
        addTexture("double_sided_underlay", 64, 16);
        addTexture("gradient_line_h", 4, 4);
        addTexture("gradient_line_v", 4, 4);
        for (int32_t id = MapLandData::kFirstLandId; id <= MapLandData::kLastLandId; ++id) {
            lands.push_back(std::make_unique<MapLandData>(id));
            state.registry[id] = lands.back().get();
        }
        profile = new Profile;
        profile->bindTutorialFlags(100);
        Profile::setSingleton(profile);
    }
    void TearDown() override {
        destroyPane();
        UIMapSelect::removeRefreshHook();
        // The singleton's release deletes it.
        Profile::setSingleton(nullptr);
        state.registry.clear();
        UiTest::TearDown();
    }

    MapLandData& land(int32_t id) { return *lands[size_t(id - MapLandData::kFirstLandId)]; }

    // A pane on the layer, built by its first resize as the map window does.
    UIMapSelect* openPane(float w = kPaneWidth, float h = kPaneHeight) {
        pane = new UIMapSelect(w, h);
        layer->addChild(pane);
        pane->resize(w, h);
        return pane;
    }
    void destroyPane() {
        if (!pane) return;
        layer->destroyChild(pane);
        deleteDeferredObjects();
        pane = nullptr;
    }
    std::vector<int32_t> markerIds() const {
        std::vector<int32_t> ids;
        for (const auto& [id, marker] : pane->markers) ids.push_back(id);
        return ids;
    }
    // The map scrolled to the marker at once, then a press and release on
    // the marker's centre.
    void tapMarker(int32_t id) {
        ToggleButton* marker = pane->markerOf(id);
        ASSERT_NE(marker, nullptr);
        pane->mapScrollPane->scrollTo(0, marker->x - pane->width * 0.5f,
                                      pane->mapHeight() - marker->y - pane->height * 0.5f, 0.0f, 0.0f);
        const Vector3 at = marker->localToGlobal(nullptr, true, marker->width * 0.5f, marker->height * 0.5f, 0.0f);
        route(makePress(at.x, at.y));
        route(makeRelease(at.x, at.y));
    }

    test::TestGameState state;
    std::vector<std::unique_ptr<MapLandData>> lands;
    Profile* profile = nullptr;
    UIMapSelect* pane = nullptr;
};

}  // namespace keld::testing
