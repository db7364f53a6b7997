// The people's lines: the tables' sizes, the choice by place, stage and
// speaker, the no-repeat record and the streams a pick draws from.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "game/campaign/speech/SpokenLines.h"
#include "support/GameDoubles.h"

namespace keld {
namespace {

using test::TestGameState;

constexpr int32_t kTownsfolk = 5023;
constexpr int32_t kOtherTownsfolk = 5027;

class SpokenLinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        clearSpokenLines();
        seedRandom(3);
        seedLocalRandom(9);
        state_.landKind = 0;
        setStage(0);
    }
    void TearDown() override { clearSpokenLines(); }
    void setStage(int32_t index) { state_.profile["mainMissionIndex"] = index; }
    void atOutpost(bool underAttack) {
        state_.landKind = 2;
        state_.landUnderAttack = underAttack;
    }
    static std::vector<std::string> texts(SpokenLineList list) {
        return std::vector<std::string>(list.texts, list.texts + list.count);
    }

    TestGameState state_;
};

TEST_F(SpokenLinesTest, TablesHoldEveryLine) {
    int32_t total = 0;
    std::set<std::string> distinct;
    for (int32_t stage = 0; stage < kSpeechStageCount; ++stage) {
        for (int32_t group = 0; group < kSpeakerGroupCount; ++group) {
            const SpokenLineList list = stageSpokenLines(stage, group);
            EXPECT_GE(list.count, 1) << stage;
            EXPECT_LE(list.count, 3) << stage;
            for (const std::string& t : texts(list)) {
                EXPECT_FALSE(t.empty());
                distinct.insert(t);
            }
            total += list.count;
        }
    }
    EXPECT_EQ(total, 181);
    EXPECT_EQ(distinct.size(), 172u);
    EXPECT_EQ(stageSpokenLines(kSpeechStageCount, 0).count, 0);
    EXPECT_EQ(stageSpokenLines(0, kSpeakerGroupCount).count, 0);

    struct Outpost {
        int32_t kind;
        bool underAttack;
        int32_t count;
        const char* first;
    };
    const Outpost outposts[] = {
        {5022, true, 9, "Please, save us!"},
        {5022, false, 12, "Sometimes I wonder if a life like this is even worth living anymore..."},
        {5024, true, 5, "The enemies are just outside!"},
        {5024, false, 8, "Peace and quiet. Hopefully it'll stay this way..."},
        {5026, true, 2, "The enemies are just outside - say the word and I'll have the men ready!"},
        {5026, false, 2, "No enemies in sight, everything is secure here."},
        {5025, true, 0, nullptr},
        {5025, false, 0, nullptr},
        {5023, false, 0, nullptr},
    };
    for (const Outpost& o : outposts) {
        const SpokenLineList list = outpostSpokenLines(o.kind, o.underAttack);
        EXPECT_EQ(list.count, o.count) << o.kind;
        if (o.first) EXPECT_STREQ(list.texts[0], o.first);
    }
    EXPECT_STREQ(stageSpokenLines(kFinalSpeechStage, kTownsfolkGroup).texts[2],
                 "Everyone is rejoicing, but my family is lost... I'm not sure I wouldn't rather be dead and with them.");
    EXPECT_STREQ(stageSpokenLines(28, kBelieverGroup).texts[1],
                 "It shouldn't come as a surprise that the King has fallen, for he was a betrayer!");
}

TEST_F(SpokenLinesTest, OnlyLineIsSaidEveryTime) {
    setStage(2);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(pickSpokenLine(kSoldierSpeech),
                  "The sun is setting but no one can sleep... how are we supposed to sleep with those things at our "
                  "doorstep!?");
    }
}

TEST_F(SpokenLinesTest, EachKindKeepsItsOwnRecord) {
    const std::vector<std::string> lines = texts(stageSpokenLines(0, kTownsfolkGroup));
    std::set<std::string> said;
    for (int32_t i = 0; i < 3; ++i) said.insert(pickSpokenLine(kOutpostVillagerSpeech));
    EXPECT_EQ(said, std::set<std::string>(lines.begin(), lines.end()));
    const std::string other = pickSpokenLine(kTownsfolk);
    pickSpokenLine(kOtherTownsfolk);
    const auto& record = spokenLineRecord();
    ASSERT_EQ(record.size(), 3u);
    EXPECT_EQ(record.at(kOutpostVillagerSpeech), 0b111u);
    ASSERT_EQ(__builtin_popcount(record.at(kTownsfolk)), 1);
    EXPECT_EQ(__builtin_popcount(record.at(kOtherTownsfolk)), 1);
    EXPECT_EQ(lines[__builtin_ctz(record.at(kTownsfolk))], other);
}

