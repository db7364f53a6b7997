#include "engine/data/Data.h"
#include "engine/data/Data2.h"
#include "engine/data/DataFile.h"
#include "engine/data/GlobalUIVariables.h"
#include "engine/files/BundleIndex.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace keld;

namespace {

const std::string kLayout = "layout";

// Data files load from the bundle: a temporary one holding the fixture and
// whatever a test writes.
std::filesystem::path bundleDir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("keld_data_bundle_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        std::filesystem::copy_file(std::string(KELD_TEST_DATA_DIR) + "/data/layout.keld", d / "layout.keld",
                                   std::filesystem::copy_options::overwrite_existing);
        File::setResourceRoot(d.string());
        return d;
    }();
    return dir;
}

std::filesystem::path writeTemp(const std::string& name, const std::string& content) {
    auto path = bundleDir() / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

struct BundleCleanup : ::testing::Environment {
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(bundleDir(), ec);
        File::setResourceRoot("");
    }
};
const auto* const cleanup = ::testing::AddGlobalTestEnvironment(new BundleCleanup);

}  // namespace

TEST(DataFile, LoadMakesCurrentAndReadsVersion) {
    bundleDir();
    const Data* file = loadDataFile(kLayout);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(currentDataFile(), file);
    EXPECT_EQ(currentDataFileName(), kLayout + ".keld");
    EXPECT_EQ(currentDataFileVersion(), 2);
    // Given with its extension, the name is the same file.
    EXPECT_EQ(loadDataFile(kLayout + ".keld"), file);
}

TEST(DataFile, SecondLoadDoesNotParseAgain) {
    auto path = writeTemp("cache_test.keld", "<k><version>1</version></k>");
    const Data* first = loadDataFile("cache_test");
    ASSERT_NE(first, nullptr);
    std::ofstream(path, std::ios::binary) << "<k><version>9</version></k>";
    const Data* second = loadDataFile("cache_test.keld");
    EXPECT_EQ(second, first);
    EXPECT_EQ(currentDataFileVersion(), 1);  // still the first parse
    std::filesystem::remove(path);
}

TEST(DataFile, MissingOrBrokenFileLeavesNoCurrentFile) {
    bundleDir();
    auto broken = writeTemp("broken_test.keld", "<k><version>1</k>");
    for (std::string name : {"missing_test", "broken_test"}) {
        loadDataFile(kLayout);
        EXPECT_EQ(loadDataFile(name), nullptr) << name;
        EXPECT_EQ(currentDataFile(), nullptr);
        EXPECT_EQ(currentDataFileVersion(), 0);
        EXPECT_EQ(findDataFileScene("hud"), nullptr);  // not found in the previous file
    }
    // A failed load is not cached: the file is read again once it is fixed.
    std::ofstream(broken, std::ios::binary) << "<k><version>5</version></k>";
    EXPECT_NE(loadDataFile("broken_test"), nullptr);
    EXPECT_EQ(currentDataFileVersion(), 5);
    std::filesystem::remove(broken);
}

TEST(DataFile, ScopedSwitchRestoresTheCurrentFile) {
    bundleDir();
    auto other = writeTemp("other_test.keld", "<k><version>7</version></k>");
    const Data* layout = loadDataFile(kLayout);
    {
        ScopedDataFile scope("other_test");
        EXPECT_EQ(currentDataFileVersion(), 7);
        EXPECT_EQ(findDataFileScene("hud"), nullptr);
    }
    EXPECT_EQ(currentDataFile(), layout);
    EXPECT_EQ(currentDataFileName(), kLayout + ".keld");
    EXPECT_EQ(currentDataFileVersion(), 2);
    std::filesystem::remove(other);
}

