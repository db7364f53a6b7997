// The material texture channels over the real texture registry: PNGs in a
// temporary bundle on the recording back end.

#include <gtest/gtest.h>

#include <memory>

#include "engine/display/DisplayObject.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/AttributeFormats.h"
#include "engine/graphics/providers/VertexSource.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/texture/TextureTestSupport.h"

namespace keld::testing {
namespace {

struct MapObject : DisplayObject {
    bool maps = true;
    bool supportsMaterialMaps() const override { return maps; }
};

class ChannelTextures : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        useBundle({{"spec.png", pngFile(8, 8)}, {"normals.png", pngFile(4, 4)}});
        object = std::make_unique<MapObject>();
        object->addRenderRecord();
    }
    void TearDown() override {
        object.reset();
        TextureTest::TearDown();
    }
    const MaterialState& material() const { return object->primaryRecord->material; }

    std::unique_ptr<MapObject> object;
};

TEST_F(ChannelTextures, ALoadedMapIsBoundAndSwitchedOn) {
    EXPECT_TRUE(object->setSpecularMap("spec.png"));
    TextureData* texture = TextureData::find("spec");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->useCount, 1);
    EXPECT_EQ(material().textures[MaterialState::kSlotSpecularMap], texture->texture());
    EXPECT_TRUE(material().has(kMatSpecularMap));
    EXPECT_TRUE(material().has(kMatSpecular));
    // The same name again: nothing changes, and it says the channel holds one.
    EXPECT_TRUE(object->setSpecularMap("spec.png"));
    EXPECT_EQ(texture->useCount, 1);
    // The empty name gives the texture back.
    EXPECT_FALSE(object->setSpecularMap(""));
    EXPECT_EQ(object->channelName(DisplayObject::kChannelSpecular), "");
    EXPECT_EQ(material().textures[MaterialState::kSlotSpecularMap], nullptr);
    EXPECT_FALSE(material().has(kMatSpecularMap));
}

TEST_F(ChannelTextures, ANameThatFailsToLoadLeavesTheChannelEmpty) {
    EXPECT_FALSE(object->setGlossMap("missing.png"));
    EXPECT_EQ(object->channelName(DisplayObject::kChannelGloss), "");
    EXPECT_EQ(object->channels[DisplayObject::kChannelGloss].texture, nullptr);
    EXPECT_FALSE(material().has(kMatGlossMap));
    // Objects without material maps take none.
    object->maps = false;
    EXPECT_FALSE(object->setReflectionMap("spec.png"));
    EXPECT_EQ(object->channelName(DisplayObject::kChannelReflection), "");
}

TEST_F(ChannelTextures, ANormalMapNeedsTangents) {
    Geometry geometry;
    object->primaryRecord->geometry.reset(&geometry, false);
    const uint64_t flags = material().flags;
    EXPECT_FALSE(object->setNormalMap("normals.png"));
    EXPECT_EQ(material().flags, flags);
    EXPECT_EQ(object->channelName(DisplayObject::kChannelNormal), "");
    VertexAttributeArray tangents;
    tangents.init(uint8_t(kStreamTangent), kComponentFloat, 3, 0, false);
    geometry.addAttributeArray(&tangents);
    EXPECT_TRUE(object->setNormalMap("normals.png"));
    EXPECT_TRUE(material().has(kMatNormalMap));
    object->releaseNormalMap();
    object->primaryRecord->geometry.reset();
}

TEST_F(ChannelTextures, TheChannelFollowsTheTexturesUnloadAndLoad) {
    ASSERT_TRUE(object->setReflectionMap("spec.png"));
    TextureData* texture = TextureData::find("spec");
    ASSERT_NE(texture, nullptr);
    texture->dispatchEvent(ResourceFile::UNLOADED, nullptr);
    EXPECT_EQ(material().textures[MaterialState::kSlotReflectionMap], nullptr);
    EXPECT_FALSE(material().has(kMatReflectionMap));
    texture->dispatchEvent(ResourceFile::LOADED, nullptr);
    EXPECT_EQ(material().textures[MaterialState::kSlotReflectionMap], texture->texture());
    EXPECT_TRUE(material().has(kMatReflectionMap));
    // Released: its events reach the object no more.
    object->releaseReflectionMap();
    texture = TextureData::find("spec");
    if (texture) {
        texture->dispatchEvent(ResourceFile::LOADED, nullptr);
        EXPECT_FALSE(material().has(kMatReflectionMap));
    }
}

TEST_F(ChannelTextures, GlossMapsShowOnlyWithTheRenderersGloss) {
    graphicsInstance()->globalGlossMultiplier = 0.0f;
    EXPECT_TRUE(object->setGlossMap("spec.png"));
    EXPECT_FALSE(material().has(kMatGlossMap));
    object->releaseGlossMap();
    graphicsInstance()->globalGlossMultiplier = 1.0f;
    EXPECT_TRUE(object->setGlossMap("spec.png"));
    EXPECT_TRUE(material().has(kMatGlossMap));
}

}  // namespace
}  // namespace keld::testing
