// The purchase ledger as outside bytes: a round trip, records skipped for bad
// values, a file that cannot be read whole kept aside (never over an older
// copy) with its readable records used.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/linux/PlatformTestSupport.h"
#include "platform/linux/store/StoreLedger.h"

namespace keld::testing {
namespace {

using linux_platform::LedgerRecord;
using linux_platform::LedgerState;
using linux_platform::StoreLedger;

std::string ledgerSummary(const std::vector<LedgerRecord>& records) {
    std::string text;
    for (const LedgerRecord& r : records) {
        text += (text.empty() ? "" : ", ") + std::to_string(r.number) + " " + r.productId + " x" +
                std::to_string(r.quantity) + " " + StoreLedger::stateName(r.state) + (r.finished ? " done" : "");
    }
    return text;
}

class StoreLedgerTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(folder.path); }
    void writeLedger(const std::string& name, const std::string& text) {
        std::ofstream(folder.path / name, std::ios::binary) << text;
    }
    std::string readLedger(const std::string& name) {
        std::ifstream in(folder.path / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    TemporaryFolder folder;
};

TEST_F(StoreLedgerTest, RecordsSurviveARoundTripThroughTheFile) {
    StoreLedger ledger(folder.path.string());
    EXPECT_TRUE(ledger.load());
    ledger.add("gem \"quoted\"", 2, LedgerState::Purchased, 1700000000).finished = true;
    ledger.add("orb", 1, LedgerState::Purchasing, 5);
    ASSERT_TRUE(ledger.save());
    StoreLedger again(folder.text());
    EXPECT_TRUE(again.load());
    EXPECT_EQ(ledgerSummary(again.records()), "1 gem \"quoted\" x2 purchased done, 2 orb x1 purchasing");
    EXPECT_EQ(again.records()[0].time, 1700000000);
    EXPECT_EQ(again.nextNumber(), 3);
    EXPECT_FALSE(std::filesystem::exists(folder.path / "store_ledger.json.damaged"));
    // An empty ledger reads back as one.
    StoreLedger empty(folder.text() + "sub");
    std::filesystem::create_directories(folder.path / "sub");
    ASSERT_TRUE(empty.save());
    EXPECT_TRUE(empty.load());
    EXPECT_TRUE(empty.records().empty());
}

TEST_F(StoreLedgerTest, BadRecordsAreSkippedAndTheRestKept) {
    const char* text = R"({"version":1,"transactions":[
        {"number":1,"productId":"a","quantity":1,"state":"purchased","finished":1},
        {"number":2,"productId":"b","quantity":0,"state":"purchased"},
        {"number":3,"productId":"c","quantity":1,"state":"refunded"},
        {"number":4,"productId":"","quantity":1,"state":"failed"},
        {"number":0,"productId":"e","quantity":1,"state":"failed"},
        {"number":1,"productId":"f","quantity":1,"state":"failed"},
        {"number":7,"productId":"g","quantity":"2","state":"failed"},
        {"number":8,"productId":"h","quantity":3,"state":"restored"},
        "not a record", 12]})";
    bool whole = false;
    EXPECT_EQ(ledgerSummary(StoreLedger::parse(text, whole)), "1 a x1 purchased done, 8 h x3 restored");
    EXPECT_TRUE(whole);
}

TEST_F(StoreLedgerTest, ALedgerThatCannotBeReadWholeIsKeptAsideAndItsRecordsUsed) {
    const std::string cut = R"({"version":1,"transactions":[)"
                            R"({"number":1,"productId":"a{b","quantity":1,"state":"purchased","finished":0},)"
                            R"({"number":2,"productId":"c","quantity":2,"state":"purchased","finished":1},)"
                            R"({"number":3,"productId":"d","quan)";
    writeLedger("store_ledger.json", cut);
    writeLedger("store_ledger.json.damaged", "older");
    StoreLedger ledger(folder.text());
    EXPECT_FALSE(ledger.load());
    EXPECT_EQ(ledgerSummary(ledger.records()), "1 a{b x1 purchased, 2 c x2 purchased done");
    EXPECT_EQ(ledger.nextNumber(), 3);
    EXPECT_EQ(readLedger("store_ledger.json.damaged"), "older") << "an older copy is never overwritten";
    EXPECT_EQ(readLedger("store_ledger.json.damaged.1"), cut);
    EXPECT_EQ(ledger.damagedPath(), folder.text() + "store_ledger.json.damaged.1");
    // The next write replaces the file with what was readable.
    ASSERT_TRUE(ledger.save());
    StoreLedger again(folder.text());
    EXPECT_TRUE(again.load());
    EXPECT_EQ(ledgerSummary(again.records()), "1 a{b x1 purchased, 2 c x2 purchased done");
}

TEST_F(StoreLedgerTest, TextsThatAreNoLedgerGiveNoRecords) {
    for (const char* text : {"", "[]", "{}", "{\"transactions\":{}}", "{{{{", "\"", "}}}}"}) {
        bool whole = true;
        EXPECT_TRUE(StoreLedger::parse(text, whole).empty()) << text;
        EXPECT_FALSE(whole) << text;
    }
}

TEST(StoreLedgerMemory, WithoutAFolderNothingIsWritten) {
    StoreLedger ledger("");
    EXPECT_TRUE(ledger.load());
    ledger.add("a", 1, LedgerState::Purchased, 0);
    EXPECT_TRUE(ledger.save());
    EXPECT_EQ(ledger.path(), "");
    EXPECT_FALSE(std::filesystem::exists("store_ledger.json"));
}

}  // namespace
}  // namespace keld::testing
