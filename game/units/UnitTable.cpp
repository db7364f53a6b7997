#include "game/units/UnitTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "game/units/UnitData.h"

namespace keld {

const int32_t kUnitIdsWithoutEntry[16] = {1010, 1011, 1074, 1082, 1084, 1085, 1094, 1095,
                                          1097, 1102, 1121, 1122, 1123, 1124, 1125, 1126};

namespace {

using S = UnitStatFormula;

// Undead descriptions end in the player's units that beat them.
#define KELD_COUNTERS "\n\nBest Counters: "

// Rows name only what they set; the rest keeps the row's defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
std::vector<UnitEntry> buildUnitTable() {
    const std::vector<const char*> peon = {"peon1.wav", "peon2.wav", "peon3.wav", "peon4.wav", "peon5.wav"};
    const std::vector<const char*> bannerman = {"Human Elite - 03a.wav", "Human Elite - 03b.wav",
                                                "Human Elite - 03c.wav", "Human Elite - 04a.wav",
                                                "Human Elite - 04b.wav", "Human Elite - 04c.wav"};
    const std::vector<const char*> elite = {"elite1.wav", "elite2.wav", "elite3.wav", "elite4.wav"};
    const std::vector<const char*> redGuard = {"elite3.wav", "elite4.wav", "elite5.wav", "elite6.wav"};
    const std::vector<const char*> dwarf = {"dwarf1.wav", "dwarf2.wav", "dwarf3.wav", "dwarf4.wav"};
    const std::vector<const char*> giant = {"giant1.wav", "giant2.wav", "giant3.wav"};
    const std::vector<const char*> troll = {"troll1.wav", "troll2.wav", "troll3.wav"};

    std::vector<UnitEntry> t = {
        // --- Undead: skeletons -------------------------------------------------------
        {.type = 1000, .name = "Skeleton Warrior", .side = 3, .race = 100,
         .description = "The backbone of the undead army, Skeleton Warriors are weak, but numerous." KELD_COUNTERS
                        "Footmen, Archers",
         .price = {55}, .groundPopulation = 1,
         .stats = {{"hpStat", {60, 7}}, {"damageStat", {10, 2}}, {"speedStat", {1.5}}, {"rotationStat", {8}},
                   {"squadMembers", {3, 0.5}}, {"strengthValue", {1}}}},
        {.type = 1001, .name = "Skeleton Runner", .side = 3, .race = 100,
         .description = "Quick and reckless, Skeleton Runners rush past the line to reach archers and casters." KELD_COUNTERS
                        "Shield Knights, Pikemen",
         .price = {45}, .groundPopulation = 1,
         .stats = {{"hpStat", {45, 5}}, {"damageStat", {8, 2}}, {"speedStat", {3.5}}, {"rotationStat", {10}},
                   {"squadMembers", {3}}, {"strengthValue", {1}}}},
        {.type = 1002, .name = "Skeleton Shield Bearer", .side = 3, .race = 100,
         .description = "Skeleton Shield Bearers hold the front and turn arrows aside." KELD_COUNTERS
                        "Blunderbusses, Giants",
         .price = {60}, .groundPopulation = 1,
         .stats = {{"hpStat", {80, 10}}, {"damageStat", {8, 2}}, {"speedStat", {1.5}}, {"rotationStat", {8}},
                   {"squadMembers", {3}}, {"strengthValue", {2}}, {"armorStat", {30, 5}}, {"blockAngleStat", {180}}}},
        {.type = 1003, .name = "Hammer Knight", .side = 3, .race = 100,
         .description = "Heavy hammers let these knights crush armour and stone alike." KELD_COUNTERS
                        "Archers, Fire Mages",
         .price = {80}, .groundPopulation = 2,
         .stats = {{"hpStat", {180, 30}}, {"damageStat", {25, 5}}, {"speedStat", {1.5}}, {"rotationStat", {5}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}, {"armorStat", {20, 5}},
                   {"armorPiercingStat", {50}}, {"buildingArmorPiercingStat", {20, 5}}}},
        {.type = 1004, .name = "Skeleton Knight", .side = 3, .race = 100,
         .description = "Armoured in the plate they died in, Skeleton Knights are slow to fall." KELD_COUNTERS
                        "Riflemen, Red Guards",
         .price = {75}, .groundPopulation = 2,
         .stats = {{"hpStat", {150, 25}}, {"damageStat", {18, 4}}, {"speedStat", {1.5}}, {"rotationStat", {6}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}, {"armorStat", {40, 5}}, {"weaponSkill", {15, 3}}}},
        {.type = 1005, .name = "Executioner", .side = 3, .race = 100,
         .description = "The Executioner's great axe cuts down heroes and footmen with a single blow." KELD_COUNTERS
                        "Archers, Ice Mages",
         .price = {90}, .groundPopulation = 3,
         .stats = {{"hpStat", {220, 40}}, {"damageStat", {45, 10}}, {"speedStat", {1.5}}, {"rotationStat", {4}},
                   {"squadMembers", {1}}, {"strengthValue", {4}}, {"armorPiercingStat", {60}}, {"weightStat", {200}}}},
        {.type = 1006, .name = "Skeleton Captain", .side = 3, .race = 100,
         .description = "Skeleton Captains drive the dead forward and make them fight harder." KELD_COUNTERS
                        "Captains, Paladins",
         .price = {100}, .groundPopulation = 3,
         .stats = {{"hpStat", {250, 50}}, {"damageStat", {30, 8}}, {"speedStat", {2}}, {"rotationStat", {5}},
                   {"squadMembers", {1}}, {"strengthValue", {4}}, {"armorStat", {30, 5}}, {"weaponSkill", {25, 5}}}},
        {.type = 1007, .name = "Skeleton Archer", .side = 3, .race = 100, .category = 1,
         .description = "Skeleton Archers rain arrows on the walls from a safe distance." KELD_COUNTERS
                        "Archers, Shield Knights",
         .price = {45}, .groundPopulation = 1, .wallPopulation = 2,
         .stats = {{"hpStat", {40, 5}}, {"damageStat", {8, 2}}, {"speedStat", {1.5}}, {"rotationStat", {10}},
                   {"squadMembers", {1}}, {"strengthValue", {1}}, {"rangeStat", {700, 100}}}},
        {.type = 1008, .name = "Skeleton Longbow", .side = 3, .race = 100,
         .description = "With bows taller than themselves, Skeleton Longbows outrange most archers." KELD_COUNTERS
                        "Siege Archers, Elven Archers",
         .price = {60}, .groundPopulation = 2,
         .stats = {{"hpStat", {50, 5}}, {"damageStat", {14, 3}}, {"speedStat", {1.5}}, {"rotationStat", {10}},
                   {"squadMembers", {1}}, {"strengthValue", {2}}, {"rangeStat", {1000, 150}}}},
        {.type = 1009, .name = "Skeleton Sniper", .side = 3, .race = 100, .category = 1,
         .description = "Skeleton Snipers pick off heroes and officers from the back." KELD_COUNTERS
                        "Elven Snipers, Riflemen",
         .price = {80}, .groundPopulation = 2, .wallPopulation = 3,
         .stats = {{"hpStat", {50, 5}}, {"damageStat", {30, 6}}, {"speedStat", {1.5}}, {"rotationStat", {10}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}, {"rangeStat", {1500, 200}},
                   {"armorPiercingStat", {50}}}},
        {.type = 1012, .name = "Bone Giant", .side = 3, .race = 100,
         .description = "A towering heap of bones bound together, the Bone Giant smashes walls and squads." KELD_COUNTERS
                        "Giants, Dwarf Cannons",
         .price = {200}, .groundPopulation = 6,
         .stats = {{"hpStat", {1500, 300}}, {"damageStat", {60, 15}}, {"speedStat", {1.5}}, {"rotationStat", {3}},
                   {"squadMembers", {1}}, {"strengthValue", {5}}, {"weightStat", {100000}}, {"forceStat", {250}},
                   {"buildingArmorPiercingStat", {30, 10}}},
         .sounds = {"bonegiant1.wav", "bonegiant2.wav", "bonegiant3.wav"}},
        {.type = 1118, .name = "Skeleton Swordsman", .side = 3, .race = 100,
         .description = "Skeleton Swordsmen fence with a skill they kept beyond the grave." KELD_COUNTERS
                        "Pikemen, Knights",
         .price = {65}, .groundPopulation = 1,
         .stats = {{"hpStat", {90, 12}}, {"damageStat", {14, 3}}, {"speedStat", {2}}, {"rotationStat", {8}},
                   {"squadMembers", {2}}, {"strengthValue", {2}}, {"weaponSkill", {20, 5}}}},
        {.type = 1127, .name = "Skeleton Sieger", .side = 3, .race = 100,
         .description = "Skeleton Siegers carry rams and picks to break the gate." KELD_COUNTERS
                        "Archers, Fire Mages",
         .price = {70}, .groundPopulation = 2,
         .stats = {{"hpStat", {120, 20}}, {"damageStat", {10, 2}}, {"speedStat", {1.5}}, {"rotationStat", {6}},
                   {"squadMembers", {2}}, {"strengthValue", {2}}, {"buildingArmorPiercingStat", {40, 10}}}},

        // --- Undead: ghouls ----------------------------------------------------------
        {.type = 1013, .name = "Ghoul", .side = 3, .race = 201,
         .description = "Ghouls tear at walls and flesh with the same hunger." KELD_COUNTERS "Footmen, Priests",
         .price = {50}, .groundPopulation = 1,
         .stats = {{"hpStat", {125, 25}}, {"damageStat", {7, 1}}, {"speedStat", {3}}, {"defenseStat", {40}},
                   {"rotationStat", {8}}, {"squadMembers", {2}}, {"strengthValue", {2}},
                   {"buildingArmorPiercingStat", {5, 5}}}},
        {.type = 1014, .name = "Tomb Ghoul", .side = 3, .race = 201,
         .description = "Bloated with grave rot, Tomb Ghouls shrug off blows that would fell a man." KELD_COUNTERS
                        "Fire Mages, Priests",
         .price = {70}, .groundPopulation = 2,
         .stats = {{"hpStat", {200, 40}}, {"damageStat", {12, 2}}, {"speedStat", {2.5}}, {"rotationStat", {6}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}, {"defenseStat", {40}},
                   {"buildingArmorPiercingStat", {10, 5}}}},
        {.type = 1015, .name = "Ghoul Overseer", .side = 3, .race = 201,
         .description = "The Ghoul Overseer whips the pack into a frenzy." KELD_COUNTERS "Paladins, Knights",
         .price = {110}, .groundPopulation = 3,
         .stats = {{"hpStat", {300, 60}}, {"damageStat", {20, 5}}, {"speedStat", {2.5}}, {"rotationStat", {6}},
                   {"squadMembers", {1}}, {"strengthValue", {4}}, {"defenseStat", {40}}}},

        // --- Undead: goblins ---------------------------------------------------------
        {.type = 1016, .name = "Goblin Warrior", .side = 3, .race = 101,
         .description = "Though individually weak, Goblin Warriors are fast and usually appear in large numbers to "
                        "overwhelm their enemies." KELD_COUNTERS "Blunderbusses, Footmen, Archers",
         .price = {35}, .groundPopulation = 1,
         .stats = {{"hpStat", {40, 5}}, {"damageStat", {4, 1}}, {"speedStat", {2.5}}, {"rotationStat", {12}},
                   {"squadMembers", {5}}, {"strengthValue", {1}}}},
        {.type = 1017, .name = "Goblin Bomber", .side = 3, .race = 101,
         .description = "Goblin Bombers run at the wall with a lit keg and do not come back." KELD_COUNTERS
                        "Archers, Riflemen",
         .price = {40}, .groundPopulation = 1,
         .stats = {{"hpStat", {30, 5}}, {"damageStat", {60, 15}}, {"speedStat", {3}}, {"rotationStat", {12}},
                   {"squadMembers", {1}}, {"strengthValue", {2}}, {"buildingArmorPiercingStat", {50, 10}}}},
        {.type = 1018, .name = "Goblin Sapper", .side = 3, .race = 101,
         .description = "Goblin Sappers lob charges over the wall at its defenders." KELD_COUNTERS
                        "Footmen, Wood Elf Warriors",
         .price = {60}, .groundPopulation = 2,
         .stats = {{"hpStat", {50, 8}}, {"damageStat", {20, 5}}, {"speedStat", {2}}, {"rotationStat", {10}},
                   {"squadMembers", {1}}, {"strengthValue", {2}}, {"rangeStat", {900}}},
         .effectText = "[param1]% Chance to hit wall units.", .params = {{0.1, 0.1}}},
        {.type = 1019, .name = "Goblin Engineer", .side = 3, .race = 101,
         .description = "Goblin Engineers patch up siege engines under fire." KELD_COUNTERS "Archers, Pathfinders",
         .price = {50}, .groundPopulation = 1,
         .stats = {{"hpStat", {45, 5}}, {"damageStat", {5, 1}}, {"speedStat", {2.5}}, {"rotationStat", {10}},
                   {"squadMembers", {2}}, {"strengthValue", {1}}, {"buildingArmorPiercingStat", {20, 5}}}},
        {.type = 1020, .name = "Musketeer", .side = 3, .race = 101, .category = 1,
         .description = "Goblin Musketeers fire crude but deadly muskets at long range." KELD_COUNTERS
                        "Wood Elf Warriors, Shield Knights",
         .price = {40}, .requiredMissionIndex = 4, .groundPopulation = 3, .wallPopulation = 4,
         .stats = {{"hpStat", {40, 5}}, {"damageStat", {25, 5}}, {"speedStat", {2}}, {"rotationStat", {10}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}, {"armorPiercingStat", {50}},
                   {"rangeStat", {2000, 250}}}},
        {.type = 1021, .name = "Heavy Gunner", .side = 3, .race = 101, .category = 0,
         .description = "Heavy Gunners haul a long gun that punches through shields." KELD_COUNTERS
                        "Pathfinders, Wood Elf Warriors",
         .price = {70}, .requiredMissionIndex = 4, .groundPopulation = 3,
         .stats = {{"hpStat", {70, 10}}, {"damageStat", {40, 8}}, {"speedStat", {1.5}}, {"rotationStat", {8}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}, {"armorPiercingStat", {80}},
                   {"rangeStat", {1500, 150}}}},
        {.type = 1022, .name = "Goblin Rocketeer", .side = 3, .race = 101,
         .description = "Goblin Rocketeers fire rockets that scatter tight formations." KELD_COUNTERS
                        "Elven Archers, Riflemen",
         .price = {75}, .groundPopulation = 2,
         .stats = {{"hpStat", {45, 5}}, {"damageStat", {35, 8}}, {"speedStat", {2}}, {"rotationStat", {10}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}, {"rangeStat", {1200}}, {"forceStat", {150}}}},
        {.type = 1023, .name = "Goblin Mad Doc", .side = 3, .race = 101,
         .description = "The Mad Doc stitches fallen goblins back into the fight." KELD_COUNTERS
                        "Elven Snipers, Archers",
         .price = {80}, .groundPopulation = 2,
         .stats = {{"hpStat", {60, 10}}, {"damageStat", {6, 1}}, {"speedStat", {2.5}}, {"rotationStat", {10}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}}},
        {.type = 1024, .name = "Goblin Miner", .side = 3, .race = 101,
         .description = "Goblin Miners dig under the wall and come up behind it." KELD_COUNTERS "Footmen, Pikemen",
         .price = {55}, .groundPopulation = 1,
         .stats = {{"hpStat", {50, 8}}, {"damageStat", {8, 2}}, {"speedStat", {2}}, {"rotationStat", {10}},
                   {"squadMembers", {2}}, {"strengthValue", {2}}, {"buildingArmorPiercingStat", {25, 5}}}},
        {.type = 1025, .name = "Goblin Sneaker", .side = 3, .race = 101,
         .description = "Goblin Sneakers slip past the line to stab archers in the back." KELD_COUNTERS
                        "Pikemen, Elven Hunters",
         .price = {45}, .groundPopulation = 1,
         .stats = {{"hpStat", {35, 5}}, {"damageStat", {12, 3}}, {"speedStat", {3.5}}, {"rotationStat", {12}},
                   {"squadMembers", {2}}, {"strengthValue", {2}}, {"dodgeStat", {25}}}},
        {.type = 1026, .name = "Goblin Alchemist", .side = 3, .race = 101, .category = 1,
         .description = "Goblin Alchemists hurl flasks whose fumes leave men senseless." KELD_COUNTERS
                        "Archers, Elven Archers",
         .price = {65}, .groundPopulation = 2, .wallPopulation = 2,
         .stats = {{"hpStat", {40, 5}}, {"damageStat", {10, 2}}, {"speedStat", {2}}, {"rotationStat", {10}},
                   {"squadMembers", {1}}, {"strengthValue", {2}}, {"rangeStat", {800}}},
         .effectText = "[param1]% Chance to stun for [param2]s.", .params = {{1}, {3}}},
        {.type = 1027, .name = "Goblin Spider Rider", .side = 3, .race = 101,
         .description = "Riding giant spiders, these goblins climb over what others must go around." KELD_COUNTERS
                        "Pikemen, Knights",
         .price = {90}, .groundPopulation = 3,
         .stats = {{"hpStat", {180, 30}}, {"damageStat", {18, 4}}, {"speedStat", {3.5}}, {"rotationStat", {8}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}, {"armorStat", {15}}}},
        {.type = 1028, .name = "Goblin Shaman", .side = 3, .race = 101,
         .description = "Goblin Shamans curse the defenders with swamp magic." KELD_COUNTERS "Priests, Elven Snipers",
         .price = {85}, .groundPopulation = 2,
         .stats = {{"hpStat", {60, 10}}, {"damageStat", {20, 5}}, {"speedStat", {2}}, {"rotationStat", {8}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}, {"rangeStat", {700}}, {"armorPiercingStat", {100}}}},
        {.type = 1110, .name = "Goblin Clubber", .side = 3, .race = 101,
         .description = "Goblin Clubbers swing knotted clubs in a wild mob." KELD_COUNTERS "Footmen, Blunderbusses",
         .price = {40}, .groundPopulation = 1,
         .stats = {{"hpStat", {55, 6}}, {"damageStat", {6, 1}}, {"speedStat", {2.5}}, {"rotationStat", {12}},
                   {"squadMembers", {4}}, {"strengthValue", {1}}}},
        {.type = 1112, .name = "Goblin Armorer", .side = 3, .race = 101,
         .description = "Goblin Armorers hammer scrap into plates for their kin." KELD_COUNTERS
                        "Riflemen, Dwarf Cannons",
         .price = {90}, .groundPopulation = 2,
         .stats = {{"hpStat", {120, 20}}, {"damageStat", {10, 2}}, {"speedStat", {2}}, {"rotationStat", {8}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}, {"armorStat", {100}}},
         .params = {{25}}},
        {.type = 1113, .name = "Goblin Shield Bearer", .side = 3, .race = 101,
         .description = "Goblin Shield Bearers crouch behind doors torn from farmhouses." KELD_COUNTERS
                        "Blunderbusses, Fire Mages",
         .price = {50}, .groundPopulation = 1,
         .stats = {{"hpStat", {70, 8}}, {"damageStat", {5, 1}}, {"speedStat", {2}}, {"rotationStat", {10}},
                   {"squadMembers", {3}}, {"strengthValue", {2}}, {"armorStat", {30, 5}}, {"blockAngleStat", {180}}}},
        {.type = 1114, .name = "Goblin Blunderbuss", .side = 3, .race = 101, .category = 0,
         .description = "A goblin with a blunderbuss is a danger to everyone near it." KELD_COUNTERS
                        "Archers, Riflemen",
         .price = {55}, .requiredMissionIndex = 4, .groundPopulation = 2,
         .stats = {{"hpStat", {45, 5}}, {"damageStat", {3, 1}}, {"speedStat", {2}}, {"rotationStat", {10}},
                   {"squadMembers", {1}}, {"strengthValue", {2}}, {"forceStat", {120, 30}}, {"rangeStat", {200, 30}}}},
        {.type = 1115, .name = "Goblin Siege Bow", .side = 3, .race = 101,
         .description = "The Siege Bow shoots bolts as thick as a spear into the wall." KELD_COUNTERS
                        "Footmen, Wood Elf Warriors",
         .price = {95}, .groundPopulation = 3,
         .stats = {{"hpStat", {150, 25}}, {"damageStat", {50, 12}}, {"speedStat", {1}}, {"rotationStat", {4}},
                   {"squadMembers", {1}}, {"strengthValue", {4}}, {"rangeStat", {1800}},
                   {"buildingArmorPiercingStat", {40, 10}}}},
        {.type = 1116, .name = "Goblin Berzerker", .side = 3, .race = 101,
         .description = "Goblin Berzerkers grow faster and angrier with every wound." KELD_COUNTERS
                        "Shield Knights, Pikemen",
         .price = {60}, .groundPopulation = 1,
         .stats = {{"hpStat", {80, 10}}, {"damageStat", {12, 3}}, {"speedStat", {3}}, {"rotationStat", {12}},
                   {"squadMembers", {2}}, {"strengthValue", {2}}},
         .params = {{0.07}}},
        {.type = 1117, .name = "Goblin Siege Bomber", .side = 3, .race = 101,
         .description = "Siege Bombers push a cart of powder against the gate." KELD_COUNTERS "Archers, Riflemen",
         .price = {80}, .groundPopulation = 2,
         .stats = {{"hpStat", {90, 15}}, {"damageStat", {120, 30}}, {"speedStat", {1.5}}, {"rotationStat", {6}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}, {"buildingArmorPiercingStat", {60, 10}}}},

        // --- Undead: orcs and trolls (no price) ---------------------------------------
        {.type = 1029, .name = "Orc Warrior", .side = 3, .race = 200,
         .description = "Orc Warriors are strong and well armed, a match for any soldier." KELD_COUNTERS
                        "Knights, Red Guards",
         .hasPrice = false,
         .stats = {{"hpStat", {200, 50}}, {"damageStat", {15, 3}}, {"speedStat", {2}}, {"defenseStat", {40}},
                   {"rotationStat", {5}}, {"squadMembers", {1}}, {"strengthValue", {3}}, {"armorPiercingStat", {25}},
                   {"armorStat", {15}}, {"weightStat", {200}}, {"weaponSkill", {15}}}},
        {.type = 1030, .name = "Orc Archer", .side = 3, .race = 200,
         .description = "Orc Archers draw heavy bows that few shields can stop." KELD_COUNTERS
                        "Shield Knights, Elven Archers",
         .hasPrice = false,
         .stats = {{"hpStat", {120, 25}}, {"damageStat", {15, 3}}, {"speedStat", {2}}, {"rotationStat", {8}},
                   {"squadMembers", {1}}, {"strengthValue", {2}}, {"rangeStat", {900, 100}}}},
        {.type = 1031, .name = "Orc Chieftain", .side = 3, .race = 200,
         .description = "The Chieftain leads the warband from the front." KELD_COUNTERS "Paladins, Red Guards",
         .hasPrice = false,
         .stats = {{"hpStat", {600, 120}}, {"damageStat", {40, 10}}, {"speedStat", {2}}, {"rotationStat", {5}},
                   {"squadMembers", {1}}, {"strengthValue", {5}}, {"armorStat", {35}}, {"weaponSkill", {30}},
                   {"weightStat", {300}}}},
        {.type = 1032, .name = "Orc Elite", .side = 3, .race = 200,
         .description = "Orc Elites are veterans of a hundred raids." KELD_COUNTERS "Knights, Black Guards",
         .hasPrice = false,
         .stats = {{"hpStat", {350, 70}}, {"damageStat", {25, 6}}, {"speedStat", {2}}, {"rotationStat", {5}},
                   {"squadMembers", {1}}, {"strengthValue", {4}}, {"armorStat", {30}}, {"weaponSkill", {25}}}},
        {.type = 1033, .name = "Orc Siege Hammerer", .side = 3, .race = 200,
         .description = "Orc Siege Hammerers break gates with hammers the size of a man." KELD_COUNTERS
                        "Archers, Dwarf Cannons",
         .hasPrice = false,
         .stats = {{"hpStat", {400, 80}}, {"damageStat", {60, 15}}, {"speedStat", {1.5}}, {"rotationStat", {4}},
                   {"squadMembers", {1}}, {"strengthValue", {4}}, {"buildingArmorPiercingStat", {50, 10}},
                   {"weightStat", {300}}},
         .excludedFromSpawnPoints = true},
        {.type = 1034, .name = "Orc Shaman", .side = 3, .race = 200,
         .description = "Orc Shamans call down lightning on the defenders." KELD_COUNTERS "Elven Snipers, Priests",
         .hasPrice = false,
         .stats = {{"hpStat", {180, 35}}, {"damageStat", {30, 7}}, {"speedStat", {2}}, {"rotationStat", {6}},
                   {"squadMembers", {1}}, {"strengthValue", {4}}, {"rangeStat", {800}}, {"armorPiercingStat", {100}}}},
        {.type = 1035, .name = "Orc Rider", .side = 3, .race = 200,
         .description = "Orc Riders charge in on great boars and scatter infantry." KELD_COUNTERS
                        "Pikemen, Plainsmen",
         .hasPrice = false,
         .stats = {{"hpStat", {300, 60}}, {"damageStat", {20, 5}}, {"speedStat", {10, 0.5}}, {"rotationStat", {6}},
                   {"squadMembers", {1}}, {"strengthValue", {4}}, {"weightStat", {400}}}},
        {.type = 1042, .name = "Troll", .side = 3, .race = 200,
         .description = "Trolls heal their wounds almost as fast as they take them." KELD_COUNTERS
                        "Fire Mages, Giants",
         .hasPrice = false,
         .stats = {{"hpStat", {1200, 250}}, {"damageStat", {50, 12}}, {"speedStat", {2}}, {"rotationStat", {4}},
                   {"squadMembers", {1}}, {"strengthValue", {5}}, {"weightStat", {100000}}, {"forceStat", {200}}},
         .sounds = troll, .excludedFromSpawnPoints = true},
        {.type = 1043, .name = "Siege Troll", .side = 3, .race = 200,
         .description = "The Siege Troll tears stones out of the wall with its bare hands." KELD_COUNTERS
                        "Dwarf Cannons, Giants",
         .hasPrice = false,
         .stats = {{"hpStat", {1500, 300}}, {"damageStat", {40, 10}}, {"speedStat", {1.5}}, {"rotationStat", {4}},
                   {"squadMembers", {1}}, {"strengthValue", {5}}, {"weightStat", {100000}},
                   {"buildingArmorPiercingStat", {60, 10}}},
         .sounds = {"troll4.wav", "troll5.wav", "troll6.wav"}, .excludedFromSpawnPoints = true},
        {.type = 1106, .name = "Orc Savage", .side = 3, .race = 200,
         .description = "Orc Savages fight half naked and without fear." KELD_COUNTERS "Archers, Riflemen",
         .hasPrice = false,
         .stats = {{"hpStat", {250, 50}}, {"damageStat", {22, 5}}, {"speedStat", {2.5}}, {"rotationStat", {6}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}}},
        {.type = 1111, .name = "Orc Veteran Rider", .side = 3, .race = 200,
         .description = "Veteran Riders know how to break a line of spears." KELD_COUNTERS "Paladins, Plainsmen",
         .hasPrice = false,
         .stats = {{"hpStat", {450, 90}}, {"damageStat", {30, 7}}, {"speedStat", {10, 0.5}}, {"rotationStat", {6}},
                   {"squadMembers", {1}}, {"strengthValue", {5}}, {"armorStat", {30}}, {"weightStat", {400}}}},

        // --- Undead: mummies -----------------------------------------------------------
        {.type = 1036, .name = "Mummy", .side = 3, .race = 102,
         .description = "Wrapped in ancient linen, Mummies walk on through wounds that would stop the living." KELD_COUNTERS
                        "Fire Mages, Torch Bearers",
         .price = {50}, .groundPopulation = 4,
         .stats = {{"hpStat", {600, 150}}, {"damageStat", {15, 3}}, {"speedStat", {2}}, {"defenseStat", {0}},
                   {"rotationStat", {4}}, {"squadMembers", {1}}, {"strengthValue", {3}}, {"weightStat", {200}},
                   {"forceStat", {200}}, {"weaponSkill", {10}}}},
        {.type = 1037, .name = "Mummy Charger", .side = 3, .race = 102,
         .description = "Mummy Chargers lurch forward with surprising speed." KELD_COUNTERS
                        "Torch Bearers, Pikemen",
         .price = {70}, .groundPopulation = 4,
         .stats = {{"hpStat", {500, 120}}, {"damageStat", {20, 4}}, {"speedStat", {3}}, {"rotationStat", {5}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}, {"weightStat", {200}}}},
        {.type = 1038, .name = "Siege Mummy", .side = 3, .race = 102,
         .description = "Siege Mummies beat on the wall until it gives way." KELD_COUNTERS "Fire Mages, Giants",
         .price = {90}, .groundPopulation = 5,
         .stats = {{"hpStat", {800, 180}}, {"damageStat", {25, 5}}, {"speedStat", {1.5}}, {"rotationStat", {4}},
                   {"squadMembers", {1}}, {"strengthValue", {4}}, {"buildingArmorPiercingStat", {40, 10}}}},
        {.type = 1039, .name = "Plague Mummy", .side = 3, .race = 102,
         .description = "Plague Mummies spread a sickness that weakens everyone near them." KELD_COUNTERS
                        "Priests, Elven Healers",
         .price = {80}, .groundPopulation = 4,
         .stats = {{"hpStat", {550, 130}}, {"damageStat", {12, 3}}, {"speedStat", {2}}, {"rotationStat", {4}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}, {"ailmentResistance", {1}}}},
        {.type = 1040, .name = "Mummy Tomb Lord", .side = 3, .race = 102,
         .description = "Tomb Lords command the mummies of their dynasty." KELD_COUNTERS "Paladins, Fire Mages",
         .price = {150}, .groundPopulation = 6,
         .stats = {{"hpStat", {1200, 250}}, {"damageStat", {35, 8}}, {"speedStat", {2}}, {"rotationStat", {4}},
                   {"squadMembers", {1}}, {"strengthValue", {5}}, {"armorStat", {25}}, {"weightStat", {300}}}},
        {.type = 1041, .name = "Mummy Pharoah", .side = 3, .race = 102,
         .description = "The Pharoah's gaze roots men to the spot." KELD_COUNTERS "Paladins, Priests",
         .price = {250}, .groundPopulation = 8,
         .stats = {{"hpStat", {2000, 400}}, {"damageStat", {50, 12}}, {"speedStat", {2}}, {"rotationStat", {4}},
                   {"squadMembers", {1}}, {"strengthValue", {5}}, {"armorPiercingStat", {100}},
                   {"ailmentResistance", {1}}},
         .effectText = "[param1]% Chance to stun for [param2]s.", .params = {{1}, {3}}},
        {.type = 1107, .name = "Mummy Giant", .side = 3, .race = 102,
         .description = "A giant of the old kingdoms, wrapped and raised to walk again." KELD_COUNTERS
                        "Giants, Fire Mages",
         .price = {220}, .groundPopulation = 8,
         .stats = {{"hpStat", {2500, 500}}, {"damageStat", {60, 15}}, {"speedStat", {1.5}}, {"rotationStat", {3}},
                   {"squadMembers", {1}}, {"strengthValue", {5}}, {"weightStat", {100000}}, {"forceStat", {250}}}},

        // --- Undead: casters, wraiths, spiders, catapult -------------------------------
        {.type = 1044, .name = "Necromancer", .side = 3, .race = 203,
         .description = "Necromancers raise the fallen and blast the living with dark magic." KELD_COUNTERS
                        "Elven Snipers, Wood Elf Warriors",
         .price = {80}, .requiredMissionIndex = 2, .groundPopulation = 4,
         .stats = {{"hpStat", {150, 25}}, {"damageStat", {30, 7}}, {"speedStat", {2}}, {"rotationStat", {5}},
                   {"squadMembers", {1}}, {"strengthValue", {4}}, {"armorPiercingStat", {100}}, {"rangeStat", {800}},
                   {"ailmentResistance", {1}}}},
        {.type = 1045, .name = "Noter Kah", .side = 3, .race = 203,
         .description = "Noter Kah, master of the dead, walks the field himself." KELD_COUNTERS
                        "Paladins, Elven Snipers",
         .price = {500}, .requiredMissionIndex = 2, .groundPopulation = 10,
         .stats = {{"hpStat", {7500}}, {"damageStat", {100}}, {"speedStat", {3}}, {"rotationStat", {5}},
                   {"squadMembers", {1}}, {"strengthValue", {5}}, {"armorPiercingStat", {100}}, {"rangeStat", {2000}},
                   {"ailmentResistance", {1}}}},
        {.type = 1046, .name = "Cultist", .side = 3, .race = 203,
         .description = "Cultists give their lives gladly to feed their masters' spells." KELD_COUNTERS
                        "Footmen, Archers",
         .price = {45}, .requiredMissionIndex = 2, .groundPopulation = 1,
         .stats = {{"hpStat", {50, 8}}, {"damageStat", {12, 3}}, {"speedStat", {2}}, {"rotationStat", {8}},
                   {"squadMembers", {2}}, {"strengthValue", {2}}, {"rangeStat", {500}}, {"armorPiercingStat", {100}}}},
        {.type = 1119, .name = "Liche", .side = 3, .race = 203,
         .description = "The Liche has cheated death and commands frost and shadow." KELD_COUNTERS
                        "Paladins, Priests",
         .price = {200}, .groundPopulation = 6,
         .stats = {{"hpStat", {600, 120}}, {"damageStat", {60, 15}}, {"speedStat", {2}}, {"rotationStat", {5}},
                   {"squadMembers", {1}}, {"strengthValue", {5}}, {"rangeStat", {1000}}, {"armorPiercingStat", {100}},
                   {"ailmentResistance", {1}}}},
        {.type = 1047, .name = "Wraith", .side = 3, .race = 208,
         .description = "Wraiths pass through blades as if they were smoke." KELD_COUNTERS "Priests, Paladins",
         .price = {60}, .groundPopulation = 4,
         .stats = {{"hpStat", {150, 40}}, {"damageStat", {50, 15}}, {"armorPiercingStat", {100}},
                   {"defenseStat", {10000}}, {"speedStat", {3}}, {"rotationStat", {5}}, {"squadMembers", {1}},
                   {"strengthValue", {4}}, {"armorStat", {0}}, {"weightStat", {100000}}}},
        {.type = 1048, .name = "Ghost", .side = 3, .race = 208,
         .description = "Ghosts drift over the wall and chill the defenders' blood." KELD_COUNTERS
                        "Priests, Fire Mages",
         .price = {45}, .groundPopulation = 2,
         .stats = {{"hpStat", {80, 20}}, {"damageStat", {20, 6}}, {"speedStat", {3}}, {"rotationStat", {8}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}, {"defenseStat", {10000}},
                   {"armorPiercingStat", {100}}}},
        {.type = 1108, .name = "Wraith Lord", .side = 3, .race = 208,
         .description = "The Wraith Lord leads the hosts of the restless dead." KELD_COUNTERS "Paladins, Priests",
         .price = {180}, .groundPopulation = 6,
         .stats = {{"hpStat", {400, 100}}, {"damageStat", {80, 20}}, {"speedStat", {3}}, {"rotationStat", {5}},
                   {"squadMembers", {1}}, {"strengthValue", {5}}, {"defenseStat", {10000}},
                   {"armorPiercingStat", {100}}, {"weightStat", {100000}}}},
        {.type = 1049, .name = "Spider", .side = 3, .race = 202,
         .description = "Spiders lunge out of the dark and paralyse their prey." KELD_COUNTERS "Archers, Fire Mages",
         .hasPrice = false,
         .stats = {{"hpStat", {450, 100}}, {"damageStat", {35, 7}}, {"speedStat", {3}}, {"rotationStat", {5}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}, {"armorStat", {35}}, {"armorPiercingStat", {15}},
                   {"blockAngleStat", {180}}},
         .effectText = "[param1]% Chance to stun for [param2]s.", .params = {{0.25}, {3}}},
        {.type = 1050, .name = "Leopard Spider", .side = 3, .race = 202,
         .description = "Leopard Spiders leap great distances onto the wall." KELD_COUNTERS "Pikemen, Archers",
         .hasPrice = false,
         .stats = {{"hpStat", {300, 60}}, {"damageStat", {30, 6}}, {"speedStat", {4}}, {"rotationStat", {8}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}, {"armorStat", {20}}}},
        {.type = 1051, .name = "Burrow Spider", .side = 3, .race = 202,
         .description = "Burrow Spiders tunnel under the field and strike from below." KELD_COUNTERS
                        "Footmen, Torch Bearers",
         .hasPrice = false,
         .stats = {{"hpStat", {350, 70}}, {"damageStat", {28, 6}}, {"speedStat", {3}}, {"rotationStat", {6}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}, {"armorStat", {30}}}},
        {.type = 1052, .name = "Giant Spider", .side = 3, .race = 202,
         .description = "The Giant Spider is as large as a house and its bite is death." KELD_COUNTERS
                        "Giants, Dwarf Cannons",
         .hasPrice = false,
         .stats = {{"hpStat", {2000, 400}}, {"damageStat", {70, 15}}, {"speedStat", {2.5}}, {"rotationStat", {4}},
                   {"squadMembers", {1}}, {"strengthValue", {5}}, {"armorStat", {40}}, {"weightStat", {100000}}},
         .excludedFromSpawnPoints = true},
        {.type = 1120, .name = "Giant Leapard Spider", .side = 3, .race = 202,
         .description = "A giant among leopard spiders, it clears the wall in one bound." KELD_COUNTERS
                        "Giants, Knights",
         .hasPrice = false,
         .stats = {{"hpStat", {1500, 300}}, {"damageStat", {60, 12}}, {"speedStat", {4}}, {"rotationStat", {6}},
                   {"squadMembers", {1}}, {"strengthValue", {5}}, {"armorStat", {30}}, {"weightStat", {100000}}}},
        {.type = 1053, .name = "Catapult", .side = 3, .race = 205,
         .description = "The undead Catapult hurls boulders at walls and defenders." KELD_COUNTERS
                        "Wood Elf Warriors, Knights",
         .price = {100}, .groundPopulation = 5,
         .stats = {{"hpStat", {250, 50}}, {"damageStat", {100, 50}}, {"speedStat", {1}}, {"runSpeedStat", {8}},
                   {"rotationStat", {3}}, {"squadMembers", {1}}, {"strengthValue", {5}}, {"armorStat", {0}},
                   {"rangeStat", {10000}}, {"armorPiercingStat", {35}}, {"weightStat", {100000}},
                   {"buildingArmorPiercingStat", {50, 10}}},
         .effectText = "[param1]% Chance to hit wall units.", .params = {{0.1, 0.1}},
         .excludedFromSpawnPoints = true},

        // --- Human side: humans ---------------------------------------------------------
        {.type = 1054, .name = "Bannerman", .side = 1, .race = 0, .icon = "icon_bannerman",
         .description = "The backbone of an army's morale, Bannermen increase the rate you earn Command Points by +1.",
         .price = {35}, .costIncrement = 40, .maxAllowed = {4}, .groundPopulation = 0,
         .stats = {{"hpStat", {100, 50}}, {"damageStat", {0}}, {"speedStat", {2}}, {"rotationStat", {8}},
                   {"squadMembers", {1}}, {"strengthValue", {1}}, {"armorStat", {35, 10}},
                   {"armorPiercingStat", {0}}, {"weaponSkill", {0}}, {"weightStat", {100000}}},
         .sounds = bannerman},
        {.type = 1055, .name = "Footman", .side = 1, .race = 0, .icon = "icon_footman",
         .description = "Footmen are cheap, loyal soldiers who hold the line in numbers.",
         .price = {40}, .maxAllowed = {50}, .groundPopulation = 1,
         .stats = {{"hpStat", {80, 10}}, {"damageStat", {2, 1}}, {"speedStat", {2.5}}, {"rotationStat", {8}},
                   {"squadMembers", {3, 1}}, {"strengthValue", {1}}, {"armorStat", {0}}, {"armorPiercingStat", {0}},
                   {"weaponSkill", {5}}},
         .sounds = peon},
        {.type = 1056, .name = "Shield Knight", .side = 1, .race = 0, .icon = "icon_shield_knight",
         .description = "Shield Knights charge into the enemy line behind tower shields.",
         .price = {70}, .requiredMissionIndex = 0, .groundPopulation = 3,
         .stats = {{"hpStat", {80, 10}}, {"damageStat", {10, 1}}, {"speedStat", {2}}, {"rotationStat", {5}},
                   {"squadMembers", {3}}, {"strengthValue", {2}}, {"armorStat", {25, 10}}, {"armorPiercingStat", {0}},
                   {"buildingArmorPiercingStat", {5, 5}}, {"blockAngleStat", {180}}, {"weightStat", {100}}},
         .effectText = "Charge into combat at [param1] range.", .params = {{300, 300}},
         .sounds = {"Human Elite - 10a.wav", "Human Elite - 10b.wav", "Human Elite - 10c.wav", "Human Elite - 11b.wav",
                    "Human Elite - 11d.wav"}},
        {.type = 1057, .name = "Archer", .side = 1, .race = 0, .category = 1, .icon = "icon_archer",
         .description = "Archers shoot from the walls at anything that comes near.",
         .price = {20}, .wallPopulation = 2,
         .stats = {{"hpStat", {50, 5}}, {"damageStat", {10, 2}}, {"speedStat", {2}}, {"rotationStat", {12}},
                   {"squadMembers", {1}}, {"strengthValue", {1}}, {"armorStat", {0}}, {"armorPiercingStat", {0}},
                   {"rangeStat", {750, 150}}},
         .sounds = peon},
        {.type = 1058, .name = "Siege Archer", .side = 1, .race = 0, .icon = "icon_siege_archer",
         .description = "Siege Archers shoot fire arrows that burn siege engines.",
         .price = {60}, .requiredMissionIndex = 7, .groundPopulation = 2,
         .stats = {{"hpStat", {60, 8}}, {"damageStat", {18, 4}}, {"speedStat", {2}}, {"rotationStat", {10}},
                   {"squadMembers", {1}}, {"strengthValue", {2}}, {"rangeStat", {1200, 150}},
                   {"buildingArmorPiercingStat", {30, 10}}},
         .sounds = {"Regular Human - 05a.wav", "Regular Human - 05b.wav", "Regular Human - 05c.wav"}},
        {.type = 1059, .name = "Pikeman", .side = 1, .race = 0, .icon = "icon_pikeman",
         .description = "Pikemen stop charges cold with a wall of long spears.",
         .price = {45}, .requiredMissionIndex = 1, .groundPopulation = 1,
         .stats = {{"hpStat", {70, 10}}, {"damageStat", {8, 2}}, {"speedStat", {2}}, {"rotationStat", {6}},
                   {"squadMembers", {3}}, {"strengthValue", {2}}, {"armorStat", {15, 5}}, {"weaponSkill", {10, 3}}},
         .sounds = {"Regular Human - 01a.wav", "Regular Human - 01b.wav", "Regular Human - 01c.wav"}},
        {.type = 1060, .name = "Captain", .side = 1, .race = 0, .icon = "icon_captain",
         .description = "Captains lead from the front and make every soldier near them fight harder.",
         .price = {100}, .costIncrement = 15, .maxAllowed = {4}, .requiredBuildingId = 2000,
         .requiredBuildingLevel = 4, .groundPopulation = 5,
         .stats = {{"hpStat", {250, 50}}, {"damageStat", {30, 10}}, {"speedStat", {2}}, {"rotationStat", {5}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}, {"armorStat", {30, 7}}, {"armorPiercingStat", {0}},
                   {"weaponSkill", {25, 5}}, {"weightStat", {300}}},
         .effectText = "+[param1] Damage, +[param2] Defense, stacks up to [param3]x",
         .params = {{6, 1}, {6, 1}, {1, 1}},
         .sounds = {"Human Elite - 07a.wav", "Human Elite - 07b.wav", "Human Elite - 07c.wav", "Human Elite - 07d.wav",
                    "Human Elite - 08a.wav", "Human Elite - 08b.wav", "Human Elite - 08c.wav"}},
        {.type = 1061, .name = "Black Guard", .side = 1, .race = 0, .category = 2, .icon = "icon_blackguard",
         .description = "The Black Guard are the king's own, sent only where the fight is hardest.",
         .price = {120}, .maxAllowed = {1, 1}, .requiredBuildingId = 2000, .requiredBuildingLevel = 2,
         .groundPopulation = 4,
         .stats = {{"hpStat", {300, 60}}, {"damageStat", {35, 8}}, {"speedStat", {2}}, {"rotationStat", {5}},
                   {"squadMembers", {1}}, {"strengthValue", {4}}, {"armorStat", {50, 5}}, {"weaponSkill", {30, 5}},
                   {"weightStat", {300}}},
         .sounds = {"Human Elite - 01a.wav", "Human Elite - 01b.wav", "Human Elite - 01c.wav"}},
        {.type = 1062, .name = "Red Guard", .side = 1, .race = 0, .icon = "icon_redguard",
         .description = "Red Guards are veterans in crimson plate, feared on every field.",
         .price = {100}, .lockedPrice = 10, .unlockHeroType = 0, .unlockHeroLevel = 20, .groundPopulation = 4,
         .stats = {{"hpStat", {350, 75}}, {"damageStat", {45, 20}}, {"speedStat", {2}}, {"rotationStat", {5}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}, {"armorStat", {45, 10}},
                   {"armorPiercingStat", {30, 10}}, {"forceStat", {80}}, {"weaponSkill", {25, 5}},
                   {"weightStat", {400}}},
         .sounds = redGuard},
        {.type = 1063, .name = "Knight", .side = 1, .race = 0, .icon = "icon_knight",
         .description = "Mounted Knights ride down whatever stands in the open.",
         .price = {150}, .lockedPrice = 10, .requiredMissionIndex = 13, .groundPopulation = 5,
         .stats = {{"hpStat", {400, 80}}, {"damageStat", {40, 10}}, {"speedStat", {4}}, {"rotationStat", {5}},
                   {"squadMembers", {1}}, {"strengthValue", {4}}, {"armorStat", {40, 8}}, {"weaponSkill", {25, 5}},
                   {"forceStat", {150}}, {"weightStat", {500}}},
         .sounds = {"Human Elite - 05a.wav", "Human Elite - 05b.wav", "Human Elite - 05c.wav"}},
        {.type = 1064, .name = "Paladin", .side = 1, .race = 0, .icon = "icon_paladin",
         .description = "Paladins are holy warriors who heal their allies and grow stronger with every undead they "
                        "destroy.",
         .price = {100}, .lockedPrice = 10, .maxAllowed = {3}, .requiredMissionIndex = 8, .groundPopulation = 5,
         .stats = {{"hpStat", {350, 75}}, {"damageStat", {20, 3}}, {"magicDefenseStat", {50}}, {"speedStat", {2}},
                   {"rotationStat", {5}}, {"squadMembers", {1}}, {"strengthValue", {3}}, {"armorStat", {35, 5}},
                   {"armorPiercingStat", {0}}, {"forceStat", {150, 25}}, {"weaponSkill", {20, 5}},
                   {"weightStat", {200}}, {"ailmentResistance", {1}}},
         .effectText = "Heals a unit [param1] HP on death. [param2]% chance to heal a unit [param3] HP on hit. "
                       "+[param4] HP, +[param5] damage permanently per undead kill. [param6]% chance to stun for "
                       "[param7]s.",
         .params = {{100, 100}, {0.1}, {50, 15}, {10, 10}, {1, 1}, {0.3, 0.05}, {4, 1}},
         .sounds = {"Human Elite - 09a.wav", "Human Elite - 09b.wav", "Human Elite - 09c.wav"}},
        {.type = 1065, .name = "Torch Bearer", .side = 1, .race = 0, .category = 2, .icon = "icon_torch_bearer",
         .description = "Torch Bearers light the field and keep the dead at bay with fire.",
         .price = {20, -4}, .maxAllowed = {3}, .requiredMissionIndex = 3, .groundPopulation = 1,
         .stats = {{"hpStat", {100, 25}}, {"damageStat", {0}}, {"speedStat", {2}}, {"rotationStat", {5}},
                   {"squadMembers", {1}}, {"strengthValue", {1}}, {"armorStat", {10, 10}}, {"armorPiercingStat", {0}},
                   {"blockAngleStat", {180}}},
         .sounds = {"Regular Human - 02a.wav", "Regular Human - 02b.wav", "Regular Human - 03a.wav",
                    "Regular Human - 03b.wav"}},
        {.type = 1066, .name = "Repairman", .side = 1, .race = 0, .category = 2, .icon = "icon_repairman",
         .description = "Repairmen patch the walls with timber and mortar while the battle rages.",
         .price = {50}, .maxAllowed = {3}, .requiredMissionIndex = 3, .groundPopulation = 1,
         .stats = {{"hpStat", {80, 10}}, {"damageStat", {2}}, {"speedStat", {2}}, {"rotationStat", {8}},
                   {"squadMembers", {1}}, {"strengthValue", {1}}},
         .effectText = "Heals walls [param1] HP on summon, +[param2] HP/s.", .params = {{150, 150}, {1, 1}},
         .sounds = {"Regular Human - 04a.wav", "Regular Human - 04b.wav", "Regular Human - 04c.wav"}},
        {.type = 1067, .name = "Priest", .side = 1, .race = 0, .category = 2, .icon = "icon_priest",
         .description = "Priests heal heroes and soldiers and burn the undead with holy light.",
         .price = {85}, .maxAllowed = {3}, .requiredLandId = 6004, .groundPopulation = 2,
         .stats = {{"hpStat", {100, 25}}, {"damageStat", {10, 2}}, {"magicDefenseStat", {50}}, {"speedStat", {2}},
                   {"rotationStat", {5}}, {"squadMembers", {1}}, {"strengthValue", {3}}, {"armorPiercingStat", {100}},
                   {"forceStat", {200, 100}}, {"rangeStat", {500}}, {"ailmentResistance", {1}}},
         .effectText = "Heal heroes [param1] HP on summon, +[param2] HP/s. Heal units [param3] HP.",
         .params = {{50, 25}, {1, 1}, {25, 25}},
         .sounds = {"Priest Human - 01b.wav", "Priest Human - 01e.wav", "Priest Human - 03c.wav",
                    "Priest Human - 03e.wav"}},
        {.type = 1068, .name = "Fire Mage", .side = 1, .race = 0, .icon = "icon_fire_mage",
         .description = "Fire Mages hurl fireballs that burn through packed ranks.",
         .price = {110}, .requiredLandId = 6018, .groundPopulation = 3,
         .stats = {{"hpStat", {90, 15}}, {"damageStat", {35, 8}}, {"speedStat", {2}}, {"rotationStat", {6}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}, {"rangeStat", {900}}, {"armorPiercingStat", {100}},
                   {"magicDefenseStat", {50}}},
         .sounds = {"Wizard Human - 01a.wav", "Wizard Human - 01b.wav", "Wizard Human - 01c.wav"}},
        {.type = 1069, .name = "Ice Mage", .side = 1, .race = 0, .category = 1, .icon = "icon_ice_mage",
         .description = "Ice Mages freeze attackers in their tracks from the top of the wall.",
         .price = {110}, .requiredLandId = 6022, .wallPopulation = 3,
         .stats = {{"hpStat", {90, 15}}, {"damageStat", {20, 5}}, {"speedStat", {2}}, {"rotationStat", {6}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}, {"rangeStat", {900}}, {"magicDefenseStat", {50}}},
         .effectText = "[param1]% Chance to stun for [param2]s.", .params = {{1}, {3, 1}},
         .sounds = {"Wizard Human - 02a.wav", "Wizard Human - 02b.wav", "Wizard Human - 02c.wav"}},
        {.type = 1070, .name = "Giant", .side = 1, .race = 0, .icon = "icon_giant",
         .description = "Giants fight for the crown and crush anything in their path.",
         .price = {250}, .lockedPrice = 10, .requiredMissionIndex = 19, .groundPopulation = 8,
         .stats = {{"hpStat", {2000, 400}}, {"damageStat", {60, 15}}, {"speedStat", {2}}, {"rotationStat", {4}},
                   {"squadMembers", {1}}, {"strengthValue", {5}}, {"forceStat", {300}}, {"weightStat", {100000}}},
         .sounds = giant},
        {.type = 1071, .name = "Giant Archer", .side = 1, .race = 0, .icon = "icon_giant_archer",
         .description = "Giant Archers loose tree-sized arrows that pin several foes at once.",
         .price = {250}, .lockedPrice = 10, .requiredMissionIndex = 25, .groundPopulation = 8,
         .stats = {{"hpStat", {1500, 300}}, {"damageStat", {50, 12}}, {"speedStat", {2}}, {"rotationStat", {4}},
                   {"squadMembers", {1}}, {"strengthValue", {5}}, {"rangeStat", {1500, 150}},
                   {"weightStat", {100000}}},
         .sounds = {"giant4.wav", "giant5.wav", "giant6.wav"}},
        {.type = 1109, .name = "War Bannerman", .side = 1, .race = 0, .icon = "icon_bannerman",
         .description = "The War Bannerman carries the royal standard into battle.",
         .price = {100}, .maxAllowed = {1}, .groundPopulation = 0,
         .stats = {{"hpStat", {250}}, {"damageStat", {0}}, {"speedStat", {2}}, {"rotationStat", {8}},
                   {"squadMembers", {1}}, {"strengthValue", {1}}, {"armorStat", {35}}, {"armorPiercingStat", {0}},
                   {"weaponSkill", {0}}, {"weightStat", {100000}}},
         .sounds = bannerman},

        // --- Human side: dwarves ---------------------------------------------------------
        {.type = 1072, .name = "Blunderbuss", .side = 1, .race = 1, .icon = "icon_blunderbuss",
         .description = "Dwarven Blunderbusses blast a cone of shot that throws enemies off their feet.",
         .price = {40}, .requiredMissionIndex = 1, .groundPopulation = 4,
         .stats = {{"hpStat", {50, 5}}, {"damageStat", {2, 1}}, {"defenseStat", {5, 5}}, {"speedStat", {2}},
                   {"rotationStat", {10}}, {"squadMembers", {1}}, {"strengthValue", {2}}, {"armorStat", {35}},
                   {"armorPiercingStat", {0}}, {"weaponSkill", {0}}, {"forceStat", {150, 50}},
                   {"rangeStat", {200, 35}}, {"weightStat", {100}}},
         .effectText = "Cone of fire is [param1] degrees, force is [forceStat].", .params = {{45, 15}},
         .sounds = {"Dwarf - 13a.wav", "Dwarf - 13b.wav", "Dwarf - 13c.wav", "Dwarf - 08a.wav", "Dwarf - 08b.wav",
                    "Dwarf - 08c.wav"}},
        {.type = 1073, .name = "Rifleman", .side = 1, .race = 1, .category = 1, .icon = "icon_rifleman",
         .description = "Dwarven Riflemen pick off attackers from the wall with long rifles.",
         .price = {60}, .requiredMissionIndex = 4, .wallPopulation = 3,
         .stats = {{"hpStat", {60, 8}}, {"damageStat", {25, 5}}, {"speedStat", {1.5}}, {"rotationStat", {10}},
                   {"squadMembers", {1}}, {"strengthValue", {2}}, {"armorPiercingStat", {50}},
                   {"rangeStat", {1500, 200}}},
         .sounds = {"Dwarf - 01a.wav", "Dwarf - 01b.wav", "Dwarf - 01c.wav"}},
        {.type = 1075, .name = "Dwarf Repairman", .side = 1, .race = 1, .category = 2, .icon = "icon_dwarf_repairman",
         .description = "Dwarf Repairmen keep the walls standing stone by stone.",
         .price = {60}, .maxAllowed = {3}, .requiredMissionIndex = 11, .groundPopulation = 1,
         .stats = {{"hpStat", {100, 15}}, {"damageStat", {4, 1}}, {"speedStat", {1.5}}, {"rotationStat", {8}},
                   {"squadMembers", {1}}, {"strengthValue", {1}}, {"armorStat", {20}}},
         .effectText = "Repair walls [param1] HP/s.", .params = {{1, 1}},
         .sounds = {"Dwarf - 02a.wav", "Dwarf - 02b.wav", "Dwarf - 02c.wav"}},
        {.type = 1076, .name = "Gray Beard", .side = 1, .race = 1, .category = 1, .icon = "icon_dwarf_graybeard",
         .description = "Gray Beards drill the wall's defenders until every shot counts.",
         .price = {120}, .costIncrement = 75, .maxAllowed = {2}, .requiredBuildingId = 2000,
         .requiredBuildingLevel = 6, .wallPopulation = 3,
         .stats = {{"hpStat", {150, 25}}, {"damageStat", {15, 3}}, {"speedStat", {1.5}}, {"rotationStat", {6}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}, {"armorStat", {30}}},
         .effectText = "Wall units get +[param1]% damage.", .params = {{0.25, 0.15}},
         .sounds = {"Dwarf - 03a.wav", "Dwarf - 03b.wav", "Dwarf - 03c.wav"}},
        {.type = 1077, .name = "Dwarf Miner", .side = 1, .race = 1, .icon = "icon_dwarf_miner",
         .description = "Dwarf Miners plant TNT in the path of the enemy.",
         .price = {70}, .requiredMissionIndex = 15, .groundPopulation = 2,
         .stats = {{"hpStat", {120, 20}}, {"damageStat", {12, 3}}, {"speedStat", {1.5}}, {"rotationStat", {8}},
                   {"squadMembers", {1}}, {"strengthValue", {2}}, {"armorStat", {25}}},
         .effectText = "TNT does [param2] damage.", .params = {{0.1}, {20, 20}, {100, 100}, {240}},
         .sounds = {"Dwarf - 04a.wav", "Dwarf - 04b.wav", "Dwarf - 04c.wav"}},
        {.type = 1078, .name = "Pathfinder", .side = 1, .race = 1, .icon = "icon_dwarf_pathfinder",
         .description = "Pathfinders mark targets so that every gun on the wall finds them.",
         .price = {80}, .requiredMissionIndex = 9, .groundPopulation = 2,
         .stats = {{"hpStat", {90, 15}}, {"damageStat", {18, 4}}, {"speedStat", {2}}, {"rotationStat", {8}},
                   {"squadMembers", {1}}, {"strengthValue", {2}}, {"rangeStat", {1200}}},
         .effectText = "Marked targets take +[param1]% extra damage. Enemies are marked for [param3]s.",
         .params = {{0.4, 0.15}, {0.4, 0.15}, {10, 5}},
         .sounds = {"Dwarf - 05a.wav", "Dwarf - 05b.wav", "Dwarf - 05c.wav"}},
        {.type = 1079, .name = "Plainsman", .side = 1, .race = 1, .category = 2, .icon = "icon_plainsman",
         .description = "Plainsmen ride armoured rams and charge from far away.",
         .price = {90}, .requiredMissionIndex = 4, .groundPopulation = 3,
         .stats = {{"hpStat", {250, 50}}, {"damageStat", {25, 6}}, {"speedStat", {3.5}}, {"rotationStat", {6}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}, {"armorStat", {30}}, {"weightStat", {400}}},
         .effectText = "Charge into combat at [param1] range.", .params = {{400, 400}},
         .sounds = {"Dwarf - 06a.wav", "Dwarf - 06b.wav", "Dwarf - 06c.wav"}},
        {.type = 1080, .name = "Iron Helm", .side = 1, .race = 1, .icon = "icon_ironbreaker",
         .description = "Iron Helms are dwarves in heavy plate who never give ground.",
         .price = {90}, .requiredMissionIndex = 5, .groundPopulation = 2,
         .stats = {{"hpStat", {180, 30}}, {"damageStat", {15, 3}}, {"speedStat", {1.5}}, {"rotationStat", {6}},
                   {"squadMembers", {2}}, {"strengthValue", {3}}, {"armorStat", {50, 5}}, {"blockAngleStat", {180}}},
         .sounds = {"Dwarf - 07a.wav", "Dwarf - 07b.wav", "Dwarf - 07c.wav"}},
        {.type = 1081, .name = "Forge Master", .side = 1, .race = 1, .icon = "icon_forge_master",
         .description = "The Forge Master tends guns and walls alike.",
         .price = {150}, .maxAllowed = {1}, .unlockHeroType = 1, .unlockHeroLevel = 20, .groundPopulation = 4,
         .stats = {{"hpStat", {300, 60}}, {"damageStat", {25, 6}}, {"speedStat", {1.5}}, {"rotationStat", {6}},
                   {"squadMembers", {1}}, {"strengthValue", {4}}, {"armorStat", {40}}},
         .effectText = "Nearby gunpowder units, towers, and siege units get +[param1]% damage. Nearby walls repair "
                       "[param2] HP/s.",
         .params = {{0.5, 0.1}, {1, 0.5}},
         .sounds = dwarf},
        {.type = 1083, .name = "Dwarf Cannon", .side = 1, .race = 1, .category = 2, .icon = "icon_dwarf_cannon",
         .description = "The Dwarf Cannon blasts siege engines and giants apart.",
         .price = {200}, .lockedPrice = 10, .requiredLandId = 6015, .groundPopulation = 5,
         .stats = {{"hpStat", {400, 80}}, {"damageStat", {100, 25}}, {"speedStat", {1}}, {"rotationStat", {3}},
                   {"squadMembers", {1}}, {"strengthValue", {4}}, {"rangeStat", {2500}}, {"armorPiercingStat", {80}},
                   {"weightStat", {100000}}},
         .sounds = {"Dwarf - 09a.wav", "Dwarf - 09b.wav", "Dwarf - 09c.wav"}},
        {.type = 1086, .name = "Dreadnaught", .side = 1, .race = 1, .category = 2, .icon = "icon_dreadnaught",
         .description = "The Dreadnaught is a steam-driven fortress on legs.",
         .price = {300}, .requiredMissionIndex = 12, .groundPopulation = 8,
         .stats = {{"hpStat", {3000, 500}}, {"damageStat", {70, 15}}, {"speedStat", {1.5}}, {"rotationStat", {3}},
                   {"squadMembers", {1}}, {"strengthValue", {5}}, {"armorStat", {60}}, {"weightStat", {100000}}},
         .sounds = {"Dwarf - 10a.wav", "Dwarf - 10b.wav", "Dwarf - 10c.wav"}},

        // --- Human side: elves -------------------------------------------------------------
        {.type = 1087, .name = "Wood Elf Warrior", .side = 1, .race = 2, .icon = "icon_wood_elf_warrior",
         .description = "Wood Elf Warriors strike swiftly and are gone before the enemy can answer.",
         .price = {100}, .requiredMissionIndex = 2, .groundPopulation = 3,
         .stats = {{"hpStat", {50, 3}}, {"damageStat", {10, 5}}, {"speedStat", {3}}, {"runSpeedStat", {8}},
                   {"rotationStat", {12}}, {"squadMembers", {3}}, {"strengthValue", {3}}, {"armorStat", {0}},
                   {"weaponSkill", {30, 10}}},
         .sounds = {"Elf - 05a.wav", "Elf - 05b.wav", "Elf - 05c.wav", "Elf - 06a.wav", "Elf - 06b.wav",
                    "Elf - 06c.wav", "Elf - 06d.wav"}},
        {.type = 1088, .name = "Elven Archer", .side = 1, .race = 2, .category = 1, .icon = "icon_elf_archer",
         .description = "Elven Archers shoot enchanted arrows that stun their targets.",
         .price = {70}, .requiredMissionIndex = 6, .wallPopulation = 2,
         .stats = {{"hpStat", {50, 5}}, {"damageStat", {14, 3}}, {"speedStat", {2.5}}, {"rotationStat", {12}},
                   {"squadMembers", {1}}, {"strengthValue", {2}}, {"rangeStat", {1000, 150}}},
         .effectText = "[param1]% Chance to stun for [param2]s.", .params = {{0.3, 0.05}, {2, 1}},
         .sounds = {"Elf - 01a.wav", "Elf - 01b.wav", "Elf - 01c.wav"}},
        {.type = 1089, .name = "Elven Hunter", .side = 1, .race = 2, .icon = "icon_elf_hunter",
         .description = "Elven Hunters stalk the field and shoot on the move.",
         .price = {80}, .requiredMissionIndex = 7, .groundPopulation = 2,
         .stats = {{"hpStat", {70, 8}}, {"damageStat", {16, 4}}, {"speedStat", {3}}, {"rotationStat", {12}},
                   {"squadMembers", {2}}, {"strengthValue", {2}}, {"rangeStat", {900, 100}}, {"dodgeStat", {20}}},
         .sounds = {"Elf - 02a.wav", "Elf - 02b.wav", "Elf - 02c.wav"}},
        {.type = 1090, .name = "Elven Sniper", .side = 1, .race = 2, .category = 1, .icon = "icon_elf_sniper",
         .description = "Elven Snipers hit casters and captains from beyond their reach.",
         .price = {110}, .requiredMissionIndex = 23, .wallPopulation = 3,
         .stats = {{"hpStat", {60, 8}}, {"damageStat", {40, 10}}, {"speedStat", {2.5}}, {"rotationStat", {10}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}, {"rangeStat", {2000, 200}},
                   {"armorPiercingStat", {70}}},
         .sounds = {"Elf - 03a.wav", "Elf - 03b.wav", "Elf - 03c.wav"}},
        {.type = 1091, .name = "Elf Lion Guard", .side = 1, .race = 2, .icon = "icon_elf_lionguard",
         .description = "Lion Guards fight beside great cats that knock their foes senseless.",
         .price = {160}, .lockedPrice = 10, .requiredMissionIndex = 17, .groundPopulation = 4,
         .stats = {{"hpStat", {350, 70}}, {"damageStat", {35, 8}}, {"speedStat", {3}}, {"rotationStat", {8}},
                   {"squadMembers", {1}}, {"strengthValue", {4}}, {"armorStat", {30, 5}}, {"weaponSkill", {30, 5}}},
         .effectText = "[param1]% Chance to stun for [param2]s.", .params = {{0.5}, {2, 1}},
         .sounds = {"Elf - 04a.wav", "Elf - 04b.wav", "Elf - 04c.wav"}},
        {.type = 1092, .name = "Elf Assassin", .side = 1, .race = 2, .icon = "icon_elf_assassin",
         .description = "Elf Assassins vanish into the fray and strike down the enemy's leaders.",
         .price = {130}, .requiredMissionIndex = 21, .groundPopulation = 2,
         .stats = {{"hpStat", {90, 15}}, {"damageStat", {45, 12}}, {"speedStat", {3.5}}, {"rotationStat", {12}},
                   {"squadMembers", {1}}, {"strengthValue", {3}}, {"dodgeStat", {40}}, {"weaponSkill", {40, 5}}},
         .sounds = {"Elf - 07a.wav", "Elf - 07b.wav", "Elf - 07c.wav"}},
        {.type = 1093, .name = "Elven Healer", .side = 1, .race = 2, .category = 2, .icon = "icon_elven_healer",
         .description = "Elven Healers mend the wounded and entangle those who come too close.",
         .price = {90}, .maxAllowed = {3}, .requiredMissionIndex = 10, .groundPopulation = 2,
         .stats = {{"hpStat", {80, 15}}, {"damageStat", {8, 2}}, {"speedStat", {2.5}}, {"rotationStat", {8}},
                   {"squadMembers", {1}}, {"strengthValue", {2}}, {"rangeStat", {600}}, {"magicDefenseStat", {50}}},
         .effectText = "Heals nearby units [param4] HP/s. [param1]% Chance to stun for [param2]s.",
         .params = {{1}, {4, 1}, {400, 200}, {1, 0.5}},
         .sounds = {"Elf - 08a.wav", "Elf - 08b.wav", "Elf - 08c.wav"}},

        // --- Human side: creatures and machines ---------------------------------------------
        {.type = 1096, .name = "Wisp", .side = 1, .race = 206, .description = "to do",
         .price = {150}, .groundPopulation = 0,
         .stats = {{"hpStat", {100}}, {"damageStat", {20}}, {"defenseStat", {0}}, {"speedStat", {4}},
                   {"rangeStat", {300}}, {"rotationStat", {360}}, {"squadMembers", {1}}, {"strengthValue", {0}},
                   {"armorStat", {0}}, {"armorPiercingStat", {0}}, {"weightStat", {100000}}},
         .buildable = 0},
        {.type = 1098, .name = "Dryad", .side = 1, .race = 206, .icon = "icon_dryad",
         .description = "Dryads are spirits of the forest who fight with thorn and vine.",
         .price = {60}, .maxAllowed = {10}, .requiredLandId = 6029, .groundPopulation = 1,
         .stats = {{"hpStat", {100, 20}}, {"damageStat", {15, 4}}, {"speedStat", {2.5}}, {"rotationStat", {10}},
                   {"squadMembers", {1}}, {"strengthValue", {2}}, {"rangeStat", {600}}},
         .sounds = {"Elf - 09a.wav", "Elf - 09b.wav", "Elf - 09c.wav"}},
        {.type = 1099, .name = "Treeman", .side = 1, .race = 206, .icon = "icon_treeman",
         .description = "Treemen are ancient trees woken to defend the land.",
         .price = {150}, .maxAllowed = {3}, .unlockHeroType = 2, .unlockHeroLevel = 20, .groundPopulation = 0,
         .stats = {{"hpStat", {150, 50}}, {"damageStat", {35, 15}}, {"defenseStat", {60, 5}}, {"speedStat", {1.5}},
                   {"rotationStat", {3}}, {"squadMembers", {1}}, {"strengthValue", {4}}, {"armorStat", {45, 10}},
                   {"armorPiercingStat", {0}}, {"weightStat", {100000}}, {"buildingArmorPiercingStat", {10, 10}}},
         .sounds = {"treeman.wav"}},
        {.type = 1100, .name = "Sapling", .side = 1, .race = 206, .description = "to do", .hasPrice = false,
         .stats = {{"hpStat", {60, 15}}, {"damageStat", {8, 2}}, {"speedStat", {2}}, {"rotationStat", {8}},
                   {"squadMembers", {1}}, {"strengthValue", {1}}},
         .buildable = 0},
        {.type = 1101, .name = "Catapult", .side = 1, .race = 206, .category = 2, .icon = "icon_catapult",
         .description = "The Catapult hurls stones at siege engines and the crowds around them.",
         .price = {150}, .requiredMissionIndex = 18, .groundPopulation = 5,
         .stats = {{"hpStat", {300, 60}}, {"damageStat", {100, 40}}, {"speedStat", {1}}, {"rotationStat", {3}},
                   {"squadMembers", {1}}, {"strengthValue", {4}}, {"rangeStat", {10000}}, {"armorPiercingStat", {35}},
                   {"weightStat", {100000}}, {"buildingArmorPiercingStat", {50, 10}}},
         .effectText = "[param1]% Chance to hit wall units.", .params = {{0.1, 0.1}},
         .sounds = {"catapult1.wav", "catapult2.wav"}, .excludedFromSpawnPoints = true},
        {.type = 1103, .name = "War Rhino", .side = 1, .race = 206, .category = 2, .icon = "icon_war_rhino",
         .description = "The armoured War Rhino tramples through the enemy's ranks.",
         .price = {300}, .lockedPrice = 15, .maxAllowed = {2}, .requiredBuildingId = 2000,
         .requiredBuildingLevel = 8, .groundPopulation = 8,
         .stats = {{"hpStat", {4000, 600}}, {"damageStat", {40, 25}}, {"speedStat", {2.5}}, {"rotationStat", {6}},
                   {"squadMembers", {1}}, {"strengthValue", {5}}, {"armorStat", {50}}, {"weightStat", {100000}}},
         .sounds = {"rhino1.wav", "rhino2.wav"}},
        {.type = 1104, .name = "War Elephant", .side = 1, .race = 206, .icon = "icon_war_elephant",
         .description = "The War Elephant carries archers on its back and crushes all beneath its feet.",
         .price = {500}, .lockedPrice = 20, .maxAllowed = {1}, .requiredBuildingId = 2000,
         .requiredBuildingLevel = 10, .groundPopulation = 10,
         .stats = {{"hpStat", {7500, 1000}}, {"damageStat", {50, 35}}, {"speedStat", {2}}, {"defenseStat", {30}},
                   {"rotationStat", {8}}, {"squadMembers", {1}}, {"strengthValue", {5}}, {"armorPiercingStat", {0}},
                   {"weaponSkill", {0}}, {"weightStat", {100000}}},
         .params = {{10, 5}},
         .sounds = {"elephant1.wav"}},
        {.type = 1105, .name = "Auto Turret", .side = 1, .race = 206, .description = "to do", .hasPrice = false,
         .stats = {{"hpStat", {200, 40}}, {"damageStat", {10, 10}}, {"speedStat", {0}}, {"rotationStat", {20}},
                   {"squadMembers", {1}}, {"strengthValue", {2}}, {"rangeStat", {1200}}},
         .buildable = 0},
    };
    std::sort(t.begin(), t.end(), [](const UnitEntry& a, const UnitEntry& b) { return a.type < b.type; });
    return t;
}
#pragma GCC diagnostic pop

#undef KELD_COUNTERS

void addGold(GameCurrencyAmount& amount, double value) {
    // A price is never negative (a level past the table's last would make
    // the torch bearer's falling price pay the buyer).
    if (!(value > 0.0)) value = 0.0;
    const double top = static_cast<double>(GameCurrencyAmount::kLargestValue);
    amount.setAmount("gold", value >= top ? GameCurrencyAmount::kLargestValue : static_cast<int64_t>(std::llround(value)));
}

}  // namespace

const std::vector<UnitEntry>& unitTable() {
    static const std::vector<UnitEntry> table = buildUnitTable();
    return table;
}

const UnitEntry* findUnitEntry(int32_t type) {
    const std::vector<UnitEntry>& table = unitTable();
    auto it = std::lower_bound(table.begin(), table.end(), type,
                               [](const UnitEntry& e, int32_t id) { return e.type < id; });
    return it != table.end() && it->type == type ? &*it : nullptr;
}

void applyUnitEntry(const UnitEntry& entry, UnitData& record) {
    const int32_t level = record.level;
    record.name = entry.name;
    record.description = entry.description;
    record.ownerTeam = entry.side;
    record.race = entry.race;
    record.icon = entry.icon;
    record.category = entry.category;
    record.buildable = entry.buildable;
    record.excludedFromSpawnPoints = entry.excludedFromSpawnPoints;
    if (entry.hasPrice) addGold(record.cost, entry.price.at(level));
    record.costIncrement.clear();
    if (entry.costIncrement > 0) record.costIncrement.setAmount("gold", entry.costIncrement);
    if (entry.lockedPrice > 0 && record.unlocked == SVData::UnlockState::kLocked) {
        record.upgradeCost.setAmount("crystals", entry.lockedPrice);
    }
    record.maxAllowed = static_cast<float>(entry.maxAllowed.at(level));
    record.requiredMissionIndex = entry.requiredMissionIndex;
    record.requiredLandId = entry.requiredLandId;
    record.requiredBuildingId = static_cast<float>(entry.requiredBuildingId);
    record.requiredBuildingLevel = static_cast<float>(entry.requiredBuildingLevel);
    record.unlockHeroType = static_cast<float>(entry.unlockHeroType);
    record.unlockHeroLevel = static_cast<float>(entry.unlockHeroLevel);
    record.groundPopulation = entry.groundPopulation;
    record.wallPopulation = entry.wallPopulation;
    // Written straight to the block: the table's values stand as written
    // (the set-up's tail holds the few that have a cap).
    for (const UnitStatFormula& stat : entry.stats) {
        auto it = record.characterStatTable.find(stat.key);
        if (it != record.characterStatTable.end()) *it->second.value = static_cast<float>(stat.value.at(level));
    }
    record.effectText = entry.effectText;
    for (int32_t i = 0; i < SVData::kParamCount; ++i) {
        record.params[i] = i < static_cast<int32_t>(entry.params.size())
                               ? static_cast<float>(entry.params[static_cast<size_t>(i)].at(level))
                               : 0.0f;
    }
    record.sounds.assign(entry.sounds.begin(), entry.sounds.end());
}

std::vector<const char*> raceDefaultSounds(int32_t race) {
    switch (race) {
        case 100: return {"skeleton1.wav", "skeleton2.wav", "skeleton3.wav", "skeleton4.wav"};
        case 101: return {"goblin1.wav", "goblin2.wav", "goblin3.wav", "goblin4.wav"};
        case 102: return {"mummy1.wav", "mummy2.wav", "mummy3.wav"};
        case 200: return {"orc1.wav", "orc2.wav", "orc3.wav", "orc4.wav"};
        case 201: return {"ghoul1.wav", "ghoul2.wav", "ghoul3.wav"};
        case 203: return {"cultists1.wav", "cultists2.wav"};
        case 208: return {"wraith1.wav", "wraith2.wav"};
        default: return {};
    }
}

std::vector<const char*> allUnitSoundNames() {
    std::vector<const char*> names;
    for (const UnitEntry& entry : unitTable()) {
        names.insert(names.end(), entry.sounds.begin(), entry.sounds.end());
        if (entry.sounds.empty()) {
            const std::vector<const char*> defaults = raceDefaultSounds(entry.race);
            names.insert(names.end(), defaults.begin(), defaults.end());
        }
    }
    auto less = [](const char* a, const char* b) { return std::strcmp(a, b) < 0; };
    auto same = [](const char* a, const char* b) { return std::strcmp(a, b) == 0; };
    std::sort(names.begin(), names.end(), less);
    names.erase(std::unique(names.begin(), names.end(), same), names.end());
    return names;
}

}  // namespace keld
