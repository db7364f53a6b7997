#include "engine/files/TextureVariants.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "engine/files/ResourceVariants.h"
#include "support/LogCapture.h"

namespace keld {
namespace {

using test::FileStateTest;
using test::TempFolder;

DriverTextureFormats everything() { return {true, true, true, true, true, true, true}; }

std::vector<std::int32_t> orderOf(const TextureFormatProbe& probe) {
    std::vector<std::int32_t> order;
    for (std::int32_t format : probe.order)
        if (format >= 0) order.push_back(format);
    return order;
}

TEST(TextureFormatProbeTest, FillsThePixelFormatTableByQuery) {
    struct Case {
        const char* name;
        bool DriverTextureFormats::*flag;
        std::vector<int> codes;
    };
    std::vector<int> astc;
    for (int code = 23; code <= 50; ++code) astc.push_back(code);
    const std::vector<Case> cases = {
        {"bptc", &DriverTextureFormats::bptc, {22}},
        {"astc", &DriverTextureFormats::astc, astc},
        {"pvrtc", &DriverTextureFormats::pvrtc, {14, 15, 16, 17}},
        {"atc", &DriverTextureFormats::atc, {51, 52, 53}},
        {"s3tc", &DriverTextureFormats::s3tc, {18, 19, 20, 21}},
        {"etc1", &DriverTextureFormats::etc1, {54}},
        {"etc2", &DriverTextureFormats::etc2, {55, 56, 57, 58, 59, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriverTextureFormats driver;
        driver.*c.flag = true;
        fillPixelFormatSupport(driver);
        std::vector<int> on;
        for (int code = 0; code < kPixelFormatCodeCount; ++code)
            if (pixelFormatSupported()[std::size_t(code)]) on.push_back(code);
        EXPECT_EQ(on, c.codes);
    }
    fillPixelFormatSupport({});
}

class TextureVariantsTest : public FileStateTest {
protected:
    void SetUp() override {
        FileStateTest::SetUp();
        resetTextureFormatProbe();
    }
    void TearDown() override {
        resetTextureFormatProbe();
        FileStateTest::TearDown();
    }
    // Makes `folder` the bundle, holding empty files of these names, and probes it.
    static void probeBundle(const TempFolder& folder, const std::vector<const char*>& names,
                            const DriverTextureFormats& driver) {
        for (const char* n : names) folder.write(n, "");
        File::setResourceRoot(folder.dir());
        resetTextureFormatProbe();
        probeTextureFormats(driver);
    }
    void bundleOf(std::initializer_list<const char*> names, const DriverTextureFormats& driver) {
        probeBundle(bundle, names, driver);
    }
    static TextureLoadOptions choose(const std::string& name, std::int32_t wanted = 0) {
        TextureLoadOptions options;
        options.path = "left over";
        options.tags = -1;
        chooseFileVariant(name, wanted, options);
        return options;
    }
    TempFolder bundle;
};

TEST_F(TextureVariantsTest, ProbeOrdersThePresentFormats) {
    const std::vector<const char*> all = {"a.pvr",      "b.pvr.astc.ktx", "c.pvr.bc7.ktx", "d.pvr.etc2.ktx", "e.pvr.atc.ktx",
                                          "f.dxt5.dds", "g.pvr.etc.ktx",  "h.ktx",         "i.png"};
    DriverTextureFormats noPvrtc = everything();
    noPvrtc.pvrtc = false;
    DriverTextureFormats onlyEtc1;
    onlyEtc1.etc1 = true;
    struct Case {
        const char* name;
        std::vector<const char*> files;
        DriverTextureFormats driver;
        std::vector<std::int32_t> order;
        const char* report;
        bool unusable;
    };
    const std::vector<Case> cases = {
        {"everything", all, everything(), {2, 6, 3, 5, 1, 0, 4, 7}, "bc7 astc pvr etc2 atc dxt etc1 ", false},
        {"PVR decoded in software comes last", all, noPvrtc, {2, 6, 5, 1, 0, 4, 7, 3},
         "bc7 astc pvr etc2 atc dxt etc1 ", false},
        {"unsampled formats are never tried", all, onlyEtc1, {4, 7, 3}, "bc7 astc pvr etc2 atc dxt etc1 ", true},
        {"only PVR files, no PVRTC", {"a.pvr", "b.pvr", "c.png"}, onlyEtc1, {3}, "pvr ", true},
        {"nothing compressed", {"a.png", "b.jpg"}, everything(), {}, "", true},
        // Each name marks one format: the second .pvr.etc.ktx counts as plain KTX.
        {"one format per name", {"a.pvr.etc.ktx", "b.pvr.etc.ktx"}, everything(), {4, 7}, "etc1 ", false},
        // ETC1 files alone do not count as compressed files.
        {"ETC1 alone", {"a.pvr.etc.ktx"}, everything(), {4}, "etc1 ", true},
        {"DXT alone", {"a.dxt5.dds"}, everything(), {0}, "dxt ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        probeBundle(folder, c.files, c.driver);
        EXPECT_TRUE(textureFormatProbe().done);
        EXPECT_EQ(orderOf(textureFormatProbe()), c.order);
        EXPECT_EQ(textureFormatReport(), c.report);
        EXPECT_EQ(compressedTexturesUnusable(), c.unusable);
    }
    resetTextureFormatProbe();
    EXPECT_EQ(textureFormatReport(), "");
    EXPECT_FALSE(compressedTexturesUnusable());
}

TEST_F(TextureVariantsTest, ProbesOncePerProcess) {
    bundleOf({"a.pvr.astc.ktx"}, everything());
    EXPECT_EQ(orderOf(textureFormatProbe()), std::vector<std::int32_t>{kTextureFileAstc});
    DriverTextureFormats none;
    probeTextureFormats(none);  // already done: no change
    EXPECT_EQ(orderOf(textureFormatProbe()), std::vector<std::int32_t>{kTextureFileAstc});
    // Until the bundle changes: a new root forgets what the old one held.
    TempFolder other;
    File::setResourceRoot(other.dir());
    EXPECT_FALSE(textureFormatProbe().done);
    EXPECT_EQ(textureFormatReport(), "");
}

// An empty bundle is reported, naming its folder, and leaves nothing to
// load; it does not stop the process.
TEST_F(TextureVariantsTest, AnEmptyBundleIndexIsAnErrorThatNamesTheRoot) {
    File::setResourceRoot(bundle.dir());
    ASSERT_TRUE(File::bundleIndex().empty());
    keld::test::LogCapture log;
    EXPECT_FALSE(probeTextureFormats(everything()));
    EXPECT_EQ(log.matching("the bundle index is empty: no resources under \"" + File::resourceRoot() + "\"").size(),
              1u);
    EXPECT_TRUE(textureFormatProbe().done);
    EXPECT_EQ(orderOf(textureFormatProbe()), std::vector<std::int32_t>{});
    EXPECT_TRUE(probeTextureFormats(everything())) << "probed once";
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(choose("a.png").path.empty());
}

TEST_F(TextureVariantsTest, ChoosesTheBestFormatWithAFile) {
    DriverTextureFormats noAstc = everything();
    noAstc.astc = false;
    struct Case {
        const char* name;
        std::vector<const char*> files;
        DriverTextureFormats driver;
        std::string texture;
        std::int32_t wanted;
        std::string path;
        std::int32_t format, tags, compression;
        bool isKtx;
    };
    const std::vector<Case> cases = {
        {"ASTC device takes the KTX", {"tree.pvr.astc.ktx", "tree.png"}, everything(), "tree", 0,
         "tree.pvr.astc.ktx", kTextureFileAstc, 0, 1, true},
        {"other devices take the PNG", {"tree.pvr.astc.ktx", "tree.png"}, noAstc, "tree", 0, "tree.png",
         kTextureFilePicture, 0, 0, false},
        {"wanted @2x picks the tagged KTX", {"tree.pvr.astc.ktx", "tree@2x.pvr.astc.ktx"}, everything(), "tree",
         File::kTag2x, "tree@2x.pvr.astc.ktx", kTextureFileAstc, 1, 1, true},
        {"no wanted tags pick the untagged KTX", {"tree.pvr.astc.ktx", "tree@2x.pvr.astc.ktx"}, everything(),
         "tree", 0, "tree.pvr.astc.ktx", kTextureFileAstc, 0, 1, true},
        {"directories and extension are dropped", {"star.pvr", "star.png"}, everything(), "icons/star.png", 0,
         "star.pvr", kTextureFilePvr, 0, 1, false},
        {"plain KTX", {"rock.ktx", "rock@4x.ktx"}, everything(), "rock", File::kTag4x, "rock@4x.ktx",
         kTextureFileKtx, 5, -1, true},
        {"DDS", {"wall.pvr.dxt5.dds"}, everything(), "wall", 0, "wall.pvr.dxt5.dds", kTextureFileDxt, 0, 1,
         false},
        {"JPEG before PNG", {"photo.jpg", "photo.png"}, everything(), "photo", 0, "photo.jpg",
         kTextureFilePicture, 0, 0, false},
        {"nothing to load", {"other.png"}, everything(), "missing", 0, "", kTextureFilePicture, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        probeBundle(folder, c.files, c.driver);
        TextureLoadOptions options;
        options.path = "left over";
        chooseFileVariant(c.texture, c.wanted, options);
        EXPECT_EQ(options.path, c.path);
        EXPECT_EQ(options.format, c.format);
        EXPECT_EQ(options.tags, c.tags);
        EXPECT_EQ(options.compression, c.compression);
        EXPECT_EQ(options.isKtx, c.isKtx);
        EXPECT_EQ(options.location, kLocationBundle);
    }
}

TEST_F(TextureVariantsTest, AbsolutePathsAreTheirOwnFile) {
    bundleOf({"sky.pvr"}, everything());
    struct Case {
        const char* path;
        std::int32_t format, tags, compression;
        bool isKtx;
    };
    const Case cases[] = {
        {"/data/sky@2x@ctu.pvr", kTextureFilePvr, File::kTag2x | File::kTagCtu, 1, false},
        {"/data/hill@4x.pvr", kTextureFilePvr, File::kTag4x, 1, false},  // nothing implied
        {"/data/rock.ktx", kTextureFileKtx, 0, -1, true},
        {"/data/rock.etc.ktx", kTextureFileEtc1, 0, 1, true},
        {"/data/wall.dxt.dds", kTextureFileDxt, 0, 1, false},
        {"C:/data/photo.png", kTextureFilePicture, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const TextureLoadOptions options = choose(c.path);
        EXPECT_EQ(options.path, c.path);
        EXPECT_EQ(options.location, kLocationAbsolute);
        EXPECT_EQ(options.format, c.format);
        EXPECT_EQ(options.tags, c.tags);
        EXPECT_EQ(options.compression, c.compression);
        EXPECT_EQ(options.isKtx, c.isKtx);
    }
}

TEST_F(TextureVariantsTest, CubeMapNames) {
    DriverTextureFormats ktxOnly;
    bundleOf({"sky@ctu.png", "sky@ctd.png", "flat.png", "box@ctu.ktx", "box@ctd.ktx", "box@ctl.ktx", "room@ctu.jpg",
              "room@ctb.jpg", "orb@ctu.pvr.astc.ktx", "orb.png"},
             ktxOnly);
    struct Case {
        const char* name;
        bool cube;
    };
    const Case cases[] = {
        {"sky", true},        {"sky.png", true},  {"sky@ctf", false}, {"sky@ctu.png", false},
        {"flat", false},      {"missing", false}, {"box", true},      {"room", true},
        // Not a cube map on this device: its face files are ASTC, which it does not sample.
        {"orb", false},       {"/abs/sky.png", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isCubeMapName(c.name), c.cube) << c.name;

    // Faces without a file of their own find the "@ctu" one when asked with it.
    EXPECT_EQ(choose("sky", File::kTagCtd).path, "sky@ctd.png");
    const TextureLoadOptions left = choose("sky", File::kTagCtl);
    EXPECT_EQ(left.tags & File::kTagCtl, 0);
    EXPECT_EQ(choose("sky", File::kTagCtu).path, "sky@ctu.png");
}

}  // namespace
}  // namespace keld
