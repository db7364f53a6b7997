// The emitter-level keys of a definition node and what they set.
#include "DefinitionTestSupport.h"

namespace keld::testing {
namespace {

class EmitterKeysTest : public DefinitionTest {};

TEST_F(EmitterKeysTest, HiddenParticleTypesSetOneBitPerPiece) {
    const struct {
        const char* text;
        uint32_t mask;
    } cases[] = {
        {"1,3", 0b1010u},  {"1,,3", 0b1011u}, {"1,3,", 0b1011u}, {"33", 0b10u},
        {"-2,1", 0b10u},   {"31", 1u << 31},  {"x", 1u},         {"", 0u},
    };
    for (const auto& c : cases) {
        const Data& node = this->node({{"hidden_particle_types", c.text}});
        EXPECT_EQ(configured(node)->hiddenTypes, c.mask) << c.text;
    }
    // Bits are added to what the emitter hides already.
    const Data& node = this->node({{"hidden_particle_types", "2"}});
    RecordingEmitter* e = fresh();
    e->hiddenTypes = 1;
    e->applyAttributes(node);
    EXPECT_EQ(e->hiddenTypes, 0b101u);
}

TEST_F(EmitterKeysTest, LoopDecidesOneShotAndClearingInvisibleParticles) {
    const struct {
        Keys keys;
        bool playOnce;
        uint8_t clearInvisible;
    } cases[] = {
        {{{"loop", "0"}}, true, 1},
        {{{"loop", "1"}}, false, 1},
        {{{"loop", "true"}}, false, 1},
        {{{"loop", ""}}, true, 1},
        {{}, true, 1},
        {{{"lifeTime", "2"}}, true, 0},
        {{{"lifeTime", "2"}, {"loop", "1"}}, false, 1},
        {{{"lifeTime", "2"}, {"clearInvisibleParticles", "1"}}, true, 1},
        {{{"loop", "1"}, {"clearInvisibleParticles", "0"}}, false, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        const Data& node = this->node(c.keys);
        RecordingEmitter* e = configured(node);
        EXPECT_EQ(e->playOnce, c.playOnce) << "case " << n;
        EXPECT_EQ(e->clearInvisibleParticles, c.clearInvisible) << "case " << n;
        ++n;
    }
}

TEST_F(EmitterKeysTest, SpeedOnlyAboveZeroAndSizeMultiplies) {
    for (const char* text : {"0", "-1", "", "fast"}) {
        const Data& node = this->node({{"speed", text}});
        RecordingEmitter* e = fresh();
        e->speed = 3.0f;
        e->applyAttributes(node);
        EXPECT_EQ(e->speed, 3.0f) << text;
    }
    const Data& node = this->node({{"speed", "0.5"}, {"size", "2"}});
    RecordingEmitter* e = fresh();
    e->size = 1.5f;
    e->applyAttributes(node);
    EXPECT_EQ(e->speed, 0.5f);
    EXPECT_EQ(e->size, 3.0f);
}

TEST_F(EmitterKeysTest, VersionIsRaisedToTheCurrentDataFiles) {
    const Data& zero = node({{"version", "0"}});
    const Data& five = node({{"version", "5"}});
    const Data& none = node({});
    DataFileVersion file(3);
    EXPECT_EQ(configured(zero)->version, 3);
    EXPECT_EQ(configured(five)->version, 5);
    EXPECT_EQ(configured(none)->version, 3);
    // From the cache too.
    EXPECT_EQ(configured(zero)->version, 3);
}

TEST_F(EmitterKeysTest, VariablesAreKeysOfFourOrMoreCharactersBeginningWithVar) {
    const Data& node =
        this->node({{"varFade", "0.5"}, {"var", "2"}, {"variance", "3"}, {"varEmpty", ""}, {"avar", "1"}});
    RecordingEmitter* e = configured(node);
    const std::map<std::string, float> expected = {{"varFade", 0.5f}, {"variance", 3.0f}, {"varEmpty", 0.0f}};
    EXPECT_EQ(e->variables, expected);
}

TEST_F(EmitterKeysTest, BlendTypeNamesAreExact) {
    const std::pair<const char*, int32_t> cases[] = {
        {"Additive", 1}, {"Subtractive", 2}, {"additive", 0}, {"Additive ", 0}, {"", 0}};
    for (const auto& [text, mode] : cases) {
        const Data& node = this->node({{".blend_type", text}});
        RecordingEmitter* e = fresh();
        e->setBlendMode(2);
        e->applyAttributes(node);
        EXPECT_EQ(e->blendMode, mode) << text;
    }
}

TEST_F(EmitterKeysTest, ModelAndShapeTexturesReadNoFrameKey) {
    const struct {
        const char* texture;
        const char* shapeText;
        std::vector<std::string> parts;
    } cases[] = {
        {"tree.rkm2:leaves,trunk", "tree.rkm2", {"leaves", "trunk"}},
        {"tree.rkm2:leaves", "tree.rkm2", {"leaves"}},
        {"tree.rkm2", "tree.rkm2", {}},
        {"tree.rkm2:a:b", "tree.rkm2", {"a"}},
        {"ring,2,3:4", "ring,2,3:4", {}},
    };
    for (const auto& c : cases) {
        const Data& node = this->node({{".texture", c.texture},
                                      {".texture_num_rows", "2"},
                                      {".texture_num_cols", "4"},
                                      {".texture_num_frames", "6"}});
        for (RecordingEmitter* e : {configured(node), configured(node)}) {
            EXPECT_EQ(e->shapeText, c.shapeText) << c.texture;
            EXPECT_EQ(e->shapeModelParts, c.parts) << c.texture;
            EXPECT_EQ(e->defaultParticleSize, 0.0f);
            EXPECT_TRUE(e->textureCalls.empty());
            EXPECT_TRUE(e->layoutCalls.empty());
            EXPECT_EQ(e->frameCount, 0);
        }
    }
}

TEST_F(EmitterKeysTest, TextureFramesComeFromRowsColumnsOrTheirCount) {
    using Layout = RecordingEmitter::LayoutCall;
    const struct {
        Keys keys;
        int32_t frames;
        std::vector<Layout> layouts;
    } cases[] = {
        {{{".texture_num_rows", "2"}, {".texture_num_cols", "4"}}, 8, {{8, 2, 4}}},
        {{{".texture_num_rows", "2"}, {".texture_num_cols", "4"}, {".texture_num_frames", "6"}}, 6, {{6, 2, 4}}},
        {{}, 1, {}},
        {{{".texture_num_rows", "1.5"}, {".texture_num_cols", "3"}}, 4, {{4, 1, 3}}},
        {{{".texture_num_frames", "0"}}, 0, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        Data& node = this->node(c.keys);
        setKeys(node, {{".texture", "spark.png"}, {".texture_frame_width", "16"}});
        for (RecordingEmitter* e : {configured(node), configured(node)}) {
            ASSERT_EQ(e->textureCalls.size(), 1u) << "case " << n;
            EXPECT_EQ(e->textureCalls[0].name, "spark.png");
            EXPECT_EQ(e->textureCalls[0].width, 16.0f);
            EXPECT_EQ(e->textureCalls[0].height, 0.0f);
            EXPECT_EQ(e->layoutCalls, c.layouts) << "case " << n;
            EXPECT_EQ(e->frameCount, c.frames) << "case " << n;
            EXPECT_TRUE(e->shapeText.empty());
            EXPECT_EQ(e->defaultParticleSize, 20.0f);
        }
        ++n;
    }
}

TEST_F(EmitterKeysTest, EmptyTextsApplyAsTextsButNotAsNumbers) {
    const Data& node = this->node({{"name", ""}, {"sound", ""}, {"lifeTime", ""}, {".texture", ""}, {"x", ""}});
    RecordingEmitter* e = fresh();
    e->setName("before");
    e->soundName = "before";
    e->setPosition(7.0f, 0.0f, 0.0f);
    e->applyAttributes(node);
    EXPECT_EQ(e->getName(), "");
    EXPECT_EQ(e->soundName, "");
    EXPECT_EQ(e->lifeTime, 0.0f);
    EXPECT_EQ(e->x, 7.0f);
    ASSERT_EQ(e->textureCalls.size(), 1u);
    EXPECT_EQ(e->textureCalls[0].name, "");
    EXPECT_EQ(e->frameCount, 1);
}

// Every other key reaches its setting, read and from the record alike.
TEST_F(EmitterKeysTest, EmitterSettingsFromTheNodeAndFromTheRecordAgree) {
    const Data& node = this->node({{"ignoreLighting", "0"}, {"renderOnTop", "1"}, {"lifeTime", "2.5"},
                                  {"delay", "0.25"}, {"name", "sparks"}, {"trail", "1"}, {"hideAtLODLevel", "2"},
                                  {"alphaDistanceOverride", "40"}, {"x", "1"}, {"y", "2"}, {"z", "3"},
                                  {"rotationX", "10"}, {"rotationY", "20"}, {"rotationZ", "30"}, {"sound", "fizz"},
                                  {"clearParticlesOnLoop", "1"}, {"loop", "1"}});
    for (RecordingEmitter* e : {configured(node), configured(node)}) {
        EXPECT_EQ(e->ignoreLighting, 0);
        EXPECT_EQ(e->onTop, 1);
        EXPECT_EQ(e->lifeTime, 2.5f);
        EXPECT_EQ(e->delay, 0.25f);
        EXPECT_EQ(e->startDelay(), 0.25f);
        EXPECT_EQ(e->getName(), "sparks");
        EXPECT_TRUE(e->trail);
        EXPECT_EQ(e->hideAtLODLevel, 2);
        EXPECT_EQ(e->alphaDistanceOverride, 40.0f);
        EXPECT_EQ(e->getPosition(), (Vector3{1.0f, 2.0f, 3.0f}));
        EXPECT_EQ(e->rotationX, 10.0f);
        EXPECT_EQ(e->rotationY, 20.0f);
        EXPECT_EQ(e->rotationZ, 30.0f);
        EXPECT_NE(e->flags & kFlagsRotationChanged, 0u);
        EXPECT_EQ(e->soundName, "fizz");
        EXPECT_EQ(e->clearParticlesOnLoop, 1);
        EXPECT_FALSE(e->playOnce);
    }
    // Absent keys keep the constructor's values.
    RecordingEmitter* plain = configured(this->node({}));
    EXPECT_EQ(plain->ignoreLighting, 1);
    EXPECT_EQ(plain->onTop, 0);
    EXPECT_FALSE(plain->trail);
    EXPECT_EQ(plain->hideAtLODLevel, -1);
}

}  // namespace
}  // namespace keld::testing
