// The golden weapons and shields of keld_item_dump: every section of the
// file (its arguments on a "# " line) dumped again in this process, and one
// section in two runs of the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>

#include "engine/core/math/Random.h"
#include "tools/item_generator/ItemDump.h"

namespace keld {
namespace {

struct GoldenSection {
    std::vector<std::string> arguments;
    std::string dump;
};

std::vector<GoldenSection> goldenHandSections() {
    std::ifstream in(std::string(KELD_TEST_DATA_DIR) + "/game/equipment/hands.txt", std::ios::binary);
    std::vector<GoldenSection> sections;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("# ", 0) == 0) {
            GoldenSection section;
            std::istringstream words(line.substr(2));
            for (std::string word; words >> word;) section.arguments.push_back(word);
            sections.push_back(std::move(section));
        } else if (!sections.empty()) {
            sections.back().dump += line + "\n";
        }
    }
    // Each section ends with a blank line of the file.
    for (GoldenSection& s : sections) {
        if (!s.dump.empty()) s.dump.pop_back();
    }
    return sections;
}

std::string handDumpProgram(const std::vector<std::string>& arguments, int& status) {
    std::string command = KELD_ITEM_DUMP;
    for (const std::string& a : arguments) command += " " + a;
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    const int raw = ::pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

TEST(HandDump, TheGoldenWeaponsAndShieldsComeOutAgain) {
    const std::vector<GoldenSection> sections = goldenHandSections();
    ASSERT_GE(sections.size(), 20u);
    const int32_t savedSeed = getLocalRandomSeed();
    seedLocalRandom(555);
    {
        const itemtools::StandInCampaign campaign;
        for (const GoldenSection& section : sections) {
            itemtools::DumpRequest request;
            std::string error;
            ASSERT_TRUE(itemtools::parseDumpArguments(section.arguments, request, error)) << error;
            // Every golden shield names its race: no synchronised draw.
            EXPECT_TRUE(request.location != 1 || request.race != -1);
            EXPECT_EQ(itemtools::runDump(request), section.dump) << section.arguments[3];
        }
    }
    seedLocalRandom(savedSeed);
}

TEST(HandDump, AGoldenSectionIsTheSameInTwoProcesses) {
    for (const GoldenSection& section : goldenHandSections()) {
        if (section.arguments != std::vector<std::string>{"--location", "0", "--family", "8", "--seed", "1", "--level", "1,3,6"})
            continue;
        for (int run = 0; run < 2; ++run) {
            int status = -1;
            EXPECT_EQ(handDumpProgram(section.arguments, status), section.dump) << "run " << run;
            EXPECT_EQ(status, 0);
        }
        return;
    }
    FAIL() << "no gun section";
}

}  // namespace
}  // namespace keld
