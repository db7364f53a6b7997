// Editing an emitter's types: variables, colours, visible types, keyframe
// helpers, and the private copies that keep a shared definition unchanged.
#include <string>

#include "EmitterTestSupport.h"

namespace keld::testing {
namespace {

class TypesTest : public EmitterTest {};

struct Rgb {
    float r, g, b;
};

// Start and end of keyframe 0 of the r, g and b tracks.
void expectColor(ParticleEmitter* e, int32_t type, Rgb start, Rgb end) {
    const int32_t tracks[3] = {kRedTrack, kGreenTrack, kBlueTrack};
    const float starts[3] = {start.r, start.g, start.b};
    const float ends[3] = {end.r, end.g, end.b};
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE("track " + std::to_string(tracks[c]));
        Keyframe* k = e->getKeyframe(type, tracks[c], 0);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->startMin, starts[c]);
        EXPECT_EQ(k->startMax, starts[c]);
        EXPECT_EQ(k->endMin, ends[c]);
        EXPECT_EQ(k->endMax, ends[c]);
    }
}

TEST_F(TypesTest, VariablesAreStoredUnderVarNames) {
    ParticleEmitter* e = emitter();
    e->setVariable("speed", 2.0f);
    EXPECT_EQ(e->variables.at("varspeed"), 2.0f);
    e->setVariable("varspeed", 3.0f);
    e->setVariable("var", 4.0f);
    EXPECT_EQ(e->variables.size(), 2u);
    EXPECT_EQ(e->getVariable("speed"), 1.0f);
    EXPECT_EQ(e->getVariable("varspeed"), 3.0f);
    EXPECT_EQ(e->getVariable("var"), 4.0f);
    EXPECT_EQ(e->getVariable("varnone"), 1.0f);
}

TEST_F(TypesTest, SetColorWritesStartAndEndOfTheTypesColourTracks) {
    ParticleEmitter* e = emitter();
    addValueKeyframe(e, 0, kEmissionTrack, 1.0f, 1.0f);
    e->setColor1(255, 128, 0, 1.0f);
    expectColor(e, 0, {255, 128, 0}, {255, 128, 0});
    // A track with keyframes: every keyframe takes the value.
    addValueKeyframe(e, 1, kEmissionTrack, 1.0f, 1.0f);
    addValueKeyframe(e, 1, kRedTrack, 10.0f, 20.0f);
    addValueKeyframe(e, 1, kRedTrack, 30.0f, 40.0f);
    e->setColor2(9, 8, 7, 1.0f);
    expectColor(e, 1, {9, 8, 7}, {9, 8, 7});
    EXPECT_EQ(e->getKeyframe(1, kRedTrack, 1)->startMin, 9.0f);
    EXPECT_EQ(e->getKeyframe(1, kRedTrack, 1)->endMax, 9.0f);
    EXPECT_EQ(e->typeRecord(1)->tracks[kRedTrack].size(), 2u);
    // Type 2 is not in use: nothing is added to it.
    e->setColor3(1, 2, 3, 1.0f);
    EXPECT_FALSE(e->isTypeInUse(2));
    EXPECT_TRUE(e->typeRecord(2)->tracks[kRedTrack].empty());
}

TEST_F(TypesTest, SetColorTakesOneBrightnessForAllChannels) {
    ParticleEmitter* e = emitter();
    for (int32_t track : {kEmissionTrack, kRedTrack, kGreenTrack, kBlueTrack}) addValueKeyframe(e, 0, track, 1.0f, 1.0f);
    seedLocalRandom(5);
    const float k = localRandomFloat(0.0f, 1.0f);
    seedLocalRandom(5);
    e->setColor1(200, 100, 50, 0.0f);
    const Rgb expected{float(int32_t(200 * k)), float(int32_t(100 * k)), float(int32_t(50 * k))};
    expectColor(e, 0, expected, expected);
    EXPECT_EQ(localRandomDrawCount(), 1);  // one factor, no new keyframe
    // A brightness below 0 is held at 0, above 1 at 1 (no darkening).
    e->setColor1(200, 100, 50, 7.0f);
    expectColor(e, 0, {200, 100, 50}, {200, 100, 50});
}

