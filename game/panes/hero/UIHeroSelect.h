#pragma once
// The hero selection window's pane: the heroes as a strip of cards, one on
// screen at a time, each a 3D preview; under it the name, level and class,
// the experience bar with the page dots, the stats, and a band with the big
// Select button. Between battles three recruit cards (one per race of the
// player's side) close the strip; in a battle the button picks the hero who
// carries on; with a recruit waiting and the roster full it deletes the
// chosen hero for the recruit. Game thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/ui/button/ToggleManager.h"

namespace keld {

class Button;
class Event;
class Game3DModel;
class HeroData;
class Layout;
class List;
class SVButton;
class SVSquareButton;
class SVXpBar;
class Sprite;
class TextField;
class UIHeroStatsPane;
class UIHeroViewer;
class UIScrollButtons;

class UIHeroSelect : public DisplayObject {
public:
    static constexpr int32_t kCardHeight = 260;
    static constexpr int32_t kRecruitCards = 3;
    static constexpr int32_t kFullRoster = 10;
    static constexpr int32_t kNameLength = 12;
    static constexpr int32_t kEvilRaceBase = 100;
    // The tint of the window behind a hero who cannot be chosen, and its usual one.
    static constexpr int32_t kRefusedTint = 0x492626;
    static constexpr int32_t kWindowTint = 0x303034;
    static constexpr int32_t kRecoveryStep = 56;
    static constexpr int32_t kSelectHintStep = 52;
    static constexpr int32_t kRacesCue = 53;
    static constexpr int32_t kSkillsCue = 13;
    static constexpr int32_t kEquipmentCue = 32;
    static constexpr const char* kRecruitSound = "cinematic-impact2.wav";
    static constexpr const char* kFullRosterText = "To recruit a new hero, you'll have to get rid of one first!";

    UIHeroSelect(float paneWidth, float paneHeight);
    ~UIHeroSelect() override;
    UIHeroSelect(const UIHeroSelect&) = delete;
    UIHeroSelect& operator=(const UIHeroSelect&) = delete;

    // --- New virtual operations, in slot order --------------------------------------
    virtual void clearCards();
    virtual void refresh();
    virtual void showTutorialPointer();
    virtual HeroData* getCurrentHeroData();
    virtual void onListSnapped(Event* event);
    virtual void onSelectClicked(Event* event);
    virtual void onSkillsClicked(Event* event);
    virtual void onEquipmentClicked(Event* event);
    virtual void equipRequiredHero();
    virtual void onHeroEditWindowClosed(Event* event);
    virtual void chooseCurrentHero();
    virtual void selectCurrentHero();
    virtual void confirmRecruit();
    virtual void recruitCurrentHero(Event* event);
    virtual void promptRename(Event* event);
    virtual void onRenameEntered(Event* event);
    virtual void confirmReplace();
    virtual void replaceWithRecruit(Event* event);

    // The cards the strip should hold now.
    int32_t expectedCardCount() const;
    // 100 on the evil side, else 0: the first recruit card's hero type.
    int32_t recruitBase() const;
    int32_t heroCount() const;
    // What the player typed, made safe to show as a label and cut to
    // kNameLength whole characters.
    static std::string cleanHeroName(const std::string& typed);

    // --- Fields ---------------------------------------------------------------------
    int32_t currentIndex = 0;
    // Owned until recruited; kept across rebuilds.
    std::map<int32_t, HeroData*> recruitTemplates;
    std::map<int32_t, HeroData*> cardRazure;
    std::map<int32_t, Game3DModel*> cardModels;
    std::vector<UIHeroViewer*> cardViewers;
    bool builtOutsideBattle = false;
    bool recruitCardsShown = false;
    bool listeningForEditWindow = false;
    ToggleManager dotGroup{1, true};

    // Children, bottom to top.
    UIHeroViewer* emptyViewer = nullptr;
    List* cardList = nullptr;
    Sprite* nameUnderlay = nullptr;
    Sprite* subUnderlay = nullptr;
    TextField* nameHeader = nullptr;
    Button* renameButton = nullptr;
    TextField* subHeader = nullptr;
    Layout* dotRow = nullptr;
    SVXpBar* xpBar = nullptr;
    UIScrollButtons* scrollButtons = nullptr;
    SVSquareButton* portraitButton = nullptr;
    Layout* recoveryRow = nullptr;
    TextField* recoveryText = nullptr;
    Sprite* selectBand = nullptr;
    SVButton* selectButton = nullptr;
    DisplayObject* selectAccents = nullptr;
    SVButton* skillsButton = nullptr;
    SVButton* equipmentButton = nullptr;
    UIHeroStatsPane* statsPane = nullptr;

private:
    void buildCard(HeroData* hero, bool recruit);
    void showHeroCard(HeroData* hero);
    void showRecruitCard(HeroData* recruit);
    void setSelectLabel(const char* text, const char* style);
    void tintWindow(int32_t rgb);
    void playVoiceLine(const HeroData* hero);
    void listenForEditWindow();
    void placeChildren();
};

}  // namespace keld
