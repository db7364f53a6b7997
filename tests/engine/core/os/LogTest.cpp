#include "engine/core/os/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/LogCapture.h"

TEST(Log, ErrorLineCarriesFileStemFunctionAndLine) {
    keld::test::LogCapture cap;
    keld::logError("/src/engine/data/DataManager.cpp", "save", 42, "failed %d", 7);
    keld::logMessage("plain %s", "text");
    const std::vector<std::string> captured = cap.lines();
    ASSERT_EQ(captured.size(), 2u);
    EXPECT_EQ(captured[0], "ERROR - DataManager::save::42 - failed 7");
    EXPECT_EQ(captured[1], "plain text");
}

TEST(Log, LongMessagesAreNotCut) {
    keld::test::LogCapture cap;
    std::string big(5000, 'x');
    keld::logMessage("%s", big.c_str());
    const std::vector<std::string> captured = cap.lines();
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0], big);
}

TEST(LogDeathTest, FatalAssertLogsWhereAndAborts) {
    keld::fatalAssert(true);
    EXPECT_DEATH(keld::fatalAssert(false), "ERROR - LogTest::.*fatal assertion failed");
}
