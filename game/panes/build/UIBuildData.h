#pragma once
// The build card: the pane in the middle of the unit-building, research and
// bestiary windows. A scrolling list of one category's records as cards,
// grouped under headers, on the left; the selected record's details (name,
// level marks, description, one action button) on the right; in the
// bestiary the selected unit turning in a 3D preview. The list is built
// from the pane's team when the team is set and rebuilt only when it must
// be; the pane reads the simulation's records and never writes them (its
// changes go through lockstep actions). Every live pane is on livePanes so
// an executed action can refresh the panes of its category. Game thread only.
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/ui/button/ToggleManager.h"
#include "engine/ui/focus/FocusManager.h"

namespace keld {

class Event;
class Fill;
class GameTeam;
class Layout;
class List;
class SVButton;
class SVData;
class SVSquareButton;
class ScrollPane;
class Sprite;
class TextField;
class ToggleButton;
class UIHeroViewer;
class UITechQueue;

class UIBuildData : public DisplayObject {
public:
    // Categories.
    static constexpr int32_t kUnits = 1;
    static constexpr int32_t kBuildings = 2;
    static constexpr int32_t kTechs = 5;
    // Ids from here on stand for entries of the player's hero list.
    static constexpr int32_t kHeroIdBase = 200000;
    // The unit category value of a hero record.
    static constexpr int32_t kHeroCategory = 4;
    // Units that sort first in their group; the second is listed only in a
    // versus battle.
    static constexpr int32_t kBannermanId = 1054;
    static constexpr int32_t kVersusOnlyUnitId = 1109;
    // The bestiary's group of races named "Other".
    static constexpr int32_t kOtherRaceGroup = 207;
    static constexpr int32_t kFirstBuildingId = 2000;
    static constexpr int32_t kLastBuildingId = 2005;
    // Added to the sort key of a locked record; the step that makes equal
    // keys unique.
    static constexpr float kLockedSortOffset = 10000.0f;
    static constexpr float kSortKeyStep = 0.05f;
    static constexpr float kCardSize = 40.0f;
    static constexpr float kHoldSeconds = 0.5f;
    // The name of every research queue card.
    static constexpr const char* kQueueCardName = "queue";
    // Card looks.
    static constexpr int32_t kAutoBuyOnColor = 0xA7C1A4;
    static constexpr int32_t kAutoBuyOffColor = 0x7FA67C;
    static constexpr int32_t kResearchedColor = 0xA3B5CE;
    static constexpr int32_t kResearchedIconTint = 0xC7D7E6;
    static constexpr int32_t kBestiaryOnColor = 0xA8B2C4;
    // The description's margin inside its scroller.
    static constexpr float kDescriptionMargin = 5.0f;

    // -1 takes the safe area's size.
    UIBuildData(float paneWidth = -1.0f, float paneHeight = -1.0f);
    ~UIBuildData() override;
    UIBuildData(const UIBuildData&) = delete;
    UIBuildData& operator=(const UIBuildData&) = delete;

    // --- New virtual operations, in slot order ------------------------------------
    // Research timers: the selected tech's caption, the researching cards and
    // the queue row.
    virtual void updateTimers();
    // Deletes the records the pane made itself; empties records and ownedIds.
    virtual void releaseOwnedRecords();
    virtual void setCategory(int32_t value);
    // Clears the items and builds the list for the team.
    virtual void setTeam(int32_t teamNumber, int32_t player);
    // The card's icon, label, colours, alpha and input from its record.
    virtual void updateItemCard(ToggleButton* card);
    // The details column's level marks of the record (UIBuildDataDetails.cpp).
    virtual void showLevelMarks(SVData* record);
    // The next level's values beside the description (UIBuildDataDetails.cpp).
    virtual void showNextLevelPreview(SVData* record);
    virtual void clearItems();
    // Rebuilds the list when it must, then the details column.
    virtual void refresh();
    virtual void onItemSelected(Event* event);
    // Does nothing yet: the actions come with their own lockstep rules.
    virtual void onActionButton(Event* event);

    // Runs refresh on every live pane of the category; for techs each such
    // pane is first marked justChanged.
    static void refreshAll(int32_t forCategory);

    // The action id of a record: 200000 + its index in the hero list for a
    // hero record that stands there, else its id.
    int32_t actionIdOf(const SVData* record) const;
    // The card listed for an id, or null.
    SVSquareButton* cardOf(int32_t id) const;
    // Whether the pane shows the record unlocked: a unit that needs a hero
    // race follows the player's hero's level, without its record changing.
    bool isShownUnlocked(const SVData* record) const;

    // --- Fields ---------------------------------------------------------------------
    int32_t category = kUnits;
    int32_t team = 0;
    int32_t playerNumber = 0;
    bool bestiaryMode = false;
    SVData* selectedRecord = nullptr;
    // Not owned unless their id is in ownedIds.
    std::map<int32_t, SVData*> records;
    std::set<int32_t> ownedIds;
    std::map<int32_t, SVSquareButton*> cardsById;
    // Stat keys shown in the description, in display order (the details).
    std::vector<std::string> statNames;
    int32_t researchTierCache = -1;
    int32_t tierCountCache = -1;
    // The next refresh animates the newest level mark.
    bool justChanged = false;
    bool resetDescriptionScroll = false;
    ToggleManager toggleGroup{1, true};
    FocusManager focusManager;
    UITechQueue* techQueue = nullptr;
    UIHeroViewer* preview = nullptr;

    // Children (each owned by its parent).
    DisplayObject* backgroundHolder = nullptr;
    Sprite* underlay = nullptr;
    Sprite* borderedUnderlay = nullptr;
    Sprite* separator = nullptr;
    Fill* tint = nullptr;
    List* itemList = nullptr;
    Layout* detailsColumn = nullptr;
    TextField* title = nullptr;
    Layout* levelMarks = nullptr;
    ScrollPane* descriptionScroller = nullptr;
    Sprite* descriptionContent = nullptr;
    DisplayObject* previewRows = nullptr;
    TextField* description = nullptr;
    SVButton* actionButton = nullptr;
    DisplayObject* accentHolder = nullptr;
    Sprite* leftAccent = nullptr;
    Sprite* rightAccent = nullptr;
    // The tint's width before the screen's right inset was added.
    float tintBaseWidth = 0.0f;
    // Unit id -> shown unlocked, for the units whose look follows the hero.
    std::map<int32_t, bool> heroUnlockView;

    // The unit record whose auto-buy setting an executed action switched;
    // its card is brought up to date by the next refresh, then -1.
    static inline int32_t autoBuyChangedUnitId = -1;
    // Every live pane, in construction order (constructor in, destructor out).
    static inline std::list<UIBuildData*> livePanes;

protected:
    // The second half of refresh: the details column and the layout
    // (UIBuildDataDetails.cpp).
    void refreshDetails();

private:
    // What a rebuild forced by a research keeps.
    struct Remembered {
        bool active = false;
        float scrollX = 0.0f;
        float scrollY = 0.0f;
        SVData* record = nullptr;
        int32_t slot = -1;
    };
    GameTeam* paneTeam() const;
    void rebuildList(GameTeam& side, const Remembered& kept);
    void collectRecords(GameTeam& side);
    bool passesFilter(int32_t id, SVData* record);
    float sortKeyOf(int32_t id, SVData* record) const;
    DisplayObject* makeGroupHeader(GameTeam& side, int32_t key);
};

}  // namespace keld
