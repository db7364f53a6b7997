// bootup_graphics_prefs.dat: what the reader keeps, and a write that
// replaces the file whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/files/FileLocations.h"
#include "engine/graphics/context/BootGraphicsPrefs.h"

namespace keld {
namespace {

TEST(BootGraphicsPrefs, ReadsShortLinesWithABar) {
    const std::string long128 = "k|" + std::string(126, 'v');      // 128 characters
    const std::string long127 = "j|" + std::string(125, 'w');      // 127 characters
    const std::string text = "shadows_mode|2\n"
                             "a|b|c\r\n"
                             "\n   \t \n"
                             "no bar\n"
                             "lighting|0\n"
                             "lighting|1\n" +
                             long128 + "|tail|x\n" + long127 + "\n" + "last|end";
    GraphicsPrefs prefs;
    parseBootGraphicsPrefs(text, prefs);
    EXPECT_EQ(prefs["shadows_mode"], "2");
    EXPECT_EQ(prefs["a"], "b|c");  // further bars belong to the value
    EXPECT_EQ(prefs["lighting"], "1");
    EXPECT_EQ(prefs.count("k"), 0u);     // skipped whole:
    EXPECT_EQ(prefs.count("tail"), 0u);  // its tail is never read as a line
    EXPECT_EQ(prefs["j"].size(), 125u);
    EXPECT_EQ(prefs["last"], "end");
    EXPECT_EQ(prefs.size(), 5u);
}

class BootGraphicsPrefsFile : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/keld_prefs_XXXXXX";
        folder = mkdtemp(pattern);
        File::setDocumentsDirectory(folder);
        resetBootGraphicsPrefs();
    }
    void TearDown() override {
        resetBootGraphicsPrefs();
        File::setDocumentsDirectory("");
        std::filesystem::remove_all(folder);
    }
    std::string fileText() {
        std::ifstream in(folder + "/" + kBootGraphicsPrefsFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string folder;
};

TEST_F(BootGraphicsPrefsFile, WritesInKeyOrderAndReadsBack) {
    EXPECT_TRUE(readBootGraphicsPrefs().empty());  // no file yet
    ASSERT_TRUE(writeBootGraphicsPrefs({{"shadows_mode", "2"}, {"lighting", "1"}, {"config_graphics", "a|b"}}));
    EXPECT_EQ(fileText(), "config_graphics|a|b\nlighting|1\nshadows_mode|2\n");
    // A shorter map replaces the file, never appends to it.
    ASSERT_TRUE(writeBootGraphicsPrefs({{"lighting", "0"}}));
    EXPECT_EQ(fileText(), "lighting|0\n");
    // The replace leaves no temporary file behind.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
    resetBootGraphicsPrefs();
    EXPECT_EQ(readBootGraphicsPrefs().at("lighting"), "0");
    // Writing the map it holds keeps it.
    EXPECT_TRUE(writeBootGraphicsPrefs(readBootGraphicsPrefs()));
    EXPECT_EQ(fileText(), "lighting|0\n");
}

// The prefs kept in memory are those of the documents folder they were read
// from or written to: another folder reads its own file (or none), never
// what the first one held.
TEST_F(BootGraphicsPrefsFile, AnotherDocumentsFolderReadsItsOwnPrefs) {
    ASSERT_TRUE(writeBootGraphicsPrefs({{"shadows_mode", "2"}}));
    char pattern[] = "/tmp/keld_prefs_other_XXXXXX";
    const std::string other = mkdtemp(pattern);
    File::setDocumentsDirectory(other);
    EXPECT_TRUE(readBootGraphicsPrefs().empty());
    ASSERT_TRUE(writeBootGraphicsPrefs({{"lighting", "1"}}));
    File::setDocumentsDirectory(folder);
    EXPECT_EQ(readBootGraphicsPrefs(), (GraphicsPrefs{{"shadows_mode", "2"}}));
    File::setDocumentsDirectory("");
    EXPECT_TRUE(readBootGraphicsPrefs().empty());
    File::setDocumentsDirectory(other);
    EXPECT_EQ(readBootGraphicsPrefs(), (GraphicsPrefs{{"lighting", "1"}}));
    // Without a documents folder nothing is written, and what was set is
    // still what is read.
    File::setDocumentsDirectory("");
    EXPECT_FALSE(writeBootGraphicsPrefs({{"ssao", "1"}}));
    EXPECT_EQ(readBootGraphicsPrefs(), (GraphicsPrefs{{"ssao", "1"}}));
    File::setDocumentsDirectory(folder);
    std::filesystem::remove_all(other);
}

TEST_F(BootGraphicsPrefsFile, AnOversizedFileIsIgnored) {
    std::ofstream out(folder + "/" + kBootGraphicsPrefsFile, std::ios::binary);
    const std::string line = "key|value\n";
    for (int i = 0; i < 200000; ++i) out << line;
    out.close();
    EXPECT_TRUE(readBootGraphicsPrefs().empty());
}

}  // namespace
}  // namespace keld
