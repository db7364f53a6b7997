// The profile's extras: the saved arena run, the developer settings, New
// Game+, the versus reset, the map-land queries and the test set-up.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

#include "engine/core/string/StringMap.h"
#include "game/app/state/ArenaSaveData.h"

namespace keld {
namespace {

// --- The arena run --------------------------------------------------------------

TEST(ArenaSaveDataTest, SavesItsFourValuesAndRestoresThemIntoAFreshRecord) {
    ArenaSaveData saved;
    EXPECT_EQ(saved.getClassName(), "ArenaSaveData");
    saved.currentRound = 3;
    saved.selectedHeroIndex = 2;
    saved.heroHp = 0.75f;
    saved.heroMana = 12.5f;
    const std::map<std::string, std::string> keys = unpackStringMap(saved.serializeProperties());
    EXPECT_EQ(keys.size(), 4u);

    ArenaSaveData restored;
    EXPECT_EQ(restored.currentRound, 0);
    EXPECT_EQ(restored.selectedHeroIndex, 0);
    EXPECT_EQ(restored.heroHp, 0.0f);
    EXPECT_EQ(restored.heroMana, 0.0f);
    restored.deserializeProperties(saved.serializeProperties());
    EXPECT_EQ(restored.currentRound, 3);
    EXPECT_EQ(restored.selectedHeroIndex, 2);
    EXPECT_EQ(restored.heroHp, 0.75f);
    EXPECT_EQ(restored.heroMana, 12.5f);
}

TEST(ArenaSaveDataTest, RefusesDamagedValuesOneByOne) {
    struct Case {
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"currentRound", "-1"},     {"currentRound", "2x"},     {"currentRound", "1.5"},
        {"currentRound", "99999999999"}, {"selectedHeroIndex", "-3"}, {"selectedHeroIndex", ""},
        {"heroHp", "nan"},          {"heroHp", "inf"},          {"heroHp", "-0.5"},
        {"heroMana", "1e40"},       {"heroMana", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        ArenaSaveData run;
        run.currentRound = 4;
        run.selectedHeroIndex = 1;
        run.heroHp = 5.0f;
        run.heroMana = 6.0f;
        std::map<std::string, std::string> values = {
            {"currentRound", "7"}, {"selectedHeroIndex", "2"}, {"heroHp", "8"}, {"heroMana", "9"}};
        values[c.key] = c.text;
        run.deserializeProperties(packStringMap(values));
        const std::string key = c.key;
        EXPECT_EQ(run.currentRound, key == "currentRound" ? 4 : 7);
        EXPECT_EQ(run.selectedHeroIndex, key == "selectedHeroIndex" ? 1 : 2);
        EXPECT_EQ(run.heroHp, key == "heroHp" ? 5.0f : 8.0f);
        EXPECT_EQ(run.heroMana, key == "heroMana" ? 6.0f : 9.0f);
    }
}

TEST(ArenaSaveDataTest, TextThatIsNoPackedMapChangesNothing) {
    for (const char* text : {"", "garbage", "\x01\x02"}) {
        ArenaSaveData run;
        run.currentRound = 2;
        run.deserializeProperties(text);
        EXPECT_EQ(run.currentRound, 2) << text;
    }
}

}  // namespace
}  // namespace keld
