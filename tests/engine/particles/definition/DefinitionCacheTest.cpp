// The definition cache: later emitters of a node are configured from the
// first one's record without reading the node, and share its types.
#include "DefinitionTestSupport.h"

namespace keld::testing {
namespace {

class DefinitionCacheTest : public DefinitionTest {
protected:
    // A definition touching every part of the record.
    Data& richNode() {
        return node({{"hidden_particle_types", "4"}, {"lifeTime", "3"}, {"loop", "1"}, {"name", "fx"},
                     {"sound", "hum"}, {"size", "2"}, {"speed", "1.5"}, {".blend_type", "Additive"},
                     {".texture", "spark.png"}, {".texture_num_rows", "2"}, {".texture_num_cols", "2"},
                     {"varGlow", "0.25"}, {".rand_seed_p0f0", "7"}, {".alpha_start_p0f0", "1"},
                     {".alpha_end_p0f0", "0"}, {".color_start_p0f0", "1,2,3"}, {".sx_start_p0f1", "2"},
                     {".psound_creation_p1f0", "pop.wav"}, {".alpha_start_p1f0", "varGlow"},
                     {".sort_order_p1f0", "3"}, {".x_start_p0f0", "z,1,2"}, {"version", "1"}});
    }
    static void expectSameKeyframes(ParticleEmitter* a, ParticleEmitter* b) {
        for (int32_t t = 0; t < kEmitterTypeCount; ++t) {
            ASSERT_EQ(a->isTypeInUse(t), b->isTypeInUse(t)) << t;
            if (!a->isTypeInUse(t)) continue;
            for (int32_t id = 0; id < kTrackCount; ++id) {
                const auto& x = track(a, t, id);
                const auto& y = track(b, t, id);
                ASSERT_EQ(x.size(), y.size()) << t << " " << id;
                for (size_t p = 0; p < x.size(); ++p) {
                    EXPECT_EQ(x[p].seed, y[p].seed);
                    EXPECT_EQ(x[p].placeholder, y[p].placeholder);
                    EXPECT_EQ(x[p].startMin, y[p].startMin);
                    EXPECT_EQ(x[p].endMax, y[p].endMax);
                    EXPECT_EQ(x[p].timeMax, y[p].timeMax);
                    EXPECT_EQ(x[p].startTerms, y[p].startTerms);
                    EXPECT_EQ(x[p].index, y[p].index);
                }
            }
        }
    }
};

TEST_F(DefinitionCacheTest, ASecondEmitterReadsNoKeyAndSharesTheRecordsTypes) {
    Data& n = richNode();
    RecordingEmitter* first = configured(n, 100);
    EXPECT_EQ(definitionCacheSize(), 1u);
    std::shared_ptr<EmitterDefinition> record = findDefinition(&n);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(first->definition, nullptr);
    EXPECT_FALSE(first->copyOnWrite);

    // Changed after the first emitter: the second one still gets the first contents.
    setKeys(n, {{"name", "changed"}, {".alpha_start_p0f0", "9"}, {".alpha_start_p5f0", "1"}, {"speed", "9"}});
    RecordingEmitter* second = configured(n, 101);
    EXPECT_EQ(second->getName(), "fx");
    EXPECT_EQ(second->definition, record);
    EXPECT_EQ(second->sharedTypes, &record->types);
    EXPECT_TRUE(second->types.empty());
    EXPECT_TRUE(second->copyOnWrite);
    EXPECT_EQ(definitionCacheSize(), 1u);

    for (RecordingEmitter* e : {first, second}) {
        EXPECT_EQ(e->hiddenTypes, 0b10000u);
        EXPECT_EQ(e->lifeTime, 3.0f);
        EXPECT_FALSE(e->playOnce);
        EXPECT_EQ(e->soundName, "hum");
        EXPECT_EQ(e->size, 2.0f);
        EXPECT_EQ(e->speed, 1.5f);
        EXPECT_EQ(e->blendMode, 1);
        EXPECT_EQ(e->frameCount, 4);
        EXPECT_EQ(e->layoutCalls, (std::vector<RecordingEmitter::LayoutCall>{{4, 2, 2}}));
        EXPECT_EQ(e->variables.at("varGlow"), 0.25f);
        EXPECT_EQ(e->sortOrders[1], 3);
        EXPECT_EQ(e->version, 1);
    }
    EXPECT_EQ(second->trackOrder, first->trackOrder);
    EXPECT_EQ(second->trackOrder.front(), 3);
    EXPECT_TRUE(std::equal(std::begin(first->typeKeyframeCounts), std::end(first->typeKeyframeCounts),
                           std::begin(second->typeKeyframeCounts)));
    expectSameKeyframes(first, second);

    // activeTypes point at the record's own keyframes.
    ASSERT_EQ(second->activeTypes.size(), 2u);
    EXPECT_EQ(second->activeTypes[0].creationSound, nullptr);
    EXPECT_EQ(second->activeTypes[1].type, 1);
    EXPECT_EQ(second->activeTypes[1].creationSound, &record->types[1].tracks[kSoundTrack][0]);
    EXPECT_EQ(first->activeTypes[1].creationSound, &first->types[1].tracks[kSoundTrack][0]);
}

TEST_F(DefinitionCacheTest, SeedsAreRelativeToEachEmittersOffset) {
    Data& n = node({{".rand_seed_p0f0", "7"}, {".alpha_start_p0f0", "1"}, {".color_start_p0f0", "1,2,3"},
                    {".alpha_start_p1f0", "1"}});
    RecordingEmitter* first = configured(n, 100);
    RecordingEmitter* second = configured(n, 101);
    RecordingEmitter* third = configured(n, -5);
    EXPECT_EQ(first->randomStates[0][kAlphaTrack][0].seed, 115);
    EXPECT_EQ(second->randomStates[0][kAlphaTrack][0].seed, 116);
    EXPECT_EQ(third->randomStates[0][kAlphaTrack][0].seed, 10);
    EXPECT_EQ(first->randomStates[0][kRedTrack][0].seed, 111);
    EXPECT_EQ(second->randomStates[0][kBlueTrack][0].seed, 112);
    // A keyframe the first emitter seeded from its own draw: every later
    // emitter adds its offset to the drawn seed.
    const int32_t drawn = track(first, 1, kAlphaTrack).at(0).seed;
    EXPECT_EQ(first->randomStates[1][kAlphaTrack][0].seed, drawn);
    EXPECT_EQ(second->randomStates[1][kAlphaTrack][0].seed, drawn + 101);
    EXPECT_EQ(third->randomStates[1][kAlphaTrack][0].seed, drawn - 5);
    // The record holds the relative seed.
    const std::shared_ptr<EmitterDefinition> record = findDefinition(&n);
    EXPECT_EQ(record->types[0].tracks[kAlphaTrack][0].randomState.seed, 15);
}

TEST_F(DefinitionCacheTest, ANodeWithoutSpeedKeepsTheSystemsSpeed) {
    Data& n = node({{"speed", "0"}, {".alpha_start_p0f0", "1"}});
    configured(n);
    EXPECT_FALSE(findDefinition(&n)->settings.speed.present);
    RecordingEmitter* e = fresh();
    e->speed = 4.0f;
    e->applyAttributes(n);
    EXPECT_EQ(e->speed, 4.0f);
}

TEST_F(DefinitionCacheTest, ACachedEmitterChangesOnlyItsOwnCopyOfAType) {
    Data& n = node({{".color_start_p0f0", "1,2,3"}});
    RecordingEmitter* first = configured(n);
    RecordingEmitter* second = configured(n);
    RecordingEmitter* third = configured(n);
    second->setTypeColor(0, 9, 9, 9, true, 1);
    EXPECT_EQ(track(second, 0, kRedTrack).at(0).startMin, 9.0f);
    EXPECT_EQ(track(third, 0, kRedTrack).at(0).startMin, 1.0f);
    EXPECT_EQ(track(first, 0, kRedTrack).at(0).startMin, 1.0f);
}

TEST_F(DefinitionCacheTest, ReleasingResourcesKeepsRecordsThatEmittersStillRead) {
    Data& n = node({{".alpha_start_p0f0", "1"}, {".psound_creation_p0f0", "pop.wav"}, {"name", "old"}});
    configured(n);
    RecordingEmitter* cached = configured(n);
    const std::weak_ptr<EmitterDefinition> old = findDefinition(&n);

    GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
    EXPECT_EQ(definitionCacheSize(), 0u);
    // The emitter on the old record still reads its keyframes.
    EXPECT_EQ(track(cached, 0, kAlphaTrack).at(0).startMin, 1.0f);
    ASSERT_EQ(cached->activeTypes.size(), 1u);
    EXPECT_EQ(cached->activeTypes[0].creationSound->startTerms.at(0).text, "pop.wav");
    ASSERT_NE(cached->addAdvancedParticle(0), nullptr);
    ASSERT_FALSE(old.expired());

    // The node is read again into a new record.
    setKeys(n, {{"name", "new"}});
    RecordingEmitter* reread = configured(n);
    EXPECT_EQ(reread->getName(), "new");
    EXPECT_EQ(reread->definition, nullptr);
    const std::shared_ptr<EmitterDefinition> fresh = findDefinition(&n);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old.lock());
    EXPECT_EQ(configured(n)->getName(), "new");

    // The old record goes with its last emitter.
    destroy(cached);
    EXPECT_TRUE(old.expired());
}

TEST_F(DefinitionCacheTest, TheShapeTextIsSplitTheSameWayFromTheRecord) {
    Data& model = node({{".texture", "tree.rkm2:leaves,trunk"}});
    Data& shape = node({{".texture", "ring:1,2"}});
    configured(model);
    configured(shape);
    RecordingEmitter* m = configured(model);
    RecordingEmitter* s = configured(shape);
    EXPECT_EQ(m->shapeText, "tree.rkm2");
    EXPECT_EQ(m->shapeModelParts, (std::vector<std::string>{"leaves", "trunk"}));
    EXPECT_EQ(s->shapeText, "ring:1,2");
    EXPECT_TRUE(s->shapeModelParts.empty());
    EXPECT_FALSE(findDefinition(&model)->settings.texture.present);
}

}  // namespace
}  // namespace keld::testing
