#pragma once
// The combatant that stands for a hero (the player's or the computer's) in a
// battle, in the castle hub and in the equipment's previews, class "Hero":
// the hero defaults, a race body with its head parts and two voice lists;
// no weapons of its own. What makes a particular hero (level, stats, skills,
// worn items) comes from its record through setUpFromData.
//
// Synchronised draws of onSpawn, in order: the ring point round the
// player's hero (modes 3 to 5, when there is one), then the spawn pause of an
// AI hero in a battle. Construction and the update draw none; voices,
// breathing, labels and glows are local.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "game/combat/SVModel.h"

namespace keld {

class HeroData;
class Model;
class WorldLabel;

class Hero : public SVModel {
public:
    static constexpr int32_t kHuman = 0;
    static constexpr int32_t kDwarf = 1;
    static constexpr int32_t kElf = 2;
    static constexpr int32_t kSkeleton = 100;
    static constexpr int32_t kGoblin = 101;
    static constexpr int32_t kMummy = 102;
    // Team-count ids of heroes: this + the record's place in the hero list.
    static constexpr int32_t kTeamCountBase = 200000;
    // The longest peer name a player label shows, in characters.
    static constexpr size_t kLabelNameCharacters = 32;

    // Any id besides the six races gives the defaults only: no body, no
    // parts, no voices. A preview hero takes no unit number and joins no
    // battle collection (see Game3DModel).
    explicit Hero(int32_t raceType, bool preview = false);
    ~Hero() override;

    // --- Fields, in order ---------------------------------------------------
    // Placed and driven by the battle itself; cleared by makePlayerHero.
    uint8_t aiHero = 1;
    // Seconds dead while the battle runs.
    float deadTime = 0.0f;
    // How long a knocked-back hero that dies of it takes to fall.
    float knockbackDeathDelay = 3.0f;
    // The elf's hair and ears, hidden by a helmet when dressed.
    TypedReference<Model> hairPart;
    TypedReference<Model> earsPart;
    // Set where spawning counts the hero on its team; only such a count is
    // given back (at death or destruction), once.
    uint8_t teamCounted = 0;
    uint8_t teamCountReleased = 0;
    // A wall hero's section (weak) and its height above the section's base.
    TypedReference<Game3DModel> wallPost;
    float wallHeightOffset = 0.0f;
    // Another player's name over its hero in an online match; the HUD owns it.
    TypedReference<WorldLabel> playerLabel;

    // --- Overrides ---------------------------------------------------------
    void update() override;
    void die() override;
    void onSpawn() override;
    // The record linked, its id, experience and learned skills taken over.
    void setUpFromData(SVData* record) override;

    // --- Own operations, in slot order -----------------------------------------
    // Outside a battle: sheathed when it can be, in the hand when not;
    // instant on the first frame.
    virtual void syncWeaponSheath();
    // The player's hero: never counted on its team, no paths of its own.
    virtual void makePlayerHero();
    virtual void resetExperience();

    // The team-count id: kTeamCountBase + the record's place in the hero
    // list; -1 without a record or one outside the list.
    int32_t teamCountId() const;
    HeroData* heroRecord() const;

    // A peer's name as a label shows it: at most kLabelNameCharacters
    // characters, cut at a character boundary (the label shows it as plain
    // text, so markup in it stays literal).
    static std::string labelName(const std::string& name);

    // The race's voice lists (empty for an id outside the six).
    static const std::vector<std::string>& attackVoicesOf(int32_t race);
    static const std::vector<std::string>& heavyAttackVoicesOf(int32_t race);

private:
    void buildRace();
    void placeAIHero();
    bool takeWallPost();
    void appear();
    void changeTeamCount(int32_t step);
    void updatePlayerLabel();
    void updateBreathing();
    void glowStaff(const char* slot);
};

// What the equipment's dress model and a window's viewer show: a bare hero
// of the race built as a preview.
Hero* createPreviewHero(int32_t race);

}  // namespace keld