TEST(DataFile, SceneAndObjectLookups) {
    bundleDir();
    ASSERT_NE(loadDataFile(kLayout), nullptr);
    const Data* hud = findDataFileScene("hud");
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(findDataFileSceneAlt("hud"), hud);
    const Data* spark = findDataFileScene("spark");  // name as an element
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->child("objects").child("rate").intValue(), 30);
    EXPECT_EQ(findDataFileScene("Hud"), nullptr);  // exact, case-sensitive
    EXPECT_EQ(findDataFileScene(""), nullptr);

    const Data* title = findDataFileObject(hud, "title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->child("self").child("ori").intValue(), 4);
    EXPECT_EQ(findDataFileObject(hud, "nothing"), nullptr);
    EXPECT_EQ(findDataFileObject(nullptr, "title"), nullptr);

    auto lights = findSceneObjectsByKey(hud, "type", "light");
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_EQ(lights[0]->child("name").text(), "glow");
    EXPECT_EQ(lights[1]->child("name").text(), "lamp");
    EXPECT_TRUE(findSceneObjectsByKey(nullptr, "type", "light").empty());

    EXPECT_EQ(platformKey(), "plat_linux");
    EXPECT_FALSE(isEnabledOnPlatform(*lights[0]));
    EXPECT_TRUE(isEnabledOnPlatform(*lights[1]));
}

TEST(DataFile, GlobalUIVariables) {
    Data entry;
    ASSERT_TRUE(entry.parseMarkup(R"(<o name="vars" type="globaluivariables" guiv_margin="12" guiv_gap="4.5"/>)"));
    setGlobalUIVariables(entry);
    EXPECT_EQ(lookupGlobalUIVariable("guiv_margin", false), "12");
    EXPECT_EQ(lookupGlobalUIVariable("guiv_gap", true), "4.5");
    EXPECT_EQ(lookupGlobalUIVariable("name", false), "");  // name and type are not variables
    EXPECT_EQ(lookupGlobalUIVariable("guiv_missing", true), "guiv_missing");
    EXPECT_EQ(lookupGlobalUIVariable("guiv_missing", false), "");
    Data later;
    later.child("guiv_margin").setText("20");
    setGlobalUIVariables(later);
    EXPECT_EQ(lookupGlobalUIVariable("guiv_margin", false), "20");
    EXPECT_EQ(lookupGlobalUIVariable("guiv_gap", false), "4.5");
}

TEST(Data, FromJson) {
    Data d;
    ASSERT_TRUE(d.fromJson(R"({"redeem":{"message":"","data":{"crystals":150,"rate":1.5,"flag":true,)"
                           R"("items":[{"id":1},{"id":2}],"big":9007199254740993,"nested":[[1],[2]],"none":null}}})"));
    const Data& data = d.child("redeem").child("data");
    EXPECT_EQ(data.child("crystals").intValue(), 150);
    EXPECT_EQ(data.child("crystals").text(), "150");
    EXPECT_DOUBLE_EQ(data.child("rate").doubleValue(), 1.5);
    EXPECT_EQ(data.child("flag").intValue(), 1);
    EXPECT_EQ(data.child("items").count(), 2);
    EXPECT_EQ(data.child("items").element(1).child("id").intValue(), 2);
    EXPECT_EQ(data.child("big").text(), "9007199254740993");
    EXPECT_EQ(data.child("big").intValue(), 2147483647);
    EXPECT_EQ(data.child("nested").count(), 2);
    EXPECT_TRUE(data.child("nested").element(1).empty());
    EXPECT_TRUE(data.has("none"));
    EXPECT_TRUE(d.child("redeem").has("message"));

    EXPECT_FALSE(d.fromJson("{not json"));
    EXPECT_TRUE(d.empty());
}

TEST(Data2, LoadFile) {
    auto path = writeTemp("load_test.json", "{\"k\":[1,2]}");
    Data2 v;
    ASSERT_TRUE(v.loadFile("load_test.json", 0));
    EXPECT_EQ(v.member("k").size(), 2);
    ASSERT_TRUE(v.loadFile(path.string(), 2));
    EXPECT_EQ(v.member("k").size(), 2);
    EXPECT_FALSE(v.loadFile("/nonexistent/keld.json", 2));
    EXPECT_TRUE(v.isNull());
    std::filesystem::remove(path);

    Data markup;
    EXPECT_TRUE(markup.loadMarkupFile(std::string(KELD_TEST_DATA_DIR) + "/data/layout.keld", 2));
    EXPECT_EQ(markup.child("version").intValue(), 2);
    EXPECT_TRUE(markup.loadMarkupFile("layout.keld"));
    EXPECT_EQ(markup.child("version").intValue(), 2);
    EXPECT_FALSE(markup.loadMarkupFile("missing.keld"));
    EXPECT_TRUE(markup.empty());
}
