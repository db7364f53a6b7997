// Keyframe tracks read from a definition node, and the completion of the
// types after reading.
#include "DefinitionTestSupport.h"

namespace keld::testing {
namespace {

constexpr int32_t kX = 1, kY = 2, kZ = 3, kSx = 12, kSy = 13, kFrame = 15, kShape = 19, kSort = 24;

class KeyframeTracksTest : public DefinitionTest {};

TEST_F(KeyframeTracksTest, StartAndEndWithTheTimeDefaultOfTheVersion) {
    for (const char* version : {"1", "0"}) {
        Data& n = node({{".alpha_start_p0f0", "1"}, {".alpha_end_p0f0", "0"}, {"lifeTime", "2"}, {"version", version}});
        RecordingEmitter* e = configured(n);
        const auto& alpha = track(e, 0, kAlphaTrack);
        ASSERT_EQ(alpha.size(), 1u) << version;
        const Keyframe& k = alpha[0];
        EXPECT_EQ(k.startMin, 1.0f);
        EXPECT_EQ(k.startMax, 1.0f);
        EXPECT_EQ(k.endMin, 0.0f);
        EXPECT_EQ(k.endMax, 0.0f);
        EXPECT_TRUE(k.hasEnd);
        const float time = version[0] == '1' ? 2.0f : 0.0f;
        EXPECT_EQ(k.timeMin, time) << version;
        EXPECT_EQ(k.timeMax, time) << version;
        EXPECT_EQ(e->typeKeyframeCounts[0], 1);
    }
    // Without an end the end copies the start and takes no time default.
    RecordingEmitter* e = configured(node({{".alpha_start_p0f0", "0.5,varA"}, {"version", "1"}, {"lifeTime", "2"}}));
    const Keyframe& k = track(e, 0, kAlphaTrack).at(0);
    EXPECT_FALSE(k.hasEnd);
    EXPECT_EQ(k.endMin, k.startMin);
    EXPECT_EQ(k.endMax, k.startMax);
    EXPECT_EQ(k.endTerms, k.startTerms);
    EXPECT_EQ(k.endTerms.size(), 1u);
    EXPECT_EQ(k.timeMax, 0.0f);
}

TEST_F(KeyframeTracksTest, APositionPastTheTrackIsReachedWithPlaceholders) {
    RecordingEmitter* e = configured(node({{".alpha_start_p0f2", "1"}, {".alpha_start_p3f5", "1"}}));
    const auto& alpha = track(e, 0, kAlphaTrack);
    ASSERT_EQ(alpha.size(), 3u);
    EXPECT_TRUE(alpha[0].placeholder);
    EXPECT_TRUE(alpha[1].placeholder);
    EXPECT_FALSE(alpha[2].placeholder);
    EXPECT_EQ(alpha[2].index, 2);
    EXPECT_EQ(alpha[2].startMin, 1.0f);
    EXPECT_EQ(e->typeKeyframeCounts[0], 1);
    EXPECT_EQ(track(e, 3, kAlphaTrack).size(), 6u);
    EXPECT_EQ(e->typeKeyframeCounts[3], 1);
    // Slot 1 and 2 were made for slot 3 and stay vacant.
    EXPECT_FALSE(e->isTypeInUse(1));
    EXPECT_TRUE(e->isTypeInUse(3));
}

TEST_F(KeyframeTracksTest, SlotsAndPositionsStayInsideTheTables) {
    RecordingEmitter* e = configured(node({{".alpha_start_p21f5", "1"}, {".alpha_start_p22f0", "1"},
                                           {".alpha_start_p0f6", "1"}, {".alpha_start_p-1f0", "1"}}));
    ASSERT_EQ(e->types.size(), 22u);
    EXPECT_EQ(track(e, 21, kAlphaTrack).size(), 6u);
    EXPECT_EQ(e->typeKeyframeCounts[21], 1);
    EXPECT_FALSE(e->isTypeInUse(0));
    EXPECT_NE(e->randomStates[21][kAlphaTrack][5].seed, 0);
}

TEST_F(KeyframeTracksTest, ColourTripletsFillTheThreeChannels) {
    const struct {
        Keys keys;
        float start[3];
        float end[3];
    } cases[] = {
        {{{".color_start_p0f0", "255, 128 ,0"}}, {255, 128, 0}, {255, 128, 0}},
        {{{".color_start_p0f0", "10,20"}}, {10, 20, 0}, {10, 20, 0}},
        {{{".color_end_p0f0", "1,2,3"}}, {255, 255, 255}, {1, 2, 3}},
        {{{".color_start_p0f0", "1.9,x,-4"}, {".color_end_p0f0", "0,0,0"}}, {1, 0, -4}, {0, 0, 0}},
    };
    int n = 0;
    for (const auto& c : cases) {
        RecordingEmitter* e = configured(node(c.keys), 40);
        for (int32_t channel = 0; channel < 3; ++channel) {
            const auto& keyframes = track(e, 0, kRedTrack + channel);
            ASSERT_EQ(keyframes.size(), 1u) << "case " << n;
            const Keyframe& k = keyframes[0];
            EXPECT_EQ(k.startMin, c.start[channel]) << "case " << n << " channel " << channel;
            EXPECT_EQ(k.startMax, c.start[channel]);
            EXPECT_EQ(k.endMin, c.end[channel]) << "case " << n << " channel " << channel;
            EXPECT_EQ(k.endMax, c.end[channel]);
            EXPECT_TRUE(k.startTerms.empty());
            EXPECT_EQ(k.randomState.seed, 44);
        }
        EXPECT_TRUE(track(e, 0, 4).empty());
        EXPECT_EQ(e->typeKeyframeCounts[0], 3);
        ++n;
    }
}

TEST_F(KeyframeTracksTest, FrameRangesIncludeTheirLastFrame) {
    RecordingEmitter* e = configured(node({{".frame_start_p0f0", "0,3"}, {".frame_start_p0f1", "2"},
                                           {".frame_end_p0f1", "0,3"}, {".alpha_start_p0f0", "0,3"}}));
    const auto& frames = track(e, 0, kFrame);
    EXPECT_EQ(frames.at(0).startMin, 0.0f);
    EXPECT_EQ(frames.at(0).startMax, 4.0f);
    EXPECT_EQ(frames.at(1).startMin, 2.0f);
    EXPECT_EQ(frames.at(1).startMax, 2.0f);
    EXPECT_EQ(frames.at(1).endMax, 3.0f);
    EXPECT_EQ(track(e, 0, kAlphaTrack).at(0).startMax, 3.0f);
}

TEST_F(KeyframeTracksTest, ShapesCopyXIntoTheirOtherAxes) {
    const struct {
        const char* shape;
        int fileVersion;
        float code;
        bool y, z;
    } cases[] = {
        {"Sphere", 0, 202, true, true}, {"Cube", 0, 204, true, true},     {"Square", 0, 203, false, true},
        {"Circle", 2, 201, false, true}, {"Circle", 3, 200, false, false}, {"Circle2D", 3, 201, false, true},
        {"sphere", 0, 200, false, false},
    };
    for (const auto& c : cases) {
        std::unique_ptr<DataFileVersion> file;
        if (c.fileVersion) file = std::make_unique<DataFileVersion>(c.fileVersion);
        RecordingEmitter* e = configured(node({{".shape_cur_p0f0", c.shape}, {".x_start_p0f0", "5"},
                                               {".x_end_p0f0", "6"}, {".z_start_p0f1", "1"}}));
        EXPECT_EQ(track(e, 0, kShape).at(0).cur, c.code) << c.shape << c.fileVersion;
        EXPECT_EQ(track(e, 0, kY).size(), c.y ? 1u : 0u) << c.shape << c.fileVersion;
        if (c.y) {
            EXPECT_EQ(track(e, 0, kY)[0].endMin, 6.0f);
        }
        const auto& z = track(e, 0, kZ);
        ASSERT_EQ(z.size(), 2u);
        EXPECT_EQ(!z[0].placeholder, c.z) << c.shape << c.fileVersion;
        if (c.z) {
            EXPECT_EQ(z[0].startMin, 5.0f);
            EXPECT_EQ(z[0].track, kZ);
            EXPECT_EQ(z[0].index, 0);
            EXPECT_EQ(z[0].seed, track(e, 0, kX)[0].seed);
        }
        EXPECT_EQ(e->typeKeyframeCounts[0], 2);
    }
    // A real target keyframe is kept, and "prev" counts as well as "cur".
    RecordingEmitter* e = configured(
        node({{".shape_prev_p0f0", "Cube"}, {".x_start_p0f0", "5"}, {".y_start_p0f0", "7"}}));
    EXPECT_EQ(track(e, 0, kShape).at(0).cur, 204.0f);
    EXPECT_EQ(track(e, 0, kY).at(0).startMin, 7.0f);
    EXPECT_EQ(track(e, 0, kZ).at(0).startMin, 5.0f);
}

TEST_F(KeyframeTracksTest, ScaleYCopiesScaleXWhereItHasNoKeyframe) {
    RecordingEmitter* e = configured(node({{".sx_start_p1f0", "2"}, {".sx_start_p1f1", "3"}, {".sy_start_p1f1", "9"}}));
    const auto& sy = track(e, 1, kSy);
    ASSERT_EQ(sy.size(), 2u);
    EXPECT_EQ(sy[0].startMin, 2.0f);
    EXPECT_EQ(sy[0].track, kSy);
    EXPECT_EQ(sy[1].startMin, 9.0f);
    EXPECT_EQ(track(e, 1, kSx).size(), 2u);
}

TEST_F(KeyframeTracksTest, EmissionKeyframesAndTheDefaultOne) {
    // Alpha keys only: a default emission keyframe, and the type is active.
    RecordingEmitter* a = configured(node({{".alpha_start_p0f0", "1"}}));
    const auto& emission = track(a, 0, kEmissionTrack);
    ASSERT_EQ(emission.size(), 1u);
    EXPECT_FALSE(emission[0].placeholder);
    EXPECT_EQ(emission[0].endMin, 1.0f);
    EXPECT_EQ(emission[0].endMax, 1.0f);
    EXPECT_FALSE(emission[0].hasEnd);
    ASSERT_EQ(a->activeTypes.size(), 1u);
    EXPECT_EQ(a->activeTypes[0].type, 0);
    EXPECT_EQ(a->activeTypes[0].creationSound, nullptr);

    // Only a second emission keyframe: the default is appended, not active.
    RecordingEmitter* b = configured(node({{".emission_start_p0f1", "3"}}));
    const auto& second = track(b, 0, kEmissionTrack);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_TRUE(second[0].placeholder);
    EXPECT_EQ(second[1].endMin, 1.0f);
    EXPECT_TRUE(second[1].hasEnd);
    EXPECT_EQ(second[2].index, 2);
    EXPECT_EQ(second[2].endMax, 1.0f);
    EXPECT_TRUE(b->activeTypes.empty());

    // A time alone makes an emission keyframe, not an alpha one.
    RecordingEmitter* c = configured(node({{".emission_time_p0f0", "2"}, {".alpha_time_p1f0", "2"},
                                           {".emission_lod_p0f0", "1,0.5,x"}}));
    const Keyframe& timed = track(c, 0, kEmissionTrack).at(0);
    EXPECT_EQ(timed.timeMin, 2.0f);
    EXPECT_EQ(timed.lod, (std::vector<float>{1.0f, 0.5f, 0.0f}));
    EXPECT_FALSE(c->isTypeInUse(1));
    EXPECT_EQ(c->typeKeyframeCounts[0], 1);
    EXPECT_EQ(c->typeKeyframeCounts[1], 0);

    // A delay alone too; nothing at all makes none.
    RecordingEmitter* d = configured(node({{".emission_delay_p0f0", "1,2"}, {".emission_ease_p1f0", "None"}}));
    EXPECT_EQ(track(d, 0, kEmissionTrack).at(0).delayMax, 2.0f);
    EXPECT_FALSE(d->isTypeInUse(1));
}

TEST_F(KeyframeTracksTest, NamesOfEasingsShapesAndBillboards) {
    const std::pair<const char*, int32_t> eases[] = {
        {"Back.easeInOut", 21}, {"back.easeInOut", 0}, {"Regular.easeIn", 1}, {"Strong.easeInOut", 6},
        {"Bounce.easeIn", 16},  {"Back.easeIn", 19},   {"None", 0},           {"", 0}};
    for (const auto& [text, id] : eases) EXPECT_EQ(parseEasingName(text), id) << text;
    RecordingEmitter* e = configured(node({{".alpha_start_p0f0", "1"}, {".alpha_ease_p0f0", "Bounce.easeOut"},
                                           {".billboard_cur_p0f0", "Flat"}, {".billboard_prev_p0f0", "3"},
                                           {".billboard_cur_p0f1", "Cylindrical"}, {".billboard_cur_p0f2", "flat"},
                                           {".sort_cur_p0f0", "2.7"}, {".rx_prev_p0f0", "1.5"}}));
    EXPECT_EQ(track(e, 0, kAlphaTrack).at(0).ease, 17);
    const auto& billboard = track(e, 0, kBillboardTrack);
    EXPECT_EQ(billboard.at(0).cur, 2.0f);
    EXPECT_EQ(billboard.at(0).prev, 3.0f);
    EXPECT_EQ(billboard.at(1).cur, 1.0f);
    EXPECT_EQ(billboard.at(2).cur, 0.0f);
    EXPECT_EQ(track(e, 0, kSort).at(0).cur, 2.0f);
    // Without "cur", cur is prev.
    EXPECT_EQ(track(e, 0, 9).at(0).cur, 1.5f);
    // Billboard and sort keyframes are not counted; alpha and rx are.
    EXPECT_EQ(e->typeKeyframeCounts[0], 2);
}

TEST_F(KeyframeTracksTest, TrackOrderListsEveryNamedTrack) {
    RecordingEmitter* e = configured(node({{".alpha_start_p0f0", "1"}}));
    std::vector<int32_t> expected;
    for (int32_t id = 0; id < kTrackCount; ++id) {
        if (id != 14) expected.push_back(id);
    }
    EXPECT_EQ(e->trackOrder, expected);
    // A track name in a range moves that track to the front.
    RecordingEmitter* moved = configured(node({{".alpha_start_p0f0", "x,0,1"}}));
    EXPECT_EQ(moved->trackOrder.front(), kX);
    EXPECT_EQ(moved->trackOrder.size(), expected.size());
}

TEST_F(KeyframeTracksTest, RandomSeedsOfATypeAndTheRandomStates) {
    RecordingEmitter* e = configured(node({{".rand_seed_p0f0", "7"}, {".alpha_start_p0f0", "1"},
                                           {".alpha_start_p0f2", "1"}, {".color_start_p0f0", "1,2,3"},
                                           {".alpha_start_p1f0", "1"}}),
                                     100);
    const auto& alpha = track(e, 0, kAlphaTrack);
    for (const Keyframe& k : alpha) {
        EXPECT_TRUE(k.seeded);
        EXPECT_EQ(k.randomState, (RandomState{0, 115}));
    }
    EXPECT_EQ(e->randomStates[0][kAlphaTrack][0], (RandomState{0, 115}));
    EXPECT_EQ(e->randomStates[0][kAlphaTrack][1], (RandomState{0, 115}));
    EXPECT_EQ(e->randomStates[0][kAlphaTrack][2], (RandomState{0, 115}));
    for (int32_t channel = kRedTrack; channel <= kBlueTrack; ++channel) {
        EXPECT_EQ(e->randomStates[0][channel][0], (RandomState{0, 111}));
    }
    EXPECT_EQ(e->randomStates[0][kEmissionTrack][0], (RandomState{0, 107}));
    // A type without a seed key keeps its keyframes' drawn seeds.
    const Keyframe& other = track(e, 1, kAlphaTrack).at(0);
    EXPECT_TRUE(other.seeded);
    EXPECT_EQ(e->randomStates[1][kAlphaTrack][0], (RandomState{0, other.seed}));
    // Seeds wrap instead of overflowing.
    RecordingEmitter* big = configured(node({{".rand_seed_p0f0", "2147483647"}, {".alpha_start_p0f0", "1"}}), 1);
    EXPECT_EQ(big->randomStates[0][kAlphaTrack][0].seed, int32_t(2147483647u + 9u));
}

TEST_F(KeyframeTracksTest, CreationSoundSortOrderAndSortOffset) {
    RecordingEmitter* e = configured(node({{".psound_creation_p2f0", "pop.wav"}, {".alpha_start_p2f0", "1"},
                                           {".sort_order_p2f0", "4"}, {".sort_order_p1f0", "9"},
                                           {".sort_cur_p21f0", "5"}, {".psound_creation_p3f0", "x.wav"}}));
    const auto& sound = track(e, 2, kSoundTrack);
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_EQ(sound[0].typeIndex, 2);
    EXPECT_EQ(sound[0].track, kSoundTrack);
    ASSERT_EQ(sound[0].startTerms.size(), 1u);
    EXPECT_EQ(sound[0].startTerms[0].text, "pop.wav");
    ASSERT_EQ(e->activeTypes.size(), 1u);
    EXPECT_EQ(e->activeTypes[0].type, 2);
    EXPECT_EQ(e->activeTypes[0].creationSound, &sound[0]);
    EXPECT_EQ(e->sortOrders[2], 4);
    // Type 1 is not in use: its sort order stays.
    EXPECT_EQ(e->sortOrders[1], 0);
    EXPECT_FALSE(e->isTypeInUse(3));
    EXPECT_EQ(e->sortOffset, 5.0f);
    // The slot of the sort offset is neither completed nor active.
    EXPECT_TRUE(track(e, 21, kEmissionTrack).empty());
}

}  // namespace
}  // namespace keld::testing
