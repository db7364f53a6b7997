#pragma once
// One inventory item (right hand, left hand, armour or rune) and, as a
// default-made object with look data only, one model piece of an item. Only
// a few values are saved; `generate` rebuilds the rest from the item's seed
// on the local stream, so a copy is an item made from another's saved text.
//
// Sources: Equipment.cpp (fields, saving, weight tables, forged stats, stat
// text, sell value), EquipmentGenerate.cpp (the generator's frame, runes,
// perks, names), EquipmentRightHand.cpp (weapons), EquipmentShield.cpp
// (shields), EquipmentModel.cpp (the item's 3D part).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Reference.h"
#include "framework/equipment/Equippable.h"
#include "game/services/IWeaponItem.h"

namespace keld {

class DisplayObject;
class Equipment;
class GameCurrencyAmount;
class IPerk;
class Object;
class SVWeapon;

// The content version new items and their perks are made for; generate and
// applyForgedStats hold an item's own version while they build its perks.
extern int32_t currentEquipmentVersion;

// Seconds since the epoch; the generator adds them to the local stream's
// seed after an item. Null restores the wall clock.
using EquipmentClock = int64_t (*)();
void setEquipmentClock(EquipmentClock clock);

// Called on a right-hand item between the weapon step and the bonus step,
// so the item tools can show (and tests adjust) the family's weapons.
using WeaponBranchHook = void (*)(Equipment& item, void* context);

class Equipment : public Equippable<EventDispatcher>, public IWeaponItem {
public:
    static constexpr int32_t kRightHand = 0;
    static constexpr int32_t kLeftHand = 1;
    static constexpr int32_t kArmour = 2;
    static constexpr int32_t kRune = 3;

    Equipment();
    // Reads the saved text (missing keys keep their defaults), then
    // generates with the level and location read.
    explicit Equipment(std::string_view savedData);
    ~Equipment() override;

    // --- Own fields, in declaration order --------------------------------------
    std::map<float, float> weightedValues;
    std::map<std::string, float> weightedNames;
    int32_t level = 1;
    int32_t generatedLevel = -1;
    int32_t randSeed = -1;
    int32_t baseType = -1;
    int32_t equipmentType = -1;
    int32_t version = 1;
    int32_t evil = 0;
    int32_t equippedOnUnitId = -1;
    int32_t starterEquipmentForRace = -1;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float offsetZ = 0.0f;
    uint8_t mirrored = 0;
    uint8_t twoHanded = 0;
    uint8_t leftHanded = 0;
    uint8_t hidesQuiver = 0;
    uint8_t usesArrows = 0;
    uint8_t imbuedCape = 0;
    uint8_t natureSpirit = 0;
    uint8_t hasHorns = 0;
    uint8_t runeAnvil = 0;
    uint8_t usesLeftHand = 0;
    uint8_t hidesHair = 0;
    uint8_t hidesEars = 0;
    uint8_t rangedStance = 0;
    int32_t raceType = -1;
    // The weapon family generate built (IWeaponItem answers it); -1 none.
    int32_t family = -1;
    std::string iconName;
    std::string baseName;
    std::string forgedStatsData;
    // Owned.
    std::vector<IPerk*> perks;
    std::map<std::string, float> statBonuses;
    std::map<std::string, float> statMultipliers;
    // Owned, in creation order.
    std::vector<Equipment*> pieces;
    TypedReference<SVWeapon> weapon;
    TypedReference<SVWeapon> heavyWeapon;
    // Set by the saved-text constructor when the text held no seed and one
    // was drawn: the loader saves the item at once, or it would come back
    // different on every load.
    bool seedDrawnOnLoad = false;
    // The chance of the quality texture at the item's level, set by generate
    // for its branches.
    float qualityFactor = 0.0f;
    // Local draws the last generate made for this item (forged data aside).
    int32_t generationDraws = 0;
    // Null: none. Not saved or copied.
    WeaponBranchHook weaponBranchHook = nullptr;
    void* weaponBranchContext = nullptr;

    // --- Operations, in slot order ---------------------------------------------
    virtual void clearPieces();
    // Level and location (-1 draws one) of the item; see EquipmentGenerate.cpp.
    virtual void generate(int32_t itemLevel, int32_t location);
    // Takes over the names, stat level, weapons, tables and perks of the item
    // in forgedStatsData, then refreshes; a text that is not an item of a
    // location 0..3 forges nothing.
    virtual void applyForgedStats();
    // The equip stats (on the wearer too) and the stat text.
    virtual void refreshStats();
    virtual void clearNameWeights();
    virtual void addNameWeight(const std::string& key, float weight);
    virtual std::string pickName();
    virtual void clearValueWeights();
    virtual void addValueWeight(float value, float weight);
    virtual float pickValue();
    virtual int32_t getEffectiveLevel() const;
    // 0xRRGGBB from the palette of that number.
    virtual int32_t randomTint(int32_t palette);
    // The item's 3D part for the wearer (a combatant model), or standalone /
    // a preview hero without one; null for runes and unset locations.
    virtual DisplayObject* createModel(Object* wearer);
    // A new amount owned by the caller.
    virtual GameCurrencyAmount* getSellValue() const;

    // IWeaponItem
    int32_t weaponFamily() const override { return family; }
    bool isTwoHanded() const override { return twoHanded != 0; }

    // A default-made piece with look data, appended to `pieces`.
    Equipment* addPiece(const std::string& modelFile, const std::string& bone);

private:
    struct NoGenerate {};
    Equipment(std::string_view savedData, NoGenerate);
    void constructFields();
    void destroyWeaponsAndPerks();
    void rollPerks();
    void rollName();
    // The location branches; runes are built in place.
    void buildRightHand();
    void buildLeftHand();
    void buildArmour();
    void buildRune();
    // The race of a shield or armour set without one: from the synchronised
    // stream for a new item; for an item being loaded, from a generator of
    // its own seed, so a load never moves the lockstep stream and every load
    // of the item finds the same race.
    int32_t drawRace() const;

    // Set while the saved-text constructor generates the item.
    bool loading_ = false;
};

// The quality factor of a level: the chance of the quality texture.
float equipmentQualityFactor(int32_t level);

// The weapon family of a right-hand item without a type, by the table's
// weights for the item's level and version: one local draw.
int32_t drawRightHandFamily(const Equipment& item);

}  // namespace keld
