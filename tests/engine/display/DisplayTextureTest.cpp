// Textures of display objects over the real texture registry: PNGs in a
// temporary bundle on the recording back end.

#include <gtest/gtest.h>

#include <memory>

#include "engine/display/DisplayObject.h"
#include "engine/resources/texture/AtlasFrames.h"
#include "engine/resources/texture/TextureTestSupport.h"

namespace keld::testing {
namespace {

class DisplayTextureTest : public TextureTest {
protected:
    void TearDown() override {
        // Objects let go of their textures before the registry deletes them.
        objects.clear();
        TextureTest::TearDown();
    }
    DisplayObject* make() {
        objects.push_back(std::make_unique<DisplayObject>());
        return objects.back().get();
    }
    std::vector<std::unique_ptr<DisplayObject>> objects;
};

TEST_F(DisplayTextureTest, ScaledPictureInPaddedTextureTakesItsNaturalSize) {
    useBundle({{"hero@2x.png", pngFile(100, 50)}});
    File::defaultVariantTags = File::kTag2x;
    DisplayObject* o = make();
    o->setTexture("hero");
    ASSERT_TRUE(o->texture && o->texture->isReady());
    EXPECT_EQ(o->texture->uvWidth, 128);
    EXPECT_EQ(o->texture->uvHeight, 64);
    EXPECT_FLOAT_EQ(o->textureWidth, 50.0f);
    EXPECT_FLOAT_EQ(o->textureHeight, 25.0f);
    EXPECT_FLOAT_EQ(o->uvScale.u, 0.78125f);
    EXPECT_FLOAT_EQ(o->uvScale.v, 0.78125f);
    EXPECT_FLOAT_EQ(o->uvOffset.u, 0.0f);
    EXPECT_FLOAT_EQ(o->uvOffset.v, 0.21875f);
    EXPECT_EQ(o->texture->useCount, 1);
    EXPECT_EQ(o->texture->users().first, o);
}

TEST_F(DisplayTextureTest, RequestedSizeScalesTheUVsByTheTextureScale) {
    useBundle({{"hero@2x.png", pngFile(100, 50)}});
    File::defaultVariantTags = File::kTag2x;
    DisplayObject* o = make();
    o->setTexture("hero", 32.0f, 0.0f);
    // c = 32 and d = 50 texels of 128 x 64, both times the scale 2.
    EXPECT_FLOAT_EQ(o->textureWidth, 32.0f);
    EXPECT_FLOAT_EQ(o->textureHeight, 50.0f);
    EXPECT_FLOAT_EQ(o->uvScale.u, 0.5f);
    EXPECT_FLOAT_EQ(o->uvScale.v, 50.0f / 64.0f * 2.0f);
}

TEST_F(DisplayTextureTest, AtlasFrameTakesItsSizeAndRegionThroughTheInverseScale) {
    useBundle({{"sheet.png", pngFile(256, 128)}});
    registerAtlasFrame("knight_idle", "sheet", 64.0f, 32.0f, 40.0f, 20.0f, 2.0f);
    DisplayObject* o = make();
    o->setTexture("knight_idle");
    ASSERT_NE(o->atlasFrame, nullptr);
    EXPECT_EQ(o->textureName, "sheet");
    EXPECT_EQ(o->getTextureName(), "knight_idle");
    EXPECT_FLOAT_EQ(o->requestedWidth, 32.0f);
    EXPECT_FLOAT_EQ(o->requestedHeight, 16.0f);
    EXPECT_FLOAT_EQ(o->textureRegion.x, 20.0f);
    EXPECT_FLOAT_EQ(o->textureRegion.y, 10.0f);
    EXPECT_FLOAT_EQ(o->getTextureOffset().x, 20.0f);
    EXPECT_FLOAT_EQ(o->getTextureOffset().y, 10.0f);
    EXPECT_FLOAT_EQ(o->uvOffset.u, 20.0f / 256.0f);
    EXPECT_FLOAT_EQ(o->uvScale.v, 16.0f / 128.0f);
    EXPECT_FLOAT_EQ(o->uvOffset.v, 1.0f - 10.0f / 128.0f - 16.0f / 128.0f);
}

TEST_F(DisplayTextureTest, TextureFileExtensionsAreNeverAtlasFrames) {
    // Frames registered under file names must not win over the files.
    useBundle({{"tile.png", pngFile(16, 16)}, {"other.png", pngFile(32, 32)}});
    registerAtlasFrame("tile.PNG", "other", 8.0f, 8.0f, 0.0f, 0.0f, 1.0f);
    registerAtlasFrame("tile.Pvr", "other", 8.0f, 8.0f, 0.0f, 0.0f, 1.0f);
    registerAtlasFrame("tile.rgba", "other", 8.0f, 8.0f, 0.0f, 0.0f, 1.0f);
    registerAtlasFrame("tile.jpg", "other", 8.0f, 8.0f, 0.0f, 0.0f, 1.0f);
    struct Row {
        const char* name;
        bool frame;
    };
    for (const Row& row : {Row{"tile.PNG", false}, Row{"tile.Pvr", false}, Row{"tile.rgba", false},
                           Row{"tile.jpg", true}}) {
        SCOPED_TRACE(row.name);
        DisplayObject* o = make();
        o->setTexture(row.name);
        EXPECT_EQ(o->atlasFrame != nullptr, row.frame);
        EXPECT_EQ(o->textureName, row.frame ? "other" : row.name);
    }
}

TEST_F(DisplayTextureTest, ReleaseLetsGoOfTheTexture) {
    useBundle({{"crate.png", pngFile(16, 16)}});
    DisplayObject* o = make();
    o->setTexture("crate", 8.0f, 8.0f);
    o->setTextureRegion(4.0f, 4.0f, 0.0f, 0.0f);
    TextureData* held = o->texture;
    ASSERT_EQ(held->useCount, 1);
    o->releaseTexture();
    EXPECT_EQ(held->useCount, 0);
    EXPECT_EQ(held->users().count, 0);
    EXPECT_EQ(o->texture, TextureData::emptyTexture());
    EXPECT_TRUE(o->textureName.empty());
    EXPECT_FLOAT_EQ(o->textureRegion.x, 0.0f);
    EXPECT_FLOAT_EQ(o->requestedWidth, 0.0f);
    // A second texture replaces the first: one use of each at most.
    o->setTexture("crate");
    o->setTexture("crate");
    EXPECT_EQ(held->useCount, 1);
    EXPECT_EQ(held->users().count, 1);
}

TEST_F(DisplayTextureTest, MissingTexturesAndSheetlessFrames) {
    useBundle({{"crate.png", pngFile(16, 16)}});
    registerAtlasFrame("loose_frame", "", 24.0f, 12.0f, 0.0f, 0.0f, 1.0f);
    DisplayObject* missing = make();
    missing->setTexture("nowhere", 5.0f, 6.0f);
    EXPECT_EQ(missing->texture, TextureData::emptyTexture());
    EXPECT_TRUE(missing->textureName.empty());
    EXPECT_FLOAT_EQ(missing->width, 0.0f);

    DisplayObject* loose = make();
    loose->setTexture("loose_frame");
    EXPECT_EQ(loose->texture, TextureData::emptyTexture());
    EXPECT_FLOAT_EQ(loose->width, 24.0f);
    EXPECT_FLOAT_EQ(loose->height, 12.0f);
    EXPECT_FLOAT_EQ(loose->textureWidth, 24.0f);
    EXPECT_TRUE(DisplayObject::dimensionsInvalidatedList.contains(loose));

    DisplayObject* none = make();
    none->setTexture("", 7.0f, 9.0f);
    EXPECT_FLOAT_EQ(none->textureWidth, 7.0f);
    EXPECT_FLOAT_EQ(none->textureHeight, 9.0f);
    EXPECT_FLOAT_EQ(none->uvScale.u, 1.0f);
}

TEST_F(DisplayTextureTest, RegionWithSizeSetsTheObjectSize) {
    useBundle({{"strip.png", pngFile(64, 32)}});
    DisplayObject* o = make();
    o->setTexture("strip");
    o->setTextureRegion(16.0f, 8.0f, 16.0f, 8.0f);
    EXPECT_FLOAT_EQ(o->width, 16.0f);
    EXPECT_FLOAT_EQ(o->height, 8.0f);
    EXPECT_FLOAT_EQ(o->uvScale.u, 0.25f);
    EXPECT_FLOAT_EQ(o->uvScale.v, 0.25f);
    EXPECT_FLOAT_EQ(o->uvOffset.u, 0.25f);
    EXPECT_FLOAT_EQ(o->uvOffset.v, 0.5f);
    EXPECT_TRUE(DisplayObject::dimensionsInvalidatedList.contains(o));
}

TEST_F(DisplayTextureTest, ReloadedTextureTellsItsUsers) {
    useBundle({{"crate.png", pngFile(16, 16)}});
    DisplayObject* o = make();
    o->setTexture("crate");
    o->texture->unload();
    o->textureWidth = 0.0f;
    ASSERT_TRUE(o->texture->reload());
    EXPECT_FLOAT_EQ(o->textureWidth, 16.0f);
}

TEST_F(DisplayTextureTest, ObjectOutlivingTheRegistryForgetsItsTexture) {
    useBundle({{"crate.png", pngFile(16, 16)}});
    DisplayObject* o = make();
    o->setTexture("crate");
    GlobalEvents::dispatchEvent(GlobalEvents::UNLOAD_TEXTURES);
    o->releaseTexture();
    EXPECT_EQ(o->texture, TextureData::emptyTexture());
}

TEST(DisplayFrameUV, GridPositions) {
    DisplayObject o;
    o.uvOffset = TextureUV{0.5f, 0.75f};
    o.uvScale = TextureUV{0.125f, 0.25f};
    struct Row {
        const char* name;
        int32_t columns;
        int32_t frame;
        float u, v;
    };
    const Row rows[] = {
        {"one row", 0, 3, 0.875f, 0.75f},
        {"one column", -1, 2, 0.5f, 1.25f},
        {"frame 5 of 4 columns", 4, 5, 0.625f, 0.5f},
        {"frame 3 of 4 columns", 4, 3, 0.875f, 0.75f},
        {"frame 8 of 4 columns", 4, 8, 0.5f, 0.25f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        o.setFrameLayout(16, 4, row.columns);
        const TextureUV uv = o.getFrameUV(row.frame);
        EXPECT_FLOAT_EQ(uv.u, row.u);
        EXPECT_FLOAT_EQ(uv.v, row.v);
    }
}

}  // namespace
}  // namespace keld::testing