TEST_F(SpokenLinesTest, OutpostLinesFollowTheAttack) {
    atOutpost(true);
    EXPECT_EQ(pickSpokenLine(kBelieverSpeech), "");
    EXPECT_EQ(pickSpokenLine(kTownsfolk), "");
    EXPECT_TRUE(spokenLineRecord().empty());
    const std::vector<std::string> underAttack = texts(outpostSpokenLines(kOutpostCaptainSpeech, true));
    const std::string captain = pickSpokenLine(kOutpostCaptainSpeech);
    EXPECT_NE(std::find(underAttack.begin(), underAttack.end(), captain), underAttack.end());

    atOutpost(false);
    const std::vector<std::string> lines = texts(outpostSpokenLines(kOutpostVillagerSpeech, false));
    std::set<std::string> said;
    for (int32_t i = 0; i < 12; ++i) said.insert(pickSpokenLine(kOutpostVillagerSpeech));
    EXPECT_EQ(said.size(), 12u);
    EXPECT_EQ(said, std::set<std::string>(lines.begin(), lines.end()));
    // All said: fresh random picks, the record stays full.
    std::set<std::string> later;
    for (int32_t i = 0; i < 60; ++i) later.insert(pickSpokenLine(kOutpostVillagerSpeech));
    EXPECT_GT(later.size(), 1u);
    for (const std::string& t : later) EXPECT_EQ(said.count(t), 1u);
    EXPECT_EQ(spokenLineRecord().at(kOutpostVillagerSpeech), 0xFFFu);
}

// Each pick takes the r-th of the lines not yet said, in list order, r drawn
// over their count; a full record draws over the whole list.
TEST_F(SpokenLinesTest, PickTakesTheDrawnRemainingLine) {
    atOutpost(false);
    const std::vector<std::string> lines = texts(outpostSpokenLines(kOutpostVillagerSpeech, false));
    for (int32_t seed : {1, 2, 3, 4, 5}) {
        clearSpokenLines();
        seedLocalRandom(seed);
        std::vector<std::string> picked;
        for (int32_t i = 0; i < 14; ++i) picked.push_back(pickSpokenLine(kOutpostVillagerSpeech));
        seedLocalRandom(seed);
        std::vector<int32_t> remaining;
        for (int32_t i = 0; i < 12; ++i) remaining.push_back(i);
        for (int32_t i = 0; i < 14; ++i) {
            std::string expected;
            if (remaining.empty()) {
                expected = lines[static_cast<size_t>(localRandomInt(0, 11))];
            } else {
                const auto at = remaining.begin() + localRandomInt(0, static_cast<int32_t>(remaining.size()) - 1);
                expected = lines[static_cast<size_t>(*at)];
                remaining.erase(at);
            }
            EXPECT_EQ(picked[static_cast<size_t>(i)], expected) << "seed " << seed << " pick " << i;
        }
    }
}

TEST_F(SpokenLinesTest, StageFollowsTheMainMission) {
    const std::vector<std::string> finalSoldiers = texts(stageSpokenLines(kFinalSpeechStage, kSoldierGroup));
    struct Case {
        int32_t index;
        bool endless;
        int32_t stage;
    };
    const Case cases[] = {{0, false, 0},  {10, false, 10}, {49, false, 49}, {10, true, kFinalSpeechStage},
                          {50, false, kFinalSpeechStage}, {60, false, kFinalSpeechStage},
                          {-1, false, kFinalSpeechStage}};
    for (const Case& c : cases) {
        setStage(c.index);
        state_.missionEndless = c.endless;
        EXPECT_EQ(currentSpeechStage(), c.stage) << c.index;
        EXPECT_EQ(buildSpokenLines(kSoldierSpeech), texts(stageSpokenLines(c.stage, kSoldierGroup)));
        EXPECT_EQ(buildSpokenLines(kBelieverSpeech), texts(stageSpokenLines(c.stage, kBelieverGroup)));
        EXPECT_EQ(buildSpokenLines(kOutpostVillagerSpeech), texts(stageSpokenLines(c.stage, kTownsfolkGroup)));
    }
    setStage(10);
    state_.missionEndless = true;
    const std::string line = pickSpokenLine(kSoldierSpeech);
    EXPECT_NE(std::find(finalSoldiers.begin(), finalSoldiers.end(), line), finalSoldiers.end());
}

TEST_F(SpokenLinesTest, ClearingLetsEveryLineBeSaidAgain) {
    for (int32_t round = 0; round < 2; ++round) {
        std::set<std::string> said;
        for (int32_t i = 0; i < 3; ++i) said.insert(pickSpokenLine(kBelieverSpeech));
        EXPECT_EQ(said.size(), 3u);
        clearSpokenLines();
        EXPECT_TRUE(spokenLineRecord().empty());
    }
}

TEST_F(SpokenLinesTest, PicksDrawOnlyFromTheLocalStream) {
    const int32_t sync = randomDrawCount();
    const int32_t local = localRandomDrawCount();
    const int32_t kinds[] = {5022, 5023, 5024, 5025, 5026, 5027};
    for (int32_t i = 0; i < 1000; ++i) {
        if (i % 100 == 0) clearSpokenLines();
        if (i == 500) atOutpost(false);
        setStage(i % 51);
        pickSpokenLine(kinds[i % 6]);
    }
    EXPECT_EQ(randomDrawCount(), sync);
    EXPECT_GT(localRandomDrawCount(), local);
}

TEST_F(SpokenLinesTest, SameLocalSeedSameLines) {
    auto run = [this] {
        clearSpokenLines();
        seedLocalRandom(31);
        atOutpost(false);
        std::string out;
        for (int32_t i = 0; i < 20; ++i) out += pickSpokenLine(kOutpostVillagerSpeech) + "|";
        return out;
    };
    EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace keld
