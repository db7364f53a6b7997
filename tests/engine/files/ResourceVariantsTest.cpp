#include "engine/files/ResourceVariants.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "FileTestSupport.h"

namespace keld {
namespace {

using test::FileStateTest;
using test::TempFolder;

class ResourceVariantsTest : public FileStateTest {
protected:
    void bundleOf(std::initializer_list<const char*> names) {
        for (const char* n : names) bundle.write(n, "");
        File::setResourceRoot(bundle.dir());
    }
    TempFolder bundle;
};

TEST_F(ResourceVariantsTest, HeroExample) {
    bundleOf({"hero.png", "hero@2x.png", "hero@4x.png", "other.png"});
    struct Case {
        int32_t wanted;
        const char* file;
        int32_t chosen;
    };
    const Case cases[] = {{1, "hero@2x.png", 1}, {5, "hero@4x.png", 5}, {0, "hero.png", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        int32_t chosen = -1;
        EXPECT_EQ(File::findTaggedVariant("hero.png", c.wanted, &chosen), c.file);
        EXPECT_EQ(chosen, c.chosen);
    }
    EXPECT_TRUE(File::hasTaggedVariant("hero.png", 1));
    EXPECT_TRUE(File::hasTaggedVariant("hero@2x.png", 5));
    EXPECT_FALSE(File::hasTaggedVariant("hero.png", 8));
    EXPECT_FALSE(File::hasTaggedVariant("nobody.png", 0));
}

TEST_F(ResourceVariantsTest, Lookups) {
    bundleOf({"sky@ctu.pvr", "sky.jpg", "sky@2x.jpg", "tie@2x.png", "tie@lq.png", "only.png", "ring@8x.png",
              "ring.png"});
    struct Case {
        const char* what;
        const char* name;
        int32_t wanted;
        const char* ending;
        const char* file;
        int32_t chosen;  // -1: left unchanged
    };
    const Case cases[] = {
        {"no variants: name unchanged", "nothing.png", 1, nullptr, "nothing.png", -1},
        {"ending filters", "sky.pvr", 0, ".pvr", "sky@ctu.pvr", 256},
        {"ending matches none", "sky.jpg", 1, ".pvr", "sky.jpg", -1},
        {"empty ending is none", "sky.jpg", 1, "", "sky@2x.jpg", 1},
        {"directories are not in the index", "ui/only.png", 0, nullptr, "ui/only.png", -1},
        {"equal scores: smaller tag set", "tie.png", 0, nullptr, "tie@2x.png", 1},
        {"8x implies 4x and 2x", "ring.png", 13, nullptr, "ring@8x.png", 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t chosen = -1;
        EXPECT_EQ(File::findTaggedVariant(c.name, c.wanted, &chosen, c.ending), c.file);
        EXPECT_EQ(chosen, c.chosen);
    }
    EXPECT_EQ(File::findTaggedVariant("only.png", 0), "only.png");
}

TEST_F(ResourceVariantsTest, IndexFollowsTheRoot) {
    bundleOf({"a.png", "a@2x.png"});
    EXPECT_EQ(File::findTaggedVariant("a.png", 1), "a@2x.png");
    TempFolder other;
    other.write("a.png", "");
    File::setResourceRoot(other.dir());
    EXPECT_EQ(File::findTaggedVariant("a.png", 1), "a.png");
}

TEST(ResourceVariantNames, TagTextAndBaseNames) {
    EXPECT_EQ(File::tagText(0), "");
    EXPECT_EQ(File::tagText(17), "@2x@lq");
    EXPECT_EQ(File::tagText(16383), "@2x@3x@4x@8x@lq@lr@da@t@ctu@ctd@ctl@ctr@ctf@ctb");
    struct Case {
        const char* name;
        const char* base;
    };
    const Case cases[] = {
        {"hero@2x@lq.png", "hero.png"}, {"sky@ctu.pvr.gz", "sky.pvr"}, {"tex.pvr", "tex.pvr"},
        {"tex.pvr.etc.ktx", "tex.pvr"}, {"name@2x", "name"},           {"plain.png", "plain.png"},
        {"ui/hero@2x.png", "ui/hero.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(File::variantBaseName(c.name), c.base) << c.name;
    EXPECT_EQ(File::augmentedTags(4), 5);
    EXPECT_EQ(File::augmentedTags(8), 13);
    EXPECT_EQ(File::augmentedTags(2), 2);
}

TEST(ResourceVariantNames, OptionsWriteDefaultTags) {
    struct Step {
        int32_t option;
        bool on;
        int32_t tags;
    };
    const Step steps[] = {
        {0, true, 32}, {1, true, 48},   {4, true, 61}, {3, false, 57}, {4, false, 49},
        {3, true, 53}, {2, false, 48}, {2, true, 49}, {0, false, 17}, {9, true, 17},
    };
    File::defaultVariantTags = 0;
    for (const Step& s : steps) {
        File::applyVariantOption(s.option, s.on);
        EXPECT_EQ(File::defaultVariantTags.load(), s.tags) << s.option << " " << s.on;
    }
    File::defaultVariantTags = 0;
}

}  // namespace
}  // namespace keld