TEST_F(TypesTest, SetTypeColorWritesStartAndEndByItsFlags) {
    struct Case {
        bool setStart;
        int32_t setEnd;
        float start;
        float end;
    };
    const Case cases[] = {
        {true, 1, 50.0f, 50.0f}, {true, 3, 50.0f, 50.0f}, {true, 0, 50.0f, 20.0f}, {true, 2, 50.0f, 20.0f},
        {false, 2, 10.0f, 50.0f}, {false, 1, 10.0f, 50.0f}, {false, 0, 10.0f, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.setStart) + "/" + std::to_string(c.setEnd));
        ParticleEmitter* e = emitter();
        for (int32_t track : {kRedTrack, kGreenTrack, kBlueTrack}) addValueKeyframe(e, 4, track, 10.0f, 20.0f);
        e->setTypeColor(4, 50, 50, 50, c.setStart, c.setEnd);
        expectColor(e, 4, {c.start, c.start, c.start}, {c.end, c.end, c.end});
    }
}

TEST_F(TypesTest, SetTypeColorAddsAKeyframeToATrackWithoutOne) {
    ParticleEmitter* e = emitter();
    addValueKeyframe(e, 3, kEmissionTrack, 1.0f, 1.0f);
    e->addPlaceholderKeyframe(3, kGreenTrack);
    e->setTypeColor(3, 70, 80, 90, false, 0);
    for (int32_t track : {kRedTrack, kBlueTrack}) {
        const Keyframe* k = e->getKeyframe(3, track, 0);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->typeIndex, 3);
        EXPECT_EQ(k->track, track);
        EXPECT_EQ(k->timeMin, 0.0f);
        EXPECT_EQ(k->timeMax, 0.0f);
        EXPECT_EQ(k->delayMax, 0.0f);
        EXPECT_EQ(k->ease, 0);
    }
    EXPECT_EQ(e->getKeyframe(3, kRedTrack, 0)->startMin, 70.0f);
    EXPECT_EQ(e->getKeyframe(3, kRedTrack, 0)->endMax, 70.0f);
    // Behind the placeholder: the real keyframe is appended at position 1.
    const auto& green = e->typeRecord(3)->tracks[kGreenTrack];
    ASSERT_EQ(green.size(), 2u);
    EXPECT_TRUE(green[0].placeholder);
    EXPECT_EQ(green[1].startMin, 80.0f);
    EXPECT_EQ(green[1].index, 1);
    EXPECT_EQ(e->getKeyframe(3, kBlueTrack, 0)->endMin, 90.0f);
}

TEST_F(TypesTest, ASharingEmitterChangesOnlyItsOwnCopy) {
    ParticleEmitter* definition = emitter();
    addValueKeyframe(definition, 0, kEmissionTrack, 1.0f, 1.0f);
    addValueKeyframe(definition, 0, kRedTrack, 10.0f, 10.0f);
    addValueKeyframe(definition, 0, kGreenTrack, 20.0f, 20.0f);
    addValueKeyframe(definition, 0, kBlueTrack, 30.0f, 30.0f);
    definition->getKeyframe(0, kRedTrack, 0)->startTerms.push_back(Term{TERM_ADD, "+", {}});
    definition->getKeyframe(0, kRedTrack, 0)->lod = {1.0f, 0.5f};
    ParticleEmitter* a = sharing(definition);
    ParticleEmitter* b = sharing(definition);
    // Reading shares the definition's keyframes.
    EXPECT_EQ(a->getKeyframe(0, kRedTrack, 0), definition->getKeyframe(0, kRedTrack, 0));
    const int32_t seed = definition->getKeyframe(0, kRedTrack, 0)->seed;

    a->setTypeColor(0, 1, 2, 3, true, 1);
    expectColor(a, 0, {1, 2, 3}, {1, 2, 3});
    expectColor(b, 0, {10, 20, 30}, {10, 20, 30});
    expectColor(definition, 0, {10, 20, 30}, {10, 20, 30});
    ASSERT_EQ(a->typeCopies.count(0), 1u);
    EXPECT_EQ(a->typeRefs[0], &a->typeCopies.at(0));
    EXPECT_EQ(a->typeRefs[1], &definition->types[1]);
    // The copy carries every member of every keyframe.
    const Keyframe* copied = a->getKeyframe(0, kRedTrack, 0);
    EXPECT_NE(copied, definition->getKeyframe(0, kRedTrack, 0));
    EXPECT_EQ(copied->seed, seed);
    EXPECT_EQ(copied->startTerms.size(), 1u);
    EXPECT_EQ(copied->lod, (std::vector<float>{1.0f, 0.5f}));
    EXPECT_FALSE(a->typeCopies.at(0).vacant);

    // A second write keeps the same copy.
    const TypeRecord* copy = a->typeRefs[0];
    a->setTypeColor(0, 4, 5, 6, true, 1);
    EXPECT_EQ(a->typeRefs[0], copy);
    expectColor(a, 0, {4, 5, 6}, {4, 5, 6});

    // New keyframes go to a copy too; the definition's slot stays vacant.
    b->addKeyframe(5, kAlphaTrack, 2, 1, 1, 0, 0, 1, 1, 0, 0);
    b->addPlaceholderKeyframe(6, kAlphaTrack);
    EXPECT_TRUE(b->isTypeInUse(5));
    EXPECT_TRUE(b->isTypeInUse(6));
    EXPECT_FALSE(definition->isTypeInUse(5));
    EXPECT_FALSE(definition->isTypeInUse(6));
    EXPECT_TRUE(definition->types[5].tracks[kAlphaTrack].empty());
    EXPECT_FALSE(a->isTypeInUse(5));
    EXPECT_EQ(b->getKeyframe(5, kAlphaTrack, 0)->ease, 2);
}

