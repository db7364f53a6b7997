#pragma once
// The pane in which the player dresses a hero between battles: the
// inventory items of one category (weapons, shields, armour, runes) in a
// grid of item buttons, the selected item's name, rarity and description,
// a preview of the hero trying the item on beside the hero's stats compared
// with that preview, and two action buttons that put the item in the main
// or the off hand, take it off, or say why it cannot be used.
//
// It works on the game's inventory and dresses the panes' hero (equipHero,
// else the player's hero in the world). Every equip or removal changes the
// items' wearers and the hero at once and fires EQUIPMENT_CHANGED once.
// Without a hero the list still shows the category; the preview and the
// stats stay empty, the action buttons hidden, and nothing can be equipped.
//
// UIEquipHero.cpp: construction, the list, the texts, the layout.
// UIEquipHeroEquip.cpp: equipping, removal, the preview, the handlers.
// UIEquipHeroCraft.cpp: crafting (its rules in Crafting.h).
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "engine/display/DisplayObject.h"
#include "engine/ui/focus/FocusManager.h"
#include "framework/currency/GameCurrencyAmount.h"

namespace keld {

class DynamicList;
class Equipment;
class Event;
class HeroData;
class LabelToggle;
class Layout;
class ScrollPane;
class Sprite;
class SVButton;
class SVModel;
class TextField;
class ToggleManager;
class UIHeroStatsPane;
class UIHeroViewer;

class UIEquipHero : public DisplayObject {
public:
    static constexpr int32_t kWeapons = 0, kShields = 1, kArmour = 2, kRunes = 3;
    static constexpr float kListWidth = 245.0f, kListHeight = 120.0f;
    static constexpr int32_t kListColumns = 7;
    static constexpr float kScrollSeconds = 0.75f;
    static constexpr int32_t kSilhouetteColor = 0x111111;
    static constexpr int32_t kSeparatorColor = 0xA8B2C4;
    static constexpr int32_t kShieldTutorialStep = 63;
    static constexpr int32_t kOffHandTutorialStep = 70;
    static constexpr int32_t kEquipTutorialCue = 16;
    static constexpr int32_t kCategoryTutorialCue = 60;

    UIEquipHero(float paneWidth, float paneHeight);
    ~UIEquipHero() override;

    // --- Virtual operations, in slot order ---------------------------------------
    virtual void setPaneSize(float paneWidth, float paneHeight);
    // No selection, nothing recorded as worn, an empty list (the next
    // refresh sorts the inventory again).
    virtual void clearItems();
    virtual void refresh();
    // Rebuilds what the hero wears by location and dresses the preview.
    virtual void updatePreview();
    // On: colour 0x111111 without lighting; off: white with lighting; on the
    // object and its direct children.
    virtual void setSilhouette(DisplayObject* object, bool on);
    virtual void layoutPreview();
    virtual void selectCategory(int32_t index);
    virtual void onCategoryChanged(Event* event);
    virtual void onSlotToggleChanged(Event* event);
    virtual void onListSelection(Event* event);
    virtual void onItemHeld(Event* event);
    // A new random item of the category for crystals, into the inventory,
    // listed and selected (UIEquipHeroCraft.cpp). The event's target is the
    // pressed button, where the glow bursts.
    virtual void craftItem(Event* event);
    virtual void onEquipButton(Event* event);
    virtual void equipSelected();
    virtual Equipment* getEquippedAt(const std::string& location) const;

    // --- Reading --------------------------------------------------------------------
    // The hero the pane dresses (refresh fills it), or null.
    SVModel* currentHero() const { return hero_.get(); }
    Equipment* selection() const { return selectedItem.get(); }
    // The items listed, in list order.
    std::vector<Equipment*> listedItems() const;
    DynamicList* itemList() const { return list_; }
    UIHeroViewer* heroPreview() const { return preview_; }
    UIHeroStatsPane* statsPane() const { return stats_; }
    SVButton* primaryButton() const { return primary_; }
    SVButton* offHandButton() const { return offHand_; }
    TextField* equipCaption() const { return caption_; }
    Sprite* equipPlate() const { return plate_; }
    TextField* headerText() const { return header_; }
    TextField* heroNameText() const { return heroName_; }
    TextField* heroLevelText() const { return heroLevel_; }
    TextField* itemNameText() const { return itemName_; }
    TextField* rarityText() const { return rarity_; }
    TextField* descriptionText() const { return description_; }
    ToggleManager* categoryTabs() const { return tabs_; }
    ToggleManager* slotToggles() const { return slots_; }
    FocusManager& focus() { return focus_; }

    // --- State ------------------------------------------------------------------------
    int32_t category = kWeapons;
    int32_t weaponTypePreference = -1;
    int32_t craftChoice = -1;
    std::string pendingSlot;
    TypedReference<Equipment> selectedItem;
    std::map<std::string, TypedReference<Equipment>> equippedByLocation;
    std::set<const Equipment*> excludedItems;
    bool equipToOffHand = false;
    TypedReference<SVModel> previewHero;
    // The last craft's price, what "Can't afford that!" is shown for.
    GameCurrencyAmount craftPrice;

private:
    void buildChildren();
    void fillList(const std::vector<Equipment*>& shown);
    void refreshActionButtons();
    void refreshTexts();
    void layoutChildren();
    void sortInventory();
    std::vector<Equipment*> collectShown() const;
    void recordWornItems();
    void detach(Equipment* item);
    void finishEquip();
    void onEquipConfirmed();
    void setCaption(SVButton* button, const char* text, bool dim);
    void descriptionToTop();

    float paneWidth_ = 0.0f, paneHeight_ = 0.0f;
    TypedReference<SVModel> hero_;
    DisplayObject* scaleBox_ = nullptr;
    Sprite* darkStrip_ = nullptr;
    Sprite* nameBar_ = nullptr;
    Sprite* nameUnderline_ = nullptr;
    TextField* heroName_ = nullptr;
    TextField* heroLevel_ = nullptr;
    Layout* slotLayout_ = nullptr;
    Sprite* divider_ = nullptr;
    Layout* tabLayout_ = nullptr;
    TextField* header_ = nullptr;
    DynamicList* list_ = nullptr;
    Sprite* listBack_ = nullptr;
    UIHeroViewer* preview_ = nullptr;
    UIHeroStatsPane* stats_ = nullptr;
    Sprite* detailBack_ = nullptr;
    DisplayObject* detail_ = nullptr;
    Sprite* itemNameBar_ = nullptr;
    TextField* itemName_ = nullptr;
    TextField* rarity_ = nullptr;
    ScrollPane* descriptionPane_ = nullptr;
    Layout* descriptionLayout_ = nullptr;
    TextField* description_ = nullptr;
    Sprite* plate_ = nullptr;
    TextField* caption_ = nullptr;
    SVButton* primary_ = nullptr;
    SVButton* offHand_ = nullptr;
    Sprite* primaryAccent_ = nullptr;
    Sprite* offHandAccent_ = nullptr;
    ToggleManager* tabs_ = nullptr;
    ToggleManager* slots_ = nullptr;
    std::vector<LabelToggle*> tabToggles_;
    std::vector<LabelToggle*> slotToggleButtons_;
    FocusManager focus_;
    bool listening_ = false;
};

}  // namespace keld
