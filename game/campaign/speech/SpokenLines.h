#pragma once
// What the people of the castle and of held outposts say. At an outpost the
// line depends on the speaker and the attack; elsewhere on the campaign's
// stage (one per main mission, 0-49, and the final stage) and the speaker's
// group. A kind repeats no line until all its lines were said since the last
// clearSpokenLines. Lines draw from the local stream only. Game thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace keld {

constexpr int32_t kOutpostVillagerSpeech = 5022;
constexpr int32_t kSoldierSpeech = 5024;
constexpr int32_t kBelieverSpeech = 5025;
constexpr int32_t kOutpostCaptainSpeech = 5026;

constexpr int32_t kSpeechStageCount = 51;
constexpr int32_t kFinalSpeechStage = 50;
// Believers, soldiers, townsfolk.
constexpr int32_t kSpeakerGroupCount = 3;
constexpr int32_t kBelieverGroup = 0;
constexpr int32_t kSoldierGroup = 1;
constexpr int32_t kTownsfolkGroup = 2;

// A list of lines in the constant tables, in order.
struct SpokenLineList {
    const char* const* texts = nullptr;
    int32_t count = 0;
};

// The stage's list of a speaker group; empty outside the table.
SpokenLineList stageSpokenLines(int32_t stage, int32_t group);
// The outpost list of a kind in an attack state; empty for kinds without one.
SpokenLineList outpostSpokenLines(int32_t kind, bool underAttack);
int32_t speakerGroup(int32_t kind);
// The stage the current main mission gives: its index in 0-49 unless its
// level is the endless defence, else the final stage.
int32_t currentSpeechStage();

// A line for the kind (empty when it has nothing to say here).
std::string pickSpokenLine(int32_t kind);
// The current stage's lines of the kind's group, as a new list.
std::vector<std::string> buildSpokenLines(int32_t kind);
// Every line can be said again.
void clearSpokenLines();
// The game-wide record: kind -> bit i set when line i of its list was said.
const std::map<int32_t, uint32_t>& spokenLineRecord();

}  // namespace keld