TEST_F(TypesTest, CopyOnWriteWithoutSharedRecordsWritesTheOwnRecords) {
    ParticleEmitter* e = emitter();
    e->copyOnWrite = true;
    addValueKeyframe(e, 2, kAlphaTrack, 1.0f, 0.0f);
    e->copyTypeOnWrite(2);
    EXPECT_TRUE(e->typeCopies.empty());
    EXPECT_TRUE(e->typeRefs.empty());
    EXPECT_TRUE(e->types[2].tracks[kAlphaTrack].size() == 1);
}

TEST_F(TypesTest, VisibleTypesAreTheComplementOfHiddenTypes) {
    ParticleEmitter* e = emitter();
    EXPECT_EQ(e->getVisibleTypes(), 0xffffffffu);
    e->setVisibleTypes(5);
    EXPECT_EQ(e->hiddenTypes, ~5u);
    EXPECT_EQ(e->getVisibleTypes(), 5u);
    for (uint32_t type = 0; type < 32; ++type) {
        EXPECT_EQ((e->hiddenTypes >> type) & 1u, type == 0 || type == 2 ? 0u : 1u) << type;
    }
}

TEST_F(TypesTest, KeyframeLookupsSkipPlaceholdersAndMissingSlots) {
    ParticleEmitter* e = emitter();
    addValueKeyframe(e, 1, kAlphaTrack, 1.0f, 0.0f);
    e->addPlaceholderKeyframe(1, kAlphaTrack);
    addValueKeyframe(e, 1, kAlphaTrack, 2.0f, 0.0f);
    e->addPlaceholderKeyframe(1, kAlphaTrack);
    const auto& alpha = e->typeRecord(1)->tracks[kAlphaTrack];
    EXPECT_EQ(e->getKeyframe(1, kAlphaTrack, -1), &alpha[0]);
    EXPECT_EQ(e->getKeyframe(1, kAlphaTrack, 0), &alpha[0]);
    EXPECT_EQ(e->getKeyframe(1, kAlphaTrack, 1), nullptr);
    EXPECT_EQ(e->getKeyframe(1, kAlphaTrack, 2), &alpha[2]);
    EXPECT_EQ(e->getKeyframe(1, kAlphaTrack, 4), nullptr);
    EXPECT_EQ(e->findLastKeyframe(1, kAlphaTrack), &alpha[2]);
    EXPECT_EQ(alpha[2].index, 2);
    EXPECT_EQ(e->findLastKeyframe(1, kRedTrack), nullptr);
    const struct {
        int32_t type, track;
    } missing[] = {{-1, kAlphaTrack}, {0, kAlphaTrack}, {22, kAlphaTrack}, {1, -1}, {1, 25}};
    for (const auto& m : missing) {
        EXPECT_EQ(e->getKeyframe(m.type, m.track, 0), nullptr) << m.type << "/" << m.track;
        EXPECT_EQ(e->findLastKeyframe(m.type, m.track), nullptr) << m.type << "/" << m.track;
        e->addKeyframe(m.type, m.track, 0, 1, 1, 1, 1, 1, 1, 0, 0);
        e->addPlaceholderKeyframe(m.type, m.track);
        e->copyKeyframe(1, kAlphaTrack, 0, m.track);
    }
    // Only the existing slot 0 was touched by the adds (track 8 then).
    EXPECT_EQ(e->types.size(), size_t(kEmitterTypeCount));
    EXPECT_EQ(e->typeRecord(0)->tracks[kAlphaTrack].size(), 2u);
}

