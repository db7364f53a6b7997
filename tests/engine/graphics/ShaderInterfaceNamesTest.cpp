#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"

using namespace keld;

TEST(ShaderInterfaceNames, LookUps) {
    struct Row {
        const char* name;
        uint32_t attribute;
        int uniform;
        int block;
    };
    const Row rows[] = {
        {"position", 0, 112, 9},
        {"instanceKeyframeLerp", 20, 112, 9},
        {"bones[3]", 0xFFFFFFFFu, 83, 9},
        {"bones", 0xFFFFFFFFu, 83, 9},
        {"custom_uni_1_1f", 0xFFFFFFFFu, 92, 9},
        {"custom_uni_5_4f", 0xFFFFFFFFu, 111, 9},
        {"shadowMapBias", 0xFFFFFFFFu, 91, 9},
        {"Global", 0xFFFFFFFFu, 112, 0},
        {"KeyframeLerp", 0xFFFFFFFFu, 112, 8},
        {"Position", 0xFFFFFFFFu, 112, 9},  // case matters
        {"global", 0xFFFFFFFFu, 112, 9},
        {"", 0xFFFFFFFFu, 112, 9},
        {"[0]", 0xFFFFFFFFu, 112, 9},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(vertexAttributeIndex(r.name), r.attribute);
        EXPECT_EQ(uniformIndex(r.name), r.uniform);
        EXPECT_EQ(uniformBlockIndex(r.name), r.block);
    }
}

TEST(ShaderInterfaceNames, EveryNameMapsBackToItsIndex) {
    for (int i = 0; i < kVertexAttributeCount; ++i) EXPECT_EQ(vertexAttributeIndex(vertexAttributeName(i)), uint32_t(i));
    for (int i = 0; i < kUniformCount; ++i) EXPECT_EQ(uniformIndex(uniformName(i)), i) << uniformName(i);
    for (int i = 0; i < kUniformBlockCount; ++i) EXPECT_EQ(uniformBlockIndex(uniformBlockName(i)), i);
}

TEST(ShaderInterfaceNames, OverlongNamesMatchNothing) {
    // A reflected name can be 255 characters; only the bare name is compared.
    const std::string longName = "bones" + std::string(295, 'x');
    EXPECT_EQ(uniformIndex(longName), 112);
    EXPECT_EQ(uniformIndex(std::string(127, 'a')), 112);
    // An overlong element suffix does not matter: the bare name is short.
    EXPECT_EQ(uniformIndex("bones[" + std::string(300, '1') + "]"), 83);
    // A name of exactly 128 characters before the bracket is refused.
    EXPECT_EQ(uniformIndex(std::string(128, 'b') + "[0]"), 112);
}
