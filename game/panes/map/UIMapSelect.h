#pragma once
// The campaign's world map: a scrolling painted map with one marker for each
// land the player can see (castle, enemy keep, outposts held or not, lands
// under attack, treasure), a tap to select a land and a panel to travel
// there, the notices of the top-left column, the conquest text at the top
// right, and drifting clouds and birds over it all. The map window holds it
// and calls resize from its frame layout; that first resize builds the
// markers.
//
// The sources: UIMapSelect.cpp (construction, resize, the markers and the
// selection), UIMapSelectInfo.cpp (the information panel and travel),
// UIMapSelectNotices.cpp (the notice column's banners).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "engine/display/DisplayObject.h"
#include "engine/ui/button/ToggleManager.h"

namespace keld {

class Button;
class Event;
class FocusManager;
class Layout;
class MapAmbience;
class MapLandData;
class Model;
class SVButton;
class ScrollPane;
class Sprite;
class TextField;
class ToggleButton;

class UIMapSelect;

// The game's one shown map pane: set by the constructor, cleared by the
// destructor of the pane it points at.
UIMapSelect* currentMapPane();

class UIMapSelect : public DisplayObject {
public:
    // The map image is drawn at this many times its natural size.
    static constexpr float kMapScale = 1.5f;
    // Kind codes a notice banner carries in its actionId.
    static constexpr int32_t kNoticeSelects = 1;
    static constexpr int32_t kNoticeShowsOnly = 2;
    // The marker's focus-gained event.
    static constexpr int32_t kFocusGained = 3020;
    static constexpr int32_t kAttackTutorialStep = 33;
    static constexpr int32_t kNoticeTutorialCue = 48;

    UIMapSelect(float width, float height);
    ~UIMapSelect() override;
    UIMapSelect(const UIMapSelect&) = delete;
    UIMapSelect& operator=(const UIMapSelect&) = delete;

    // --- Virtual operations, in slot order --------------------------------------------
    // A new size rebuilds the ambience and the markers; the same size only
    // refreshes them.
    virtual void resize(float newWidth, float newHeight);
    // The ambience (MapAmbience) does the work of these four.
    virtual void addClouds(bool initial);
    virtual void addBirdFlock();
    virtual void removeBirds();
    virtual void updateAmbience();
    virtual void clearLands();
    // Builds the markers while there are none, then updates the selection
    // look, the conquest text and the panel.
    virtual void refreshLands();
    // The information panel (UIMapSelectInfo.cpp).
    virtual void refreshLandInfo();
    virtual void hideLandInfo(bool thenShow);
    virtual void showLandInfo();
    virtual void layoutLandInfo();
    virtual void clearSelection(Event* event);
    virtual void onSelectionChanged(Event* event);
    virtual void onTravel(Event* event);
    // Centres the map on a marker's or notice's land; a clicked notice of
    // kind 1 selects it too.
    virtual void onLandFocused(Event* event);
    // The notice column (UIMapSelectNotices.cpp).
    virtual void toggleAttackList(Event* event);
    virtual void onNoticeDismissed(Event* event);
    // The event's type is the land id.
    virtual void collectPendingCrystals(Event* event);
    virtual Button* createAttackSummaryButton();
    virtual Button* createAttackNotice(MapLandData& land);
    virtual Button* createRewardNotice(MapLandData& land);
    virtual Button* createTreasureNotice(MapLandData& land);

    // --- Hooks ---------------------------------------------------------------------------
    // What Travel on the castle does in test mode: opens the level list of
    // the land (the map window gives it). Without one it does nothing.
    using LevelSelectHook = std::function<void(MapLandData&)>;
    void setLevelSelectHook(LevelSelectHook hook) { levelSelectHook = std::move(hook); }
    // Points the game windows' refreshMapPane at the current pane's
    // refreshLands (nothing while there is none). Idempotent.
    static void installRefreshHook();
    // The previous game windows back; for tests and shut-down.
    static void removeRefreshHook();

    // --- Reading ---------------------------------------------------------------------------
    float mapWidth() const { return mapWidth_; }
    float mapHeight() const { return mapHeight_; }
    MapAmbience& ambience() const { return *ambience_; }
    ToggleButton* markerOf(int32_t landId) const;

    // --- Fields ------------------------------------------------------------------------
    float extraHeight = 0.0f;
    int32_t selectedLandId = -1;
    // Added to the conquest block's height; the map window sets -35.
    float statusOffsetY = 0.0f;
    Layout* noticeColumn = nullptr;
    Layout* conquestBlock = nullptr;
    TextField* conquestText = nullptr;
    Sprite* mapImage = nullptr;
    Sprite* markerLayer = nullptr;
    Sprite* mapContent = nullptr;
    Sprite* conquestUnderlay = nullptr;
    ScrollPane* mapScrollPane = nullptr;
    Button* touchCatcher = nullptr;
    // The second map copy and the black edge lines, when the screen reaches
    // past the safe area (null otherwise).
    Sprite* extensionImage = nullptr;
    Sprite* edgeLines[4] = {};
    LevelSelectHook levelSelectHook;
    // Land id to its marker; held by the marker layer.
    std::map<int32_t, ToggleButton*> markers;
    ToggleManager landGroup{1, true};
    FocusManager* markerFocus = nullptr;
    FocusManager* noticeFocus = nullptr;

    // The information panel's parts (built by buildLandInfo).
    DisplayObject* infoPanel = nullptr;
    DisplayObject* accentHolder = nullptr;
    Layout* panelColumn = nullptr;
    Sprite* panelBand = nullptr;
    Sprite* panelUnderlay = nullptr;
    Layout* textColumn = nullptr;
    Layout* buttonRow = nullptr;
    TextField* titleText = nullptr;
    TextField* descriptionText = nullptr;
    ScrollPane* textPane = nullptr;
    SVButton* travelButton = nullptr;
    SVButton* backButton = nullptr;

protected:
    // The last construction step: the panel and its buttons, added to the
    // pane (UIMapSelectInfo.cpp).
    void buildLandInfo();
    // What the destructor undoes of the panel (UIMapSelectInfo.cpp).
    void releaseLandInfo();

private:
    void buildSafeAreaExtension();
    void buildMarker(MapLandData& land);
    void decorateEnemyLand(MapLandData& land, ToggleButton& marker, Sprite*& village);
    void decorateAttack(MapLandData& land, ToggleButton& marker, Sprite* village);
    Sprite* addSiegeTower(ToggleButton& marker, Sprite* village);
    void showSelectionLook(bool animate);
    void placeStatus();
    void scrollToOpen();
    void onPostUpdate(Event* event);

    // The look document's values, read once per pane.
    struct Look;
    std::unique_ptr<const Look> look_;
    float mapWidth_ = 0.0f;
    float mapHeight_ = 0.0f;
    std::unique_ptr<MapAmbience> ambience_;
    bool listening_ = false;
};

}  // namespace keld
