// keld_item_dump: the golden runes, the same in two processes and in this
// one, and its refusal of bad arguments.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "engine/core/math/Random.h"
#include "tools/item_generator/ItemDump.h"

namespace keld {
namespace {

struct ItemDumpRun {
    int status = -1;
    std::string output;
};

ItemDumpRun runItemDump(const std::string& arguments) {
    ItemDumpRun run;
    FILE* pipe = ::popen((std::string(KELD_ITEM_DUMP) + " " + arguments + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string goldenRuneDumps() {
    std::ifstream in(std::string(KELD_TEST_DATA_DIR) + "/game/equipment/runes.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ItemDumpProgram, TheGoldenRunesComeOutAlikeInEveryProcess) {
    const std::string golden = goldenRuneDumps();
    ASSERT_FALSE(golden.empty());
    const char* arguments = "--seed 1,7,123456 --level 1,2,3,4,5,6 --location 3";
    for (int32_t run = 0; run < 2; ++run) {
        const ItemDumpRun dump = runItemDump(arguments);
        ASSERT_EQ(dump.status, 0) << dump.output;
        EXPECT_EQ(dump.output, golden) << "run " << run;
    }
    // The same items in this process, whatever the local stream held before.
    const int32_t savedSeed = getLocalRandomSeed();
    seedLocalRandom(555);
    std::string here;
    {
        const itemtools::StandInCampaign campaign;
        itemtools::DumpRequest request;
        std::string error;
        ASSERT_TRUE(itemtools::parseDumpArguments(
            {"--seed", "1,7,123456", "--level", "1,2,3,4,5,6", "--location", "3"}, request, error));
        here = itemtools::runDump(request);
    }
    seedLocalRandom(savedSeed);
    EXPECT_EQ(here, golden);
}

TEST(ItemDumpProgram, BadArgumentsAreRefusedWithAMessage) {
    const ItemDumpRun dump = runItemDump("--seed 1 --level x --location 3");
    EXPECT_NE(dump.status, 0);
    EXPECT_EQ(dump.output.rfind("keld_item_dump: --level: not a whole number", 0), 0u) << dump.output;

    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--seed", "1", "--level", "1"},
        {"--seed", "1", "--location", "3"},
        {"--level", "1", "--location", "3"},
        {"--seed", "1,", "--level", "1", "--location", "3"},
        {"--seed", "1", "--level", "99999999999", "--location", "3"},
        {"--seed", "1", "--level", "1", "--location", "3", "--race"},
        {"--seed", "1", "--level", "1", "--location", "3", "--colour", "2"},
        {"--seed", "1", "--level", "1", "--location", "3q"},
        {"--seed", "", "--level", "1", "--location", "3"}};
    for (const auto& arguments : bad) {
        itemtools::DumpRequest request;
        std::string error;
        EXPECT_FALSE(itemtools::parseDumpArguments(arguments, request, error)) << arguments.size();
        EXPECT_FALSE(error.empty());
    }
    itemtools::DumpRequest request;
    std::string error;
    ASSERT_TRUE(itemtools::parseDumpArguments({"--seed", "3,-1", "--level", "2", "--location", "7", "--race", "1",
                                               "--evil", "--family", "4", "--starter", "2"},
                                              request, error))
        << error;
    EXPECT_EQ(request.seeds, (std::vector<int32_t>{3, -1}));
    EXPECT_EQ(request.levels, std::vector<int32_t>{2});
    EXPECT_EQ(request.location, 7);
    EXPECT_EQ(request.race, 1);
    EXPECT_TRUE(request.evil);
    EXPECT_EQ(request.family, 4);
    EXPECT_EQ(request.starter, 2);
}

}  // namespace
}  // namespace keld
