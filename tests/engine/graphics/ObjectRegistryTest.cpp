// The registry rule every numbered GPU class shares.
#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdRenderableObject.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/objects/TextureSet.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {
namespace {

struct Item {};

TEST(ObjectRegistry, GrowsByDoublingAndReusesTheLowestFreeId) {
    ObjectRegistry<Item> registry("Item");
    std::vector<Item> items(1025);
    for (size_t i = 0; i < 1024; ++i) EXPECT_EQ(registry.add(&items[i]), i);
    EXPECT_EQ(registry.size(), 2048u);  // full after 1024: doubled
    EXPECT_EQ(registry.add(&items[1024]), 1024);
    registry.remove(5, &items[5]);
    registry.remove(700, &items[700]);
    EXPECT_EQ(registry.find(5), nullptr);
    Item fresh[2];
    EXPECT_EQ(registry.add(&fresh[0]), 5);
    EXPECT_EQ(registry.add(&fresh[1]), 700);
    EXPECT_EQ(registry.add(&fresh[1]), 1025);
    EXPECT_EQ(registry.liveCount(), 1026u);
    // Removing with an object that no longer holds the id changes nothing.
    registry.remove(5, &items[5]);
    EXPECT_EQ(registry.find(5), &fresh[0]);
}

TEST(ObjectRegistryDeathTest, Over65535LiveObjectsStopsWithAMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ObjectRegistry<Item> registry("Item");
            Item item;
            for (int i = 0; i < 65535; ++i) registry.add(&item);
            registry.add(&item);
        },
        "registryExhausted");
}

class DefaultObjects : public RecordingGraphicsTest {};

TEST_F(DefaultObjects, TheDriverMakesTheDefaultObjectOfEveryRegistryFirst) {
    KdGraphicsDriver* driver = graphicsDriver();
    EXPECT_EQ(KdTexture::find(0), driver->defaultTexture());
    EXPECT_TRUE(driver->defaultTexture()->isDefault);
    EXPECT_EQ(TextureSet::find(0), driver->defaultTextureSet());
    EXPECT_TRUE(driver->defaultTextureSet()->isDefault);
    EXPECT_EQ(KdRenderableObject::find(0), driver->defaultRenderable());
    EXPECT_NE(KdBuffer::find(0), nullptr);
    EXPECT_NE(KdIndexBuffer::find(0), nullptr);
    EXPECT_NE(KdUniformBuffer::find(0), nullptr);
    // A texture made later never takes id 0.
    KdTexture* texture = graphicsFactory()->createTexture();
    EXPECT_NE(texture->registryId, 0);
    graphics().releaseTexture(texture);
}

}  // namespace
}  // namespace keld::testing
