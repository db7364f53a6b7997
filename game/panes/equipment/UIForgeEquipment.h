#pragma once
// The Blacksmith's pane: the hero equipment pane with three modes chosen by
// tabs. Craft makes a new random item for crystals, forge joins the stats of
// one item to the looks of another (the looks piece becomes the result and
// the stats piece is destroyed), sell turns items into crystals, one by one
// or every unworn item of a kind and rarity at once.
//
// The forge window opens it with setMode(0); nothing here runs in a network
// battle, so every draw it makes is on the local stream.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "game/panes/equipment/UIEquipHero.h"

namespace keld {

class DisplayObject;
class LabelButton;
class LabelToggle;
class Sprite;
class SVButton;
class TextField;
class ToggleManager;

class UIForgeEquipment : public UIEquipHero {
public:
    static constexpr int32_t kCraft = 0, kForge = 1, kSell = 2;
    static constexpr int32_t kNoSlot = -1, kStatsSlot = 0, kVisualSlot = 1;
    static constexpr int32_t kListColumns = 6;
    static constexpr float kListShift = 20.0f;
    static constexpr int32_t kSellTutorialStep = 86;
    static constexpr int32_t kRandomTutorialStep = 87;
    static constexpr int32_t kCraftTutorialCue = 15;
    static constexpr int32_t kChoiceTutorialCue = 87;
    static constexpr int32_t kMainPadButton = 3;
    static constexpr int32_t kStatsPadButton = 4;
    static constexpr float kFlashSeconds = 0.5f;

    UIForgeEquipment(float paneWidth, float paneHeight);
    ~UIForgeEquipment() override;

    // --- Overrides of the equipment pane, in slot order ------------------------------
    void clearItems() override;
    void refresh() override;
    void updatePreview() override;
    void onCategoryChanged(Event* event) override;
    void onSlotToggleChanged(Event* event) override;
    void onListSelection(Event* event) override;
    void onItemHeld(Event* event) override;
    void craftItem(Event* event) override;
    void onEquipButton(Event* event) override;
    void equipSelected() override;

    // --- New virtual operations, in slot order ----------------------------------------
    virtual void setMode(int32_t newMode);
    virtual void onModeToggleChanged(Event* event);
    virtual void forgePieces(Event* event);
    virtual void onPieceSlot(Event* event);
    virtual void cycleCraftChoice(Event* event);
    virtual void updateCraftChoice();
    virtual void offerSellAll(Event* event);
    virtual void sellAll(Event* event);

    // --- Reading ------------------------------------------------------------------------
    ToggleManager* modeGroup() const { return modeGroup_; }
    SVButton* mainButton() const { return main_; }
    LabelButton* statsButton() const { return statsButton_; }
    LabelButton* visualButton() const { return visualButton_; }
    LabelButton* randomButton() const { return randomButton_; }
    TextField* craftDescription() const { return craftDescription_; }
    TextField* craftHeader() const { return craftHeader_; }
    DisplayObject* forgePanel() const { return forgePanel_; }
    DisplayObject* craftPanel() const { return craftPanel_; }
    // The crystals the main button shows; -1 when it shows no price.
    int32_t mainPrice() const { return mainPrice_; }

    // The sell-all offer's message and its total for a reference item; an
    // empty message when nothing matches.
    struct SellAllOffer {
        std::string message;
        std::string kindWords;
        int32_t total = 0;
        int32_t count = 0;
    };
    SellAllOffer sellAllOfferFor(const Equipment& reference) const;

    // The weapon family after `choice` on the random button (-1 random).
    static int32_t nextCraftChoice(int32_t choice);

    // --- State ------------------------------------------------------------------------------
    int32_t mode = kCraft;
    int32_t fillingSlot = kNoSlot;
    TypedReference<Equipment> statsPiece;
    TypedReference<Equipment> visualPiece;
    TypedReference<Equipment> sellAllTemplate;
    bool justActed = false;
    bool skipFocusRebuild = false;
    int32_t lastFocusMode = -1;
    int32_t lastFocusSlot = -1;

private:
    void buildForgeChildren();
    void refreshForgePanel();
    void refreshSellMode();
    void rebuildFocus();
    void layoutForge();
    void setCategoryInput(bool on);
    void showPieceIcon(LabelButton* button, const Equipment* piece);
    void showMainPrice(int32_t crystals);
    void onChooseConfirmed();
    void onSellConfirmed();
    void onForgeConfirmed();
    void onSellAllConfirmed();
    void selectAtPosition(int32_t position);
    bool matchesSellAll(const Equipment& item, const Equipment& reference) const;
    int32_t firstSelectedPosition() const;
    SVModel* forgeHero() const;

    ToggleManager* modeGroup_ = nullptr;
    Layout* modeTabs_ = nullptr;
    std::vector<LabelToggle*> modeToggles_;
    DisplayObject* forgePanel_ = nullptr;
    DisplayObject* craftPanel_ = nullptr;
    Sprite* craftBackdrop_ = nullptr;
    Sprite* craftBackground_ = nullptr;
    TextField* craftHeader_ = nullptr;
    Sprite* bigIcon_ = nullptr;
    SVButton* main_ = nullptr;
    TextField* craftDescription_ = nullptr;
    LabelButton* statsButton_ = nullptr;
    LabelButton* visualButton_ = nullptr;
    LabelButton* randomButton_ = nullptr;
    int32_t mainPrice_ = -1;
    int32_t lastChosenSlot_ = kNoSlot;
    bool refreshingAgain_ = false;
};

}  // namespace keld
