#pragma once
// The castle NPCs' kinds 5000-5020 as constant data: label, voice, speech
// group, tutorial cue, wandering, body and its texture variant, the parts on
// bones, tints and the idle clip; the keepers' refusals while their facility
// is locked; and the rarity weights of a treasure chest's item.

#include <cstdint>
#include <string>

namespace keld::npcs {

constexpr int32_t kFirstKind = 5000;
constexpr int32_t kLastKind = 5020;

constexpr int32_t kBlacksmith = 5000;
constexpr int32_t kCastleEngineer = 5001;
constexpr int32_t kScribe = 5002;
constexpr int32_t kMasterSergeant = 5015;
constexpr int32_t kGuildMaster = 5016;
constexpr int32_t kHammeringWorker = 5017;
constexpr int32_t kTravellingScribe = 5018;
constexpr int32_t kTreasureChest = 5019;
constexpr int32_t kArenaMaster = 5020;

// The facility keepers' speech group.
constexpr int32_t kKeeperGroup = 5027;

// One model on the NPC: on a bone (or, with no bone, a whole part) with its
// texture variant (-1 the model's own), tint (-1 none) and mirroring; a
// weapon handle carries a copy of `head` on its bone `headBone`, showing
// only its mesh "1".
struct NpcPart {
    const char* file;
    const char* bone;
    int32_t variant = -1;
    int32_t tint = -1;
    bool mirrored = false;
    const char* head = nullptr;
    const char* headBone = nullptr;
};

struct NpcKind {
    int32_t kind;
    // Empty: no screen label.
    const char* label;
    // Empty: silent.
    const char* voice;
    int32_t speechGroup;
    int32_t tutorialCue;
    bool wanders;
    const char* body;
    // The body's texture variant: one of [variantLow, variantHigh], drawn
    // locally when they differ.
    int32_t variantLow;
    int32_t variantHigh;
    // The peasant's "broom" mesh: -1 leaves the model as it is.
    int32_t broomShown;
    float bodyScale;
    const char* idle;
    bool facesHero;
    bool playerFacing;
    // Neighbours of these kinds would otherwise idle in step.
    bool desynchronisedIdle;
    const NpcPart* parts;
    int32_t partCount;
};

// The kind's row; null outside 5000-5020.
const NpcKind* npcKind(int32_t kind);

// What a locked keeper says, its double quotes included; empty for a kind
// without a refusal.
std::string keeperRefusal(int32_t kind);

// Fills the weighted table with the chest's rarity weights (outcomes 1 to 6)
// for the New Game+ count and, at 0 or below, the land's base level.
void fillTreasureWeights(const std::string& table, int32_t newGamePlusCount, int32_t baseLevel);

}  // namespace keld::npcs
