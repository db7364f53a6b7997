#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "engine/app/AppConfig.h"
#include "engine/data/Data2.h"

namespace keld {
namespace {

namespace fs = std::filesystem;

class AppConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("keld_appconfig_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        file = folder / AppConfig::kFileName;
    }
    void TearDown() override { fs::remove_all(folder); }

    void write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::string read() const {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    Data2 readTree() const {
        Data2 tree;
        EXPECT_TRUE(tree.parse(read())) << read();
        return tree;
    }
    // Every known key with its documentation, and the version.
    void expectComplete(const Data2& tree) const {
        for (int i = 0; i < AppConfig::kKeyCount; ++i) {
            const char* name = AppConfig::kKeys[i].name;
            EXPECT_TRUE(tree.has(name)) << name;
            EXPECT_TRUE(tree.findString(std::string(name) + AppConfig::kDocumentationSuffix)) << name;
        }
        ASSERT_TRUE(tree.has("version"));
        EXPECT_GE(tree.find("version")->intValue(), AppConfig::kVersion);
    }

    fs::path folder;
    fs::path file;
};

TEST_F(AppConfigTest, MissingOrCorruptFileGetsTheDefaults) {
    const std::string cases[] = {
        "",                          // missing
        "{\"disableRkServer\": 1",  // cut short
        "[1, 2, 3]",                 // not an object
        "\x01\x02\xff garbage",
        std::string(AppConfig::kMaxFileBytes + 10, ' '),  // too large to read
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        fs::remove(file);
        if (i > 0) write(cases[i]);
        AppConfig config;
        EXPECT_TRUE(config.load(folder.string()));
        EXPECT_FALSE(config.getBool("disableRkServer"));
        Data2 tree = readTree();
        expectComplete(tree);
        EXPECT_EQ(tree.find("disableRkServer")->intValue(), 0);
    }
}

TEST_F(AppConfigTest, UpgradeAddsMissingKeysAndKeepsValues) {
    write(R"({"version": 0, "disableRkServer": 1, "someoneElsesKey": "kept",
              "firebaseProxyServerForce": "not a number"})");
    AppConfig config;
    ASSERT_TRUE(config.load(folder.string()));
    EXPECT_TRUE(config.getBool("disableRkServer"));
    EXPECT_FALSE(config.getBool("firebaseProxyServerForce")) << "a value of the wrong kind is the default";
    Data2 tree = readTree();
    expectComplete(tree);
    EXPECT_EQ(tree.find("version")->intValue(), AppConfig::kVersion);
    EXPECT_EQ(tree.find("disableRkServer")->intValue(), 1);
    ASSERT_TRUE(tree.findString("someoneElsesKey"));

    // A file written by a newer program keeps its version.
    write(R"({"version": 99})");
    ASSERT_TRUE(config.load(folder.string()));
    EXPECT_EQ(readTree().find("version")->intValue(), 99);

    // A complete file is read, not rewritten.
    const std::string before = read();
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const auto stamp = fs::last_write_time(file);
    ASSERT_TRUE(config.load(folder.string()));
    EXPECT_EQ(fs::last_write_time(file), stamp);
    EXPECT_EQ(read(), before);
}

TEST_F(AppConfigTest, TextValuesKeepTheirKindAndRoundTrip) {
    struct Case {
        const char* file;
        const char* machine;
    };
    const Case cases[] = {
        {"", ""},
        {R"({"deviceMachine": "iPad6,11"})", "iPad6,11"},
        {R"({"deviceMachine": 7})", ""},  // a number where a text belongs is the default
        {R"({"deviceMachine": ["x"]})", ""},
        {R"({"deviceMachine": "\u00e9\"; rm -rf /"})", "\xc3\xa9\"; rm -rf /"},  // kept as text, nothing more
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fs::remove(file);
        if (c.file[0]) write(c.file);
        AppConfig config;
        ASSERT_TRUE(config.load(folder.string()));
        EXPECT_EQ(config.getText("deviceMachine"), c.machine);
        EXPECT_EQ(config.getInt("deviceMachine"), 0);
        const Data2 tree = readTree();
        expectComplete(tree);
        ASSERT_TRUE(tree.findString("deviceMachine")) << "written back as a text";
    }
    AppConfig config;
    ASSERT_TRUE(config.load(folder.string()));
    ASSERT_TRUE(config.setText("deviceMachine", "iPhone15,2"));
    AppConfig reread;
    ASSERT_TRUE(reread.load(folder.string()));
    EXPECT_EQ(reread.getText("deviceMachine"), "iPhone15,2");
    EXPECT_EQ(reread.getText("unknownKey"), "");
    EXPECT_EQ(reread.getText("disableRkServer"), "") << "a number is no text";
}

bool halfWriter(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    return false;  // the write stopped midway
}

TEST_F(AppConfigTest, InterruptedWriteLeavesTheOldFileWhole) {
    AppConfig config;
    ASSERT_TRUE(config.load(folder.string()));
    ASSERT_TRUE(config.setInt("disableRkServer", 1));
    const std::string good = read();

    config.setByteWriter(&halfWriter);
    EXPECT_FALSE(config.setInt("disableRkServer", 0));
    EXPECT_EQ(read(), good);
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename(), AppConfig::kFileName) << "the torn temporary file is removed";
    }

    AppConfig reread;
    ASSERT_TRUE(reread.load(folder.string()));
    EXPECT_TRUE(reread.getBool("disableRkServer"));
}

}  // namespace
}  // namespace keld