TEST_F(TypesTest, CopyKeyframeFillsTheTargetTrackWithPlaceholders) {
    ParticleEmitter* e = emitter();
    const int32_t t = 7;
    for (int i = 0; i < 3; ++i) addValueKeyframe(e, t, 1, float(i), float(10 + i));
    Keyframe* source = e->getKeyframe(t, 1, 2);
    source->seeded = true;
    source->startTerms.push_back(Term{TERM_ADD, "+", {}});
    e->copyKeyframe(t, 1, 2, 3);
    const auto& z = e->typeRecord(t)->tracks[3];
    ASSERT_EQ(z.size(), 3u);
    EXPECT_TRUE(z[0].placeholder);
    EXPECT_TRUE(z[1].placeholder);
    EXPECT_EQ(z[0].track, 3);
    // A placeholder keeps every other value 0, its index too.
    EXPECT_EQ(z[1].index, 0);
    EXPECT_EQ(z[1].startMax, 0.0f);
    EXPECT_FALSE(z[2].placeholder);
    EXPECT_EQ(z[2].track, 3);
    EXPECT_EQ(z[2].index, 2);
    EXPECT_EQ(z[2].typeIndex, t);
    EXPECT_EQ(z[2].startMin, 2.0f);
    EXPECT_EQ(z[2].endMax, 12.0f);
    EXPECT_EQ(z[2].seed, source->seed);
    EXPECT_TRUE(z[2].seeded);
    EXPECT_EQ(z[2].startTerms, source->startTerms);
    // Onto an existing keyframe: replaced, no placeholders added.
    e->copyKeyframe(t, 1, 0, 3);
    ASSERT_EQ(z.size(), 3u);
    EXPECT_FALSE(z[0].placeholder);
    EXPECT_EQ(z[0].startMin, 0.0f);
    EXPECT_EQ(z[0].index, 0);
    // A negative position copies position 0 to position 0.
    e->copyKeyframe(t, 1, -3, 2);
    ASSERT_EQ(e->typeRecord(t)->tracks[2].size(), 1u);
    EXPECT_EQ(e->typeRecord(t)->tracks[2][0].endMin, 10.0f);
    EXPECT_EQ(e->typeRecord(t)->tracks[2][0].index, 0);
    // From a placeholder or past the end: nothing.
    e->copyKeyframe(t, 3, 1, 4);
    e->copyKeyframe(t, 1, 5, 4);
    EXPECT_TRUE(e->typeRecord(t)->tracks[4].empty());
}

TEST_F(TypesTest, CopyKeyframeOnASharingEmitterLeavesTheDefinition) {
    ParticleEmitter* definition = emitter();
    addValueKeyframe(definition, 0, 12, 2.0f, 3.0f);
    addValueKeyframe(definition, 0, 13, 5.0f, 6.0f);
    ParticleEmitter* e = sharing(definition);
    // Onto an existing keyframe as well: the emitter's own copy takes it.
    e->copyKeyframe(0, 12, 0, 13);
    EXPECT_EQ(definition->types[0].tracks[13][0].endMax, 6.0f);
    ASSERT_NE(e->getKeyframe(0, 13, 0), nullptr);
    EXPECT_EQ(e->getKeyframe(0, 13, 0)->endMax, 3.0f);
    e->copyKeyframe(0, 12, 0, 14);
    EXPECT_TRUE(definition->types[0].tracks[14].empty());
    EXPECT_EQ(e->getKeyframe(0, 14, 0)->startMin, 2.0f);
}

TEST_F(TypesTest, SetColorOfAllTypesReachesEveryTypeInUse) {
    ParticleEmitter* e = emitter();
    for (int32_t type : {0, 13, 21}) addValueKeyframe(e, type, kEmissionTrack, 1.0f, 1.0f);
    e->setColorOfAllTypes(7, 8, 9, true, 1);
    for (int32_t type : {0, 13, 21}) expectColor(e, type, {7, 8, 9}, {7, 8, 9});
    for (int32_t type : {1, 12, 20}) EXPECT_FALSE(e->isTypeInUse(type)) << type;
}

}  // namespace
}  // namespace keld::testing
