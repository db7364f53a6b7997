// The world map's pictures and bird as the bundle has them: the painted map,
// the clouds and their border read as uncompressed RGBA PVR pictures of the
// expected sizes and looks, and the bird a skinned model whose default
// animation flaps two of its bones while the body holds still.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "engine/files/File.h"
#include "engine/files/PvrReader.h"
#include "engine/files/TexturePixelFormats.h"
#include "engine/scene/animation/AnimationSet.h"
#include "engine/scene/model/Model.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {
namespace mapart {

struct ReadPicture {
    FileBuffer bytes;
    TextureImage image;
    const uint8_t* pixel(int x, int y) const {
        return image.levels[0].data + (size_t(y) * size_t(image.width) + size_t(x)) * 4;
    }
};

class MapArtTest : public UiTest {
protected:
    static ReadPicture read(const std::string& name) {
        ReadPicture out;
        out.bytes = File::readAll(name, 0);
        if (out.bytes) out.image = parsePvr(out.bytes.data(), out.bytes.length(), PixelFormatSupport{});
        return out;
    }
};

TEST_F(MapArtTest, ThePicturesAreUncompressedRgbaOfTheirSizes) {
    struct Case {
        const char* name;
        int width, height;
    };
    const Case cases[] = {{"pvrc_realistic_map2.pvr", 640, 448},
                          {"pvrc_clouds1.pvr", 512, 256},
                          {"pvrc_clouds2.pvr", 512, 256},
                          {"pvrc_clouds3.pvr", 512, 256},
                          {"pvrc_cloud_border.pvr", 256, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadPicture picture = read(c.name);
        ASSERT_TRUE(picture.image.ok);
        EXPECT_EQ(picture.image.storedFormat, kPixelFormatRgba8888);
        EXPECT_FALSE(picture.image.softwareDecode);
        EXPECT_EQ(picture.image.width, c.width);
        EXPECT_EQ(picture.image.height, c.height);
        ASSERT_EQ(picture.image.levels.size(), 1u);
    }
}

TEST_F(MapArtTest, TheMapIsOpaqueLandInASeaWithRegionsAndRoads) {
    const ReadPicture map = read("pvrc_realistic_map2.pvr");
    ASSERT_TRUE(map.image.ok);
    int sea = 0, road = 0, sand = 0, opaque = 0;
    std::set<int32_t> colours;
    for (int y = 0; y < map.image.height; ++y) {
        for (int x = 0; x < map.image.width; ++x) {
            const uint8_t* p = map.pixel(x, y);
            opaque += p[3] == 255;
            sea += p[2] > p[0] + 40;
            road += p[0] == 133 && p[1] == 102 && p[2] == 66;
            sand += p[0] == 219 && p[1] == 204 && p[2] == 153;
            colours.insert(int32_t(p[0] >> 4) << 8 | int32_t(p[1] >> 4) << 4 | int32_t(p[2] >> 4));
        }
    }
    const int all = map.image.width * map.image.height;
    EXPECT_EQ(opaque, all);
    EXPECT_GT(sea, all / 10);
    EXPECT_LT(sea, all / 2);
    EXPECT_GT(road, 1000);
    EXPECT_GT(sand, 1000);
    EXPECT_GT(colours.size(), 20u);
    // The corners are open sea.
    for (const auto& corner : {std::pair{0, 0}, std::pair{639, 0}, std::pair{0, 447}, std::pair{639, 447}}) {
        const uint8_t* p = map.pixel(corner.first, corner.second);
        EXPECT_GT(p[2], p[0] + 40);
    }
}

TEST_F(MapArtTest, CloudsAreSoftWhiteAndTheBorderIsClearInTheMiddle) {
    for (const char* name : {"pvrc_clouds1.pvr", "pvrc_clouds2.pvr", "pvrc_clouds3.pvr"}) {
        SCOPED_TRACE(name);
        const ReadPicture cloud = read(name);
        ASSERT_TRUE(cloud.image.ok);
        int clear = 0, dense = 0, soft = 0;
        for (int y = 0; y < cloud.image.height; ++y) {
            for (int x = 0; x < cloud.image.width; ++x) {
                const uint8_t* p = cloud.pixel(x, y);
                EXPECT_EQ(p[0] & p[1] & p[2], 255);
                clear += p[3] == 0;
                dense += p[3] > 200;
                soft += p[3] > 0 && p[3] <= 200;
            }
        }
        EXPECT_GT(clear, 0);
        EXPECT_GT(dense, 0);
        EXPECT_GT(soft, dense / 4);
        // The rim is clear.
        EXPECT_EQ(cloud.pixel(0, 0)[3], 0);
        EXPECT_EQ(cloud.pixel(511, 255)[3], 0);
    }
    const ReadPicture border = read("pvrc_cloud_border.pvr");
    ASSERT_TRUE(border.image.ok);
    EXPECT_EQ(border.pixel(128, 128)[3], 0);
    EXPECT_EQ(border.pixel(64, 192)[3], 0);
    EXPECT_EQ(border.pixel(0, 0)[3], 255);
    EXPECT_EQ(border.pixel(255, 128)[3], 255);
}

TEST_F(MapArtTest, TheBirdsDefaultAnimationFlapsTwoBones) {
    auto* bird = add<Model>(layer, "bird.rkm2");
    ASSERT_TRUE(bird->hasSkeletalAnimation());
    EXPECT_GT(bird->width, 30.0f);
    EXPECT_GT(bird->getAnimationDuration(""), 0.0f);
    const animation::AnimationSet* flap = animation::findAnimationSet("bird");
    ASSERT_NE(flap, nullptr);
    ASSERT_TRUE(flap->playable());
    int moving = 0;
    for (const auto& track : flap->eulerAngles) {
        float low = 1e9f, high = -1e9f;
        for (const auto& angles : track) {
            low = std::fmin(low, angles.z);
            high = std::fmax(high, angles.z);
        }
        if (high - low > 60.0f) ++moving;
    }
    EXPECT_EQ(moving, 2);
    EXPECT_EQ(flap->eulerAngles.size(), 3u);
}

}  // namespace mapart
}  // namespace
}  // namespace keld::testing
