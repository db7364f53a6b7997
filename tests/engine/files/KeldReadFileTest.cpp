#include "engine/files/KeldReadFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "FileTestSupport.h"
#include "engine/files/ReadHandle.h"

namespace keld {
namespace {

using test::FileStateTest;
using test::TempFolder;

class KeldReadFileTest : public FileStateTest {
protected:
    TempFolder bundle;
    TempFolder documents;
    TempFolder other;
};

std::string contents(const KeldReadFile& f) { return std::string(reinterpret_cast<const char*>(f.bytes), f.length); }

TEST_F(KeldReadFileTest, ReadsEachLocation) {
    bundle.write("b.txt", "bundle");
    bundle.write("dir/a.txt", "nested");
    documents.write("d.txt", "docs");
    other.write("abs.txt", "absolute");
    File::setResourceRoot(bundle.dir());
    File::setDocumentsDirectory(documents.dir());

    struct Case {
        std::string name;
        int32_t location;
        bool ok;
        std::string text;
    };
    const Case cases[] = {
        {"b.txt", 0, true, "bundle"},
        {"dir/a.txt", 0, true, "nested"},  // not indexed, still readable
        {"d.txt", 1, true, "docs"},
        {other.path("abs.txt"), 2, true, "absolute"},
        {"file://" + other.path("abs.txt"), 2, true, "absolute"},
        {"b.txt", 1, false, ""},
        {"d.txt", 0, false, ""},
        {"b.txt", 5, false, ""},
        {"b.txt", 7, false, ""},
        {"b.txt", -1, false, ""},
        {"missing.txt", 0, false, ""},
        {"dir", 0, false, ""},  // a directory is not a file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " at " + std::to_string(c.location));
        KeldReadFile f(c.name, c.location);
        EXPECT_EQ(!f.failed, c.ok);
        if (c.ok) {
            EXPECT_EQ(contents(f), c.text);
            EXPECT_EQ(f.path, c.name);
            EXPECT_EQ(f.allocatedSize, f.length + 1);
            EXPECT_EQ(f.bytes[f.length], 0);
            EXPECT_EQ(f.cursor, f.bytes);
        } else {
            EXPECT_EQ(f.path, "");
            EXPECT_EQ(f.bytes, nullptr);
            EXPECT_EQ(f.length, 0);
        }
    }
}

TEST_F(KeldReadFileTest, EmptyFileOpensWithOneZeroByte) {
    other.write("empty", "");
    KeldReadFile f(other.path("empty"), 2);
    ASSERT_FALSE(f.failed);
    EXPECT_EQ(f.length, 0);
    EXPECT_EQ(f.allocatedSize, 1);
    ASSERT_NE(f.bytes, nullptr);
    EXPECT_EQ(f.bytes[0], 0);
}

TEST_F(KeldReadFileTest, ReopenReplacesAndFailedOpenForgets) {
    other.write("a", "first");
    other.write("b", "second");
    KeldReadFile f(other.path("a"), 2);
    ASSERT_TRUE(f.open(other.path("b"), 2));
    EXPECT_EQ(contents(f), "second");
    EXPECT_FALSE(f.open(other.path("nope"), 2));
    EXPECT_TRUE(f.failed);
    EXPECT_EQ(f.path, "");
    EXPECT_EQ(f.bytes, nullptr);
    f.close();
    EXPECT_TRUE(f.failed);
}

TEST_F(KeldReadFileTest, DetachedBufferOutlivesTheFile) {
    other.write("a", "keep me");
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    {
        KeldReadFile f(other.path("a"), 2);
        length = f.length;
        bytes = f.detachBuffer();
    }
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), length), "keep me");
    EXPECT_EQ(bytes[length], 0);
    delete[] bytes;
}

TEST_F(KeldReadFileTest, TypedReadsPastTheEndAreSafe) {
    other.write("short", std::string("\x01\x00", 2));
    KeldReadFile f(other.path("short"), 2);
    ASSERT_FALSE(f.failed);
    EXPECT_EQ(f.readInt(), 0);
    EXPECT_TRUE(f.failed);
}

TEST_F(KeldReadFileTest, CatalogRedirectsChooseTheSource) {
    bundle.write("rkassetcatalog_ui", "");
    bundle.write("ui.xcassets/rkassetcatalog_ui", "hero.png:::heroAsset\nplain.png:::\nlost.png:::gone\n");
    bundle.write("ui.xcassets/heroAsset", "from catalog");
    bundle.write("hero.png", "from root");
    bundle.write("plain.png", "plain root");
    bundle.write("lost.png", "root copy");
    File::setResourceRoot(bundle.dir());

    struct Case {
        const char* name;
        bool ok;
        const char* text;
    };
    const Case cases[] = {
        {"hero.png", true, "from catalog"},
        {"plain.png", true, "plain root"},  // empty asset name reads the root
        {"lost.png", false, ""},            // missing asset: no fallback to the root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeldReadFile f(c.name, 0);
        EXPECT_EQ(!f.failed, c.ok);
        EXPECT_EQ(contents(f), c.text);
    }
    // Redirects apply to the bundle only.
    File::setDocumentsDirectory(bundle.dir());
    EXPECT_EQ(contents(KeldReadFile("hero.png", 1)), "from root");
}

TEST_F(KeldReadFileTest, RedirectWithoutAssetHandlesFails) {
    bundle.write("rkassetcatalog_ui", "");
    bundle.write("ui.xcassets/rkassetcatalog_ui", "hero.png:::heroAsset\n");
    bundle.write("hero.png", "from root");
    File::setResourceRoot(bundle.dir());
    setAssetReadHandleFactory(nullptr);
    EXPECT_TRUE(KeldReadFile("hero.png", 0).failed);
    EXPECT_EQ(KeldReadFileHandle::open("hero.png", 0), nullptr);
}

// An asset whose read stops one byte short, as a truncated or failing medium would.
class ShortReadHandle : public KeldReadFileHandle_BundleAsset {
public:
    int32_t read(void* destination, int32_t count) override {
        return KeldReadFileHandle_BundleAsset::read(destination, count > 0 ? count - 1 : 0);
    }
};

TEST_F(KeldReadFileTest, ShortReadFailsAndKeepsNothing) {
    bundle.write("rkassetcatalog_ui", "");
    bundle.write("ui.xcassets/rkassetcatalog_ui", "hero.png:::heroAsset\n");
    bundle.write("ui.xcassets/heroAsset", "0123456789");
    File::setResourceRoot(bundle.dir());
    setAssetReadHandleFactory([]() -> IKeldReadFileHandle* { return new ShortReadHandle; });
    KeldReadFile f("hero.png", 0);
    EXPECT_TRUE(f.failed);
    EXPECT_EQ(f.bytes, nullptr);
    EXPECT_EQ(f.length, 0);
    EXPECT_EQ(f.allocatedSize, 0);
    EXPECT_EQ(f.path, "");
}

}  // namespace
}  // namespace keld
