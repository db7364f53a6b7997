#include "engine/files/BundleIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FileTestSupport.h"
#include "engine/files/KeldReadFile.h"
#include "engine/files/ReadHandle.h"

namespace keld {
namespace {

using test::FileStateTest;
using test::TempFolder;

class BundleIndexTest : public FileStateTest {
protected:
    // Adds a catalog marker and, unless `index` is null, the catalog's index asset.
    void addCatalog(const std::string& marker, const std::string& catalog, const char* index) {
        bundle.write(marker, "");
        if (index) bundle.write(catalog + ".xcassets/rkassetcatalog_" + catalog, index);
    }
    std::string redirectOf(const std::string& name) {
        const File::CatalogRedirect* r = File::findRedirect(name);
        return r ? r->catalog + "/" + r->asset : "";
    }
    TempFolder bundle;
};

TEST_F(BundleIndexTest, CatalogPrecedence) {
    struct Catalog {
        std::string name;
        const char* index;
    };
    struct Case {
        const char* what;
        std::vector<Catalog> catalogs;
        std::string name;
        std::string redirect;
    };
    const std::vector<Case> cases = {
        {"ui beats keld_textures listed after it",
         {{"keld_textures", "hero.png:::t\n"}, {"ui", "hero.png:::u\n"}}, "hero.png", "ui/u"},
        {"ui beats keld_textures listed before it",
         {{"a_ui", "hero.png:::u\n"}, {"keld_textures", "hero.png:::t\n"}}, "hero.png", "a_ui/u"},
        {"the first marker wins among the others",
         {{"b_ui", "hero.png:::b\n"}, {"a_ui", "hero.png:::a\n"}}, "hero.png", "a_ui/a"},
        {"the first sorted line wins", {{"ui", "b.png:::y\nb.png:::x\n"}}, "b.png", "ui/x"},
        {"only the first ::: splits", {{"ui", "name:::a:::b"}}, "name", "ui/a:::b"},
        {"keld_textures alone", {{"keld_textures", "t.png:::tex"}}, "t.png", "keld_textures/tex"},
        {"an empty asset name is no redirect", {{"ui", "e.png:::\n"}}, "e.png", ""},
        {"a line without ::: is skipped", {{"ui", "plain.png\n"}}, "plain.png", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder fresh;
        for (const Catalog& cat : c.catalogs) {
            fresh.write("rkassetcatalog_" + cat.name, "");
            fresh.write(cat.name + ".xcassets/rkassetcatalog_" + cat.name, cat.index);
        }
        File::setResourceRoot(fresh.dir());
        EXPECT_EQ(redirectOf(c.name), c.redirect);
        File::setResourceRoot("");
    }
}

TEST_F(BundleIndexTest, IndexHoldsTopLevelAndCatalogNames) {
    bundle.write("top.png", "");
    bundle.write("deep/inner.png", "");
    addCatalog("rkassetcatalog_ui.marker", "ui", "listed.png:::a\r\n\r\ne.png:::\rplain\n");
    addCatalog("rkassetcatalog_gone", "gone", nullptr);  // index missing: marker only
    File::setResourceRoot(bundle.dir());

    EXPECT_EQ(File::catalogList(), (std::vector<std::string>{"gone", "ui"}));
    struct Case {
        const char* name;
        bool indexed;
    };
    const Case cases[] = {
        {"top.png", true},           {"listed.png", true},  {"e.png", true},          {"rkassetcatalog_gone", true},
        {"rkassetcatalog_ui.marker", true}, {"ui.xcassets", true}, {"deep", false}, {"deep/inner.png", false},
        {"plain", false},            {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(File::isBundleResource(c.name), c.indexed);
    }
}

TEST_F(BundleIndexTest, LineEndsDoNotMatter) {
    const char* lf = "a:::1\nb:::2\n\nc:::3";
    const char* crlf = "c:::3\r\n\r\nb:::2\r\na:::1\r\n\r\n";
    const char* cr = "a:::1\rb:::2\r\rc:::3\r";
    std::vector<std::set<std::string>> results;
    for (const char* text : {lf, crlf, cr}) {
        TempFolder f;
        f.write("idx", text);
        KeldReadFileHandle_File h;
        ASSERT_TRUE(h.open(f.path("idx")));
        results.push_back(File::readCatalogIndex(&h));
    }
    EXPECT_EQ(results[0], (std::set<std::string>{"a:::1", "b:::2", "c:::3"}));
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(results[2], results[0]);
    KeldReadFileHandle_File closed;
    EXPECT_TRUE(File::readCatalogIndex(&closed).empty());
    EXPECT_TRUE(File::readCatalogIndex(nullptr).empty());
}

TEST_F(BundleIndexTest, RootSlashIndexesNothing) {
    bundle.write("f.txt", "content");
    for (const char* root : {"/", "//"}) {
        SCOPED_TRACE(root);
        File::setResourceRoot(root);
        EXPECT_TRUE(File::bundleIndex().empty());
        EXPECT_FALSE(File::isBundleResource("tmp"));
        // Reads still resolve against the root.
        KeldReadFile f(bundle.path("f.txt").substr(1), 0);
        EXPECT_FALSE(f.failed);
        File::setResourceRoot("");
    }
    EXPECT_TRUE(File::bundleIndex().empty());
}

TEST_F(BundleIndexTest, SameRootDoesNotScanAgainNewRootForgetsTheOld) {
    bundle.write("a.txt", "");
    addCatalog("rkassetcatalog_ui", "ui", "x.png:::xa");
    File::setResourceRoot(bundle.dir());
    bundle.write("b.txt", "");
    File::setResourceRoot(bundle.dir());
    EXPECT_FALSE(File::isBundleResource("b.txt"));
    File::setResourceRoot(bundle.path(""));  // the same root without its slash
    EXPECT_FALSE(File::isBundleResource("b.txt"));

    TempFolder other;
    other.write("c.txt", "");
    File::setResourceRoot(other.dir());
    EXPECT_TRUE(File::isBundleResource("c.txt"));
    EXPECT_FALSE(File::isBundleResource("a.txt"));
    EXPECT_EQ(File::findRedirect("x.png"), nullptr);
    EXPECT_TRUE(File::catalogList().empty());
}

}  // namespace
}  // namespace keld
